#!/usr/bin/env node
'use strict'
// Starts the intercom platform simulator; see --help.

const fs = require('fs')
const { parseCommandLine, HELP } = require('../lib/cli-options')
const { Simulator } = require('../lib/simulator')
const { ScenarioRunner, loadScenarioFile } = require('../lib/scenario/scenario-runner')
const { createLog } = require('../lib/log')

const READY_PREFIX = 'TALKGATE-SIM READY '

async function main () {
  let command
  try {
    command = parseCommandLine(process.argv.slice(2))
  } catch (error) {
    process.stderr.write(`platform-sim: ${error.message}\nTry --help.\n`)
    return 2
  }
  if (command.help) {
    process.stdout.write(HELP)
    return 0
  }
  const log = createLog({ level: command.logLevel })
  const scenario = command.scenarioFile ? loadScenarioFile(command.scenarioFile) : null
  const simulator = new Simulator({ ...command.options, log })

  let stopping = null
  const stop = (signal) => {
    if (stopping) return
    log.info('main', `${signal}: stopping`)
    stopping = simulator.stop().then(() => process.exit(0), (error) => {
      log.error('main', `stop failed: ${error.message}`)
      process.exit(1)
    })
  }
  process.on('SIGINT', () => stop('SIGINT'))
  process.on('SIGTERM', () => stop('SIGTERM'))

  const info = await simulator.start()
  const announcement = JSON.stringify(info)
  if (command.readyFile) fs.writeFileSync(command.readyFile, announcement + '\n')
  process.stdout.write(READY_PREFIX + announcement + '\n')

  if (scenario) {
    simulator.scenario = new ScenarioRunner({ simulator, scenario, log })
    simulator.scenario.run().catch(() => {}) // the runner logs its own failure
  }
  return null
}

main().then((code) => {
  if (code !== null) process.exitCode = code
}, (error) => {
  process.stderr.write(`platform-sim: ${error.message}\n`)
  process.exit(1)
})
