'use strict'
const test = require('node:test')
const assert = require('node:assert/strict')
const path = require('node:path')
const fs = require('node:fs')
const { spawn, spawnSync } = require('node:child_process')
const { stateDir } = require('./helpers')

const BIN = path.join(__dirname, '..', 'bin', 'platform-sim.js')

// Starts the command line and resolves with the process and its announcement.
function launch (args) {
  const child = spawn(process.execPath, [BIN, ...args], { stdio: ['ignore', 'pipe', 'pipe'] })
  let stderr = ''
  child.stderr.on('data', (chunk) => { stderr += chunk })
  return new Promise((resolve, reject) => {
    let stdout = ''
    child.stdout.on('data', (chunk) => {
      stdout += chunk
      const line = stdout.split('\n').find((l) => l.startsWith('TALKGATE-SIM READY '))
      if (line) resolve({ child, ready: JSON.parse(line.slice('TALKGATE-SIM READY '.length)), log: () => stderr })
    })
    child.on('exit', (code) => reject(new Error(`exited with ${code} before ready: ${stderr}`)))
  })
}

function exitOf (child) {
  return new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })))
}

for (const signal of ['SIGTERM', 'SIGINT']) {
  test(`the command line announces its ports and stops cleanly on ${signal}`, async () => {
    const readyFile = path.join(stateDir, `ready-${signal}.json`)
    const scenarioFile = path.join(stateDir, `scenario-${signal}.json`)
    fs.writeFileSync(scenarioFile, JSON.stringify({ steps: [{ at: 0, do: 'deregister', dirno: '202' }] }))
    const { child, ready, log } = await launch(['--address', '127.0.0.1', '--wamp-port', '0', '--login-port', '0',
      '--control-port', '0', '--plain', '--stations', '201=Gate,202', '--ready-file', readyFile, '--log-level', 'debug',
      '--scenario', scenarioFile])
    assert.deepEqual(JSON.parse(fs.readFileSync(readyFile, 'utf8')), ready)
    assert.equal(ready.wamp_url, `ws://127.0.0.1:${ready.wamp_port}/wamp`)
    for (let polls = 0; polls < 100; polls++) {
      const scenario = await (await fetch(`${ready.control_url}scenario`)).json()
      if (scenario && !scenario.running) break
      await new Promise((resolve) => setTimeout(resolve, 20))
    }
    const stations = await (await fetch(`${ready.control_url}stations`)).json()
    assert.deepEqual(stations.map((s) => [s.dirno, s.name, s.registered]), [['201', 'Gate', true], ['202', 'Station 202', false]])
    const login = await fetch(ready.login_url, { method: 'POST', headers: { Authorization: 'Basic ' + Buffer.from('viviz:viviz').toString('base64') } })
    assert.equal(typeof (await login.json()).access_token, 'string')
    const exited = exitOf(child)
    child.kill(signal)
    assert.deepEqual(await exited, { code: 0, signal: null })
    assert.match(log(), /token issued to "viviz"/)
  })
}

test('--help describes the options and bad options are refused', () => {
  const help = spawnSync(process.execPath, [BIN, '--help'], { encoding: 'utf8' })
  assert.equal(help.status, 0)
  for (const option of ['--address', '--wamp-port', '--login-port', '--control-port', '--tls', '--login-user', '--cra-secret', '--ticket-lifetime', '--scenario', '--log-level']) {
    assert.ok(help.stdout.includes(option), option)
  }
  for (const args of [['--tls', '1.1'], ['--wamp-port', '70000'], ['--no-such-option']]) {
    const bad = spawnSync(process.execPath, [BIN, ...args], { encoding: 'utf8' })
    assert.equal(bad.status, 2, args.join(' '))
    assert.match(bad.stderr, /Try --help/)
  }
})
