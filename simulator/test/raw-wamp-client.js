'use strict'
// A WAMP client that shows messages exactly as they travel, for checks that
// a library client would hide (omitted args, nested lists). JSON only.

const WebSocket = require('ws')

class RawWampClient {
  static async open (url, ticket) {
    const client = new RawWampClient(new WebSocket(url, ['wamp.2.json']))
    await new Promise((resolve, reject) => {
      client._ws.once('open', resolve)
      client._ws.once('error', reject)
    })
    client.send([1, 'quillon', { roles: { caller: {}, callee: {}, publisher: {}, subscriber: {} }, authmethods: ['ticket'], authid: 'viviz' }])
    await client.expect((m) => m[0] === 4)
    client.send([5, ticket, {}])
    const welcome = await client.expect((m) => m[0] === 2 || m[0] === 3)
    if (welcome[0] !== 2) throw new Error(`not welcomed: ${JSON.stringify(welcome)}`)
    return client
  }

  constructor (ws) {
    this._ws = ws
    this._inbox = []
    this._waiters = []
    this._nextId = 1
    ws.on('message', (data) => {
      const msg = JSON.parse(data.toString())
      const index = this._waiters.findIndex((w) => w.match(msg))
      if (index >= 0) this._waiters.splice(index, 1)[0].resolve(msg)
      else this._inbox.push(msg)
    })
  }

  send (msg) {
    this._ws.send(JSON.stringify(msg))
  }

  requestId () {
    return this._nextId++
  }

  expect (match) {
    const index = this._inbox.findIndex(match)
    if (index >= 0) return Promise.resolve(this._inbox.splice(index, 1)[0])
    return new Promise((resolve) => this._waiters.push({ match, resolve }))
  }

  async call (procedure, ...payload) {
    const id = this.requestId()
    this.send([48, id, {}, procedure, ...payload])
    return this.expect((m) => (m[0] === 50 && m[1] === id) || (m[0] === 8 && m[1] === 48 && m[2] === id))
  }

  async subscribe (topic) {
    const id = this.requestId()
    this.send([32, id, {}, topic])
    const subscribed = await this.expect((m) => m[0] === 33 && m[1] === id)
    return subscribed[2]
  }

  async register (procedure) {
    const id = this.requestId()
    this.send([64, id, {}, procedure])
    const registered = await this.expect((m) => m[0] === 65 && m[1] === id)
    return registered[2]
  }

  close () {
    this._ws.terminate()
  }
}

module.exports = { RawWampClient }
