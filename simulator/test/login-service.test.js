'use strict'
const test = require('node:test')
const assert = require('node:assert/strict')
const { startSimulator, connectClient, closeClient, control } = require('./helpers')

function basic (user, password) {
  return 'Basic ' + Buffer.from(`${user}:${password}`).toString('base64')
}

// Sends what the translator sends: a POST with the body "{ }" and Basic auth.
async function login (sim, { authorization = basic('viviz', 'viviz'), path = '/api/auth/login', method = 'POST', signal } = {}) {
  const response = await fetch(`http://127.0.0.1:${sim.login.port}${path}`, {
    method,
    headers: authorization ? { Authorization: authorization } : {},
    body: method === 'POST' ? '{ }' : undefined,
    signal
  })
  return { status: response.status, text: await response.text() }
}

test('login service', async (t) => {
  const sim = await startSimulator({ loginUser: 'operator', loginPassword: 'p:ss w0rd', ticketLifetime: 900 })
  t.after(() => sim.stop())
  const good = basic('operator', 'p:ss w0rd')

  await t.test('good credentials get a JSON object with a string access_token that opens a WAMP session', async () => {
    const reply = await login(sim, { authorization: good })
    assert.equal(reply.status, 200)
    const body = JSON.parse(reply.text)
    assert.equal(typeof body.access_token, 'string')
    assert.ok(Object.keys(body).length > 1, 'the token comes among other members')
    assert.equal(body.expires_in, 900)
    await closeClient(await connectClient(sim, { ticket: body.access_token, authid: 'operator' }))
  })

  await t.test('wrong or missing credentials get 401 with a JSON body without token', async () => {
    for (const authorization of [basic('operator', 'wrong'), basic('viviz', 'p:ss w0rd'), basic('operator', ''), null, 'Bearer abc']) {
      const reply = await login(sim, { authorization })
      assert.equal(reply.status, 401, String(authorization))
      const body = JSON.parse(reply.text)
      assert.equal(typeof body, 'object')
      assert.equal('access_token' in body, false)
    }
  })

  await t.test('other paths and methods are not the login', async () => {
    assert.equal((await login(sim, { authorization: good, path: '/api/auth/logon' })).status, 404)
    assert.equal((await login(sim, { authorization: good, method: 'GET' })).status, 405)
  })

  await t.test('failure modes', async (t) => {
    t.after(() => control(sim, 'PUT', '/login/failure', { mode: 'none' }))
    const replies = [
      ['empty_body', (r) => assert.deepEqual(r, { status: 200, text: '' })],
      ['non_json', (r) => assert.throws(() => JSON.parse(r.text))],
      ['http_500', (r) => { assert.equal(r.status, 500); assert.equal('access_token' in JSON.parse(r.text), false) }],
      ['token_number', (r) => assert.equal(typeof JSON.parse(r.text).access_token, 'number')]
    ]
    for (const [mode, check] of replies) {
      assert.equal((await control(sim, 'PUT', '/login/failure', { mode })).body.mode, mode)
      check(await login(sim, { authorization: good }))
    }

    await control(sim, 'PUT', '/login/failure', { mode: 'refuse' })
    const refused = await login(sim, { authorization: good }).then(() => null, (e) => e)
    assert.equal(refused.cause.code, 'ECONNREFUSED')

    await control(sim, 'PUT', '/login/failure', { mode: 'late', delay_ms: 60000 })
    const late = await login(sim, { authorization: good, signal: AbortSignal.timeout(200) }).then(() => null, (e) => e)
    assert.equal(late.name, 'TimeoutError')

    await control(sim, 'PUT', '/login/failure', { mode: 'none' })
    assert.equal((await login(sim, { authorization: good })).status, 200, 'the service recovers')
  })

  await t.test('an unknown failure mode is refused', async () => {
    const reply = await control(sim, 'PUT', '/login/failure', { mode: 'explode' })
    assert.equal(reply.status, 400)
    assert.equal((await control(sim, 'GET', '/login/failure')).body.mode, 'none')
  })
})
