'use strict'
const test = require('node:test')
const assert = require('node:assert/strict')
const { startSimulator, connectClient, closeClient, control, collectEvents } = require('./helpers')

function closed (client) {
  return new Promise((resolve) => {
    client.connection.onclose = (reason) => { resolve(reason); return true }
  })
}

test('control interface', async (t) => {
  const sim = await startSimulator()
  t.after(() => sim.stop())
  const ticket = () => sim.tokens.issue('viviz')

  await t.test('status names the bound ports', async () => {
    const { status, body } = await control(sim, 'GET', '/status')
    assert.equal(status, 200)
    assert.equal(body.wamp_port, sim.router.port)
    assert.equal(body.login_port, sim.login.port)
    assert.equal(body.router_running, true)
    assert.equal(body.platform_session_open, true)
  })

  await t.test('a raw payload goes out on its topic exactly as given', async () => {
    const client = await connectClient(sim, { ticket: ticket() })
    const events = await collectEvents(client.session, 'com.quillon.call_leg')
    const args = [{ call_id: 5, dirno: 101 }, 5, 'text', [[1]]]
    const kwargs = { note: null }
    assert.deepEqual((await control(sim, 'POST', '/publish', { topic: 'com.quillon.call_leg', args, kwargs })).body, { sent: true })
    assert.deepEqual(await events.next(1), [{ args, kwargs }])
    await closeClient(client)
  })

  await t.test('dropping sessions closes the clients but keeps the platform serving', async () => {
    const client = await connectClient(sim, { ticket: ticket() })
    const gone = closed(client)
    assert.deepEqual((await control(sim, 'POST', '/sessions/drop', {})).body, { dropped: 1 })
    await gone
    const again = await connectClient(sim, { ticket: ticket() })
    assert.equal((await again.session.call('com.quillon.system.device_accounts')).length, 3)
    await closeClient(again)
  })

  await t.test('a stopped router refuses connections until it is started again on the same port', async () => {
    const port = sim.router.port
    const client = await connectClient(sim, { ticket: ticket() })
    const gone = closed(client)
    assert.deepEqual((await control(sim, 'POST', '/router/stop')).body, { router_running: false })
    await gone
    const refused = await connectClient(sim, { ticket: ticket() }).then(() => null, (e) => e)
    assert.equal(refused.reason, 'unreachable')
    await control(sim, 'POST', '/router/start')
    assert.equal(sim.router.port, port)
    const back = await connectClient(sim, { ticket: ticket() })
    assert.equal((await back.session.call('com.quillon.system.device_accounts')).length, 3, 'procedures are offered again')
    await closeClient(back)
  })

  await t.test('restart brings the router back with the platform procedures', async () => {
    assert.equal((await control(sim, 'POST', '/router/restart', { down_ms: 50 })).status, 200)
    const client = await connectClient(sim, { ticket: ticket() })
    assert.equal((await client.session.call('com.quillon.system.device_accounts')).length, 3)
    await closeClient(client)
  })

  await t.test('stations can be added and their registration changed', async () => {
    assert.equal((await control(sim, 'POST', '/stations', { dirno: '205', name: 'Lift', registered: false })).status, 200)
    await control(sim, 'POST', '/stations/205/register')
    const stations = (await control(sim, 'GET', '/stations')).body
    assert.deepEqual(stations.find((s) => s.dirno === '205'), { dirno: '205', name: 'Lift', registered: true })
    assert.equal((await control(sim, 'POST', '/stations/206/register')).status, 409)
  })

  await t.test('calls can be placed, answered, listed and ended from the platform side', async () => {
    const placed = (await control(sim, 'POST', '/calls', { from_dirno: '101', to_dirno: '205' })).body
    await control(sim, 'POST', '/calls/answer', { from_dirno: '101', to_dirno: '205' })
    let listed = (await control(sim, 'GET', '/calls')).body.find((c) => c.call_id === placed.call_id)
    assert.equal(listed.state, 'in_call')
    assert.equal(listed.answered_by, '205')
    await control(sim, 'POST', `/calls/${placed.call_id}/end`, {})
    listed = (await control(sim, 'GET', '/calls')).body.find((c) => c.call_id === placed.call_id)
    assert.deepEqual(listed.legs.map((leg) => leg.state), ['ended', 'ended'])
    assert.equal((await control(sim, 'POST', `/calls/${placed.call_id}/end`, {})).body.error, 'com.quillon.error.no_such_call')
  })

  await t.test('requests it cannot serve say why', async () => {
    const cases = [
      ['GET', '/nowhere', undefined, 404],
      ['DELETE', '/stations', undefined, 405],
      ['POST', '/calls', { from_dirno: 101, to_dirno: '102' }, 400],
      ['POST', '/publish', { args: [] }, 400],
      ['POST', '/calls', { from_dirno: '101', to_dirno: '999' }, 409]
    ]
    for (const [method, route, body, status] of cases) {
      const reply = await control(sim, method, route, body)
      assert.equal(reply.status, status, `${method} ${route}`)
      assert.equal(typeof reply.body.error, 'string')
    }
  })
})
