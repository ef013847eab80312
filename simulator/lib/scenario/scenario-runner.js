'use strict'
// Timed scenarios: a JSON object with optional "stations" to add and a list
// of "steps", each {"at": <ms from the start>, "do": <action>, ...}. Steps
// run in file order, each at its offset or as soon as the step before it has
// finished, whichever is later; a failing step ends the scenario.

const fs = require('fs')

const isText = (value) => typeof value === 'string'

// action -> [required text fields, what it does]
const ACTIONS = {
  register: { needs: ['dirno'], run: (sim, step) => sim.model.register(step.dirno) },
  deregister: { needs: ['dirno'], run: (sim, step) => sim.model.deregister(step.dirno) },
  call: { needs: ['from_dirno', 'to_dirno'], run: (sim, step) => sim.model.calls.setup(step.from_dirno, step.to_dirno) },
  answer: { needs: ['from_dirno', 'to_dirno'], run: (sim, step) => sim.model.calls.answer(step.from_dirno, step.to_dirno) },
  hang_up: { needs: ['from_dirno'], run: (sim, step) => endCallOf(sim, step.from_dirno, step.to_dirno, 'hangup') },
  queue_call: {
    needs: ['from_dirno'],
    check: (step) => Array.isArray(step.to_dirnos) && step.to_dirnos.length > 0 && step.to_dirnos.every(isText),
    checkText: '"to_dirnos" must be a non-empty list of station numbers',
    run: (sim, step) => sim.model.calls.queue(step.from_dirno, step.to_dirnos, step.priority)
  },
  give_up: { needs: ['from_dirno'], run: (sim, step) => endCallOf(sim, step.from_dirno, undefined, 'abandoned') },
  door: { needs: ['door_dirno', 'from_dirno'], run: (sim, step) => sim.model.openDoor(step) },
  audio: { needs: ['from_dirno', 'audio_event'], run: (sim, step) => sim.model.audioDetection(step) },
  router_restart: { needs: [], run: (sim, step) => sim.restartRouter({ downMs: step.down_ms || 0 }) },
  drop_sessions: { needs: [], run: (sim) => sim.router.dropSessions() },
  wait: {
    needs: [],
    check: (step) => Number.isInteger(step.ms) || step.for === 'procedure_call',
    checkText: 'a wait needs "ms" or "for": "procedure_call"',
    run: (sim, step, runner) => step.for === 'procedure_call'
      ? sim.record.nextCall({ procedure: step.procedure, timeoutMs: step.timeout_ms || 60000 })
      : runner._sleep(step.ms)
  }
}

function endCallOf (sim, fromDirno, toDirno, reason) {
  const call = sim.model.calls.findBetween(fromDirno, toDirno)
  if (!call) throw new Error(`no call of ${fromDirno}${toDirno ? ' with ' + toDirno : ''} in progress`)
  return sim.model.calls.end(call.call_id, reason)
}

function parseScenario (scenario) {
  if (!scenario || !Array.isArray(scenario.steps)) throw new Error('a scenario needs a list "steps"')
  let previousAt = 0
  scenario.steps.forEach((step, index) => {
    const where = `step ${index + 1}`
    const action = ACTIONS[step.do]
    if (!action) throw new Error(`${where}: unknown action ${JSON.stringify(step.do)} (one of ${Object.keys(ACTIONS).join(', ')})`)
    if (!Number.isInteger(step.at) || step.at < previousAt) throw new Error(`${where}: "at" must be a count of milliseconds, not before the step above`)
    previousAt = step.at
    const missing = action.needs.filter((name) => !isText(step[name]))
    if (missing.length) throw new Error(`${where}: ${step.do} needs ${missing.map((name) => `"${name}"`).join(', ')} as text`)
    if (action.check && !action.check(step)) throw new Error(`${where}: ${action.checkText}`)
  })
  return { name: scenario.name || 'scenario', stations: scenario.stations || [], steps: scenario.steps }
}

function loadScenarioFile (file) {
  return parseScenario(JSON.parse(fs.readFileSync(file, 'utf8')))
}

class ScenarioRunner {
  constructor ({ simulator, scenario, log }) {
    this._sim = simulator
    this._scenario = scenario
    this._log = log
    this._done = 0
    this._running = false
    this._cancelled = false
    this._error = null
    this._timers = new Set()
  }

  get running () {
    return this._running
  }

  status () {
    return { name: this._scenario.name, running: this._running, steps_done: this._done, steps: this._scenario.steps.length, error: this._error }
  }

  async run () {
    this._running = true
    const start = Date.now()
    this._log.info('scenario', `"${this._scenario.name}" starts, ${this._scenario.steps.length} steps`)
    try {
      for (const station of this._scenario.stations) {
        if (!this._sim.model.stations.has(station.dirno)) this._sim.model.stations.add(station)
      }
      for (const step of this._scenario.steps) {
        await this._sleep(start + step.at - Date.now())
        if (this._cancelled) return
        this._log.info('scenario', `+${Date.now() - start} ms ${step.do} ${JSON.stringify(step)}`)
        await ACTIONS[step.do].run(this._sim, step, this)
        this._done++
      }
      this._log.info('scenario', `"${this._scenario.name}" finished`)
    } catch (error) {
      this._error = `step ${this._done + 1}: ${error.message}`
      this._log.error('scenario', this._error)
      throw error
    } finally {
      this._running = false
    }
  }

  cancel () {
    this._cancelled = true
    for (const [timer, resolve] of this._timers) {
      clearTimeout(timer)
      resolve()
    }
    this._timers.clear()
  }

  _sleep (ms) {
    if (ms <= 0 || this._cancelled) return Promise.resolve()
    return new Promise((resolve) => {
      const timer = setTimeout(() => {
        this._timers.delete(entry)
        resolve()
      }, ms)
      const entry = [timer, resolve]
      this._timers.add(entry)
    })
  }
}

module.exports = { ScenarioRunner, parseScenario, loadScenarioFile, ACTIONS }
