'use strict'
const test = require('node:test')
const assert = require('node:assert/strict')
const { startSimulator, connectClient, closeClient } = require('./helpers')

test('ticket authentication', async (t) => {
  let clock = Date.parse('2024-03-01T08:00:00Z')
  const sim = await startSimulator({ ticketLifetime: 600, now: () => clock })
  t.after(() => sim.stop())

  await t.test('a token the login service issued opens a session', async () => {
    const client = await connectClient(sim, { ticket: sim.tokens.issue('viviz') })
    assert.equal(client.session.isOpen, true)
    await closeClient(client)
  })

  const refusedTickets = [
    ['a made-up token', 'eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJ2aXZpeiJ9.c2lnbmF0dXJl'],
    ['an empty token', ''],
    ['a token with its signature altered', sim.tokens.issue('viviz').replace(/.$/, (c) => (c === 'A' ? 'B' : 'A'))]
  ]
  for (const [what, ticket] of refusedTickets) {
    await t.test(`${what} is refused with authentication_failed`, async () => {
      const error = await connectClient(sim, { ticket }).then(() => null, (e) => e)
      assert.ok(error, 'session must not open')
      assert.equal(error.details.reason, 'wamp.error.authentication_failed')
    })
  }

  await t.test('a token past its lifetime is refused', async () => {
    const ticket = sim.tokens.issue('viviz')
    clock += 600 * 1000
    const error = await connectClient(sim, { ticket }).then(() => null, (e) => e)
    assert.equal(error.details.reason, 'wamp.error.authentication_failed')
  })
})

test('wampcra authentication', async (t) => {
  const cases = [
    { name: 'without salt', salt: '' },
    { name: 'with salt', salt: 'pepper-17', iterations: 100, keylen: 32 }
  ]
  for (const variant of cases) {
    await t.test(variant.name, async (t) => {
      const sim = await startSimulator({ craUser: 'operator', craSecret: 's3cret', craSalt: variant.salt, craIterations: variant.iterations, craKeylen: variant.keylen })
      t.after(() => sim.stop())

      const client = await connectClient(sim, { authid: 'operator', secret: 's3cret' })
      assert.equal(client.session.isOpen, true)
      await closeClient(client)

      for (const [what, authid, secret] of [['wrong secret', 'operator', 's3cret!'], ['unknown user', 'intruder', 's3cret']]) {
        const error = await connectClient(sim, { authid, secret }).then(() => null, (e) => e)
        assert.equal(error && error.details.reason, 'wamp.error.authentication_failed', what)
      }
    })
  }

  await t.test('the salted challenge carries salt, iterations and key length', async (t) => {
    const sim = await startSimulator({ craUser: 'operator', craSecret: 's3cret', craSalt: 'pepper-17', craIterations: 250, craKeylen: 16 })
    t.after(() => sim.stop())
    let seen = null
    const { autobahn } = require('./helpers')
    await new Promise((resolve, reject) => {
      const connection = new autobahn.Connection({
        url: sim.router.url,
        realm: 'quillon',
        authmethods: ['wampcra'],
        authid: 'operator',
        max_retries: 0,
        onchallenge: (session, method, extra) => {
          seen = extra
          return autobahn.auth_cra.sign(autobahn.auth_cra.derive_key('s3cret', extra.salt, extra.iterations, extra.keylen), extra.challenge)
        }
      })
      connection.onopen = () => { connection.close(); resolve() }
      connection.onclose = (reason, details) => { if (!seen) reject(new Error(reason)); return true }
      connection.open()
    })
    assert.deepEqual({ salt: seen.salt, iterations: seen.iterations, keylen: seen.keylen }, { salt: 'pepper-17', iterations: 250, keylen: 16 })
    assert.equal(JSON.parse(seen.challenge).authid, 'operator')
  })

  await t.test("the platform's own user cannot be used from outside", async (t) => {
    const sim = await startSimulator()
    t.after(() => sim.stop())
    const error = await connectClient(sim, { authid: 'quillon-platform-core', secret: 'viviz' }).then(() => null, (e) => e)
    assert.equal(error.details.reason, 'wamp.error.authentication_failed')
  })
})

test('a realm other than "quillon" is refused', async (t) => {
  const sim = await startSimulator()
  t.after(() => sim.stop())
  const { autobahn } = require('./helpers')
  const reason = await new Promise((resolve) => {
    const connection = new autobahn.Connection({ url: sim.router.url, realm: 'other', authmethods: ['ticket'], authid: 'viviz', max_retries: 0, onchallenge: () => sim.tokens.issue('viviz') })
    connection.onopen = () => resolve('opened')
    connection.onclose = (r, details) => { resolve(details.reason); return true }
    connection.open()
  })
  assert.equal(reason, 'wamp.error.no_such_realm')
})
