'use strict'
// Shared test fixtures: a simulator on ephemeral loopback ports, autobahn-js
// clients that authenticate like the translator, and control-interface calls.

const fs = require('fs')
const os = require('os')
const path = require('path')
const https = require('https')
const autobahn = require('autobahn')
const { Simulator } = require('../lib/simulator')
const { createLog, silentLog } = require('../lib/log')

// SIM_TEST_LOG=debug shows the simulator's log while a test runs.
const testLog = process.env.SIM_TEST_LOG ? createLog({ level: process.env.SIM_TEST_LOG }) : silentLog

const stateDir = fs.mkdtempSync(path.join(os.tmpdir(), 'talkgate-sim-test-'))
process.on('exit', () => fs.rmSync(stateDir, { recursive: true, force: true }))

async function startSimulator (options = {}) {
  const simulator = new Simulator({
    address: '127.0.0.1',
    wampPort: 0,
    loginPort: 0,
    controlPort: 0,
    tls: 'off',
    stateDir,
    log: testLog,
    ...options
  })
  await simulator.start()
  return simulator
}

function agentTrusting (simulator, tlsOptions = {}) {
  return new https.Agent({ ca: simulator.certificate.ca, ...tlsOptions })
}

// Opens a session like the translator does: ticket when given, else
// WAMP-CRA (salted when the router's challenge says so). Resolves with
// { connection, session }; rejects with the close reason and details.
function connectClient (simulator, { ticket, authid = 'viviz', secret, serializers, agent, url } = {}) {
  return new Promise((resolve, reject) => {
    const connection = new autobahn.Connection({
      transports: [{
        type: 'websocket',
        url: url || simulator.router.url,
        agent,
        serializers: serializers === 'msgpack' ? [new autobahn.serializer.MsgpackSerializer()] : undefined
      }],
      realm: 'quillon',
      authmethods: [ticket !== undefined ? 'ticket' : 'wampcra'],
      authid,
      onchallenge: (session, method, extra) => {
        if (method === 'ticket') return ticket
        const key = extra.salt ? autobahn.auth_cra.derive_key(secret, extra.salt, extra.iterations, extra.keylen) : secret
        return autobahn.auth_cra.sign(key, extra.challenge)
      },
      max_retries: 0,
      retry_if_unreachable: false,
      on_user_error: () => {} // errors thrown on purpose by test callees
    })
    let opened = false
    connection.onopen = (session) => {
      opened = true
      resolve({ connection, session })
    }
    connection.onclose = (reason, details) => {
      if (!opened) reject(Object.assign(new Error(`session not opened: ${reason}`), { reason, details }))
      return true
    }
    connection.open()
  })
}

function closeClient (client) {
  return new Promise((resolve) => {
    if (!client.connection.isOpen) return resolve()
    const previous = client.connection.onclose
    client.connection.onclose = (...args) => {
      if (previous) previous(...args)
      resolve()
      return true
    }
    client.connection.close()
  })
}

async function control (simulator, method, route, body) {
  const response = await fetch(`http://127.0.0.1:${simulator.control.port}${route}`, {
    method,
    headers: body === undefined ? {} : { 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body)
  })
  return { status: response.status, body: await response.json() }
}

// Collects events of a topic; `next(n)` resolves with the next n payload lists.
async function collectEvents (session, topic) {
  const events = []
  let waiter = null
  await session.subscribe(topic, (args, kwargs, details) => {
    events.push({ args, kwargs })
    if (waiter && events.length >= waiter.count) {
      waiter.resolve(events.splice(0, waiter.count))
      waiter = null
    }
  })
  return {
    next (count = 1) {
      if (events.length >= count) return Promise.resolve(events.splice(0, count))
      return new Promise((resolve) => { waiter = { count, resolve } })
    },
    pending: () => events.length
  }
}

module.exports = { startSimulator, connectClient, closeClient, control, collectEvents, agentTrusting, stateDir, autobahn }
