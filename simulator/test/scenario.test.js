'use strict'
const test = require('node:test')
const assert = require('node:assert/strict')
const path = require('node:path')
const { startSimulator, connectClient, closeClient, control } = require('./helpers')
const { parseScenario, loadScenarioFile } = require('../lib/scenario/scenario-runner')

test('a short scenario runs its steps in order and publishes what they do', async (t) => {
  const sim = await startSimulator()
  t.after(() => sim.stop())
  const scenario = {
    name: 'short',
    stations: [{ dirno: '110', name: 'Side Door', registered: false }],
    steps: [
      { at: 0, do: 'register', dirno: '110' },
      { at: 10, do: 'call', from_dirno: '110', to_dirno: '101' },
      { at: 10, do: 'answer', from_dirno: '110', to_dirno: '101' },
      { at: 20, do: 'hang_up', from_dirno: '101' },
      { at: 20, do: 'queue_call', from_dirno: '102', to_dirnos: ['101', '103'] },
      { at: 30, do: 'give_up', from_dirno: '102' },
      { at: 30, do: 'door', door_dirno: '110', from_dirno: '101' },
      { at: 40, do: 'audio', from_dirno: '103', audio_event: 'DogBark' },
      { at: 40, do: 'router_restart' },
      { at: 50, do: 'wait', ms: 10 },
      { at: 50, do: 'deregister', dirno: '110' }
    ]
  }
  const since = sim.record.publications().length
  const reply = await control(sim, 'POST', '/scenario?wait=true', scenario)
  assert.deepEqual({ running: reply.body.running, done: reply.body.steps_done, error: reply.body.error }, { running: false, done: 11, error: null })

  const published = sim.record.publications().slice(since).map(({ topic, args: [p] }) =>
    topic === 'com.quillon.call_leg' ? `${p.call_type} ${p.leg_role} ${p.dirno} ${p.state}` : `${topic.split('.').pop()} ${JSON.stringify(p)}`)
  assert.deepEqual(published.filter((line) => !line.startsWith('normal_call') && !line.startsWith('queue_call')), [
    'device_account {"dirno":"110","state":"reachable"}',
    'open_door {"door_dirno":"110","door_name":"Side Door","from_dirno":"101","from_name":"Main Entrance"}',
    published.find((line) => line.startsWith('audio_analytics')),
    'device_account {"dirno":"110","state":"unreachable"}'
  ])
  assert.deepEqual(published.filter((line) => line.startsWith('queue_call')).slice(-3), [
    'queue_call callee 101 ended', 'queue_call callee 103 ended', 'queue_call caller 102 ended'
  ])
  assert.ok(sim.record.publications().slice(since).every((p) => p.delivered), 'the restart happened between publications')

  const client = await connectClient(sim, { ticket: sim.tokens.issue('viviz') })
  assert.equal((await client.session.call('com.quillon.system.device_accounts')).length, 4)
  await closeClient(client)
})

test('a failing step ends the scenario and says which', async (t) => {
  const sim = await startSimulator()
  t.after(() => sim.stop())
  const reply = await control(sim, 'POST', '/scenario?wait=true', { steps: [{ at: 0, do: 'register', dirno: '101' }, { at: 0, do: 'hang_up', from_dirno: '101' }] })
  assert.equal(reply.status, 400)
  const status = (await control(sim, 'GET', '/scenario')).body
  assert.equal(status.steps_done, 1)
  assert.match(status.error, /^step 2: no call of 101/)
})

test('scenario files are checked before they run', () => {
  const refused = [
    [{}, /needs a list "steps"/],
    [{ steps: [{ at: 0, do: 'dance' }] }, /step 1: unknown action "dance"/],
    [{ steps: [{ at: 10, do: 'register', dirno: '101' }, { at: 5, do: 'register', dirno: '102' }] }, /step 2: "at"/],
    [{ steps: [{ at: 0, do: 'call', from_dirno: '101' }] }, /step 1: call needs "to_dirno"/],
    [{ steps: [{ at: 0, do: 'queue_call', from_dirno: '101', to_dirnos: [] }] }, /to_dirnos/],
    [{ steps: [{ at: 0, do: 'wait' }] }, /wait needs/]
  ]
  for (const [scenario, message] of refused) assert.throws(() => parseScenario(scenario), message)
  assert.equal(loadScenarioFile(path.join(__dirname, '..', 'scenarios', 'demo.json')).steps.length, 15)
})
