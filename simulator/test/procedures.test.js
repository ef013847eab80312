'use strict'
// The platform procedures as the translator calls them.
const test = require('node:test')
const assert = require('node:assert/strict')
const { startSimulator, connectClient, closeClient, control, collectEvents } = require('./helpers')
const { assertShape } = require('./payload-shapes')

test('platform procedures', async (t) => {
  const sim = await startSimulator({ firstCallId: 4000000000 })
  t.after(() => sim.stop())
  const client = await connectClient(sim, { ticket: sim.tokens.issue('viviz') })
  t.after(() => closeClient(client))
  const session = client.session
  const legs = await collectEvents(session, 'com.quillon.call_leg')
  const legStates = async (count) => (await legs.next(count)).map(({ args: [leg] }) => {
    assertShape('com.quillon.call_leg', leg)
    return `${leg.leg_role} ${leg.dirno} ${leg.state}`
  })
  const post = (from, to, action) => session.call('com.quillon.calls.post', [{ from_dirno: from, to_dirno: to, action }], {})

  await t.test('device_accounts lists every station with its registration state', async () => {
    await control(sim, 'POST', '/stations/103/deregister')
    // autobahn hands over the single positional argument: the array of accounts
    assert.deepEqual(await session.call('com.quillon.system.device_accounts', [], {}), [
      { dirno: '101', state: 'reachable' }, { dirno: '102', state: 'reachable' }, { dirno: '103', state: 'unreachable' }
    ])
    await control(sim, 'POST', '/stations/103/register')
  })

  await t.test('setup, answer and delete drive the call legs', async () => {
    await post('101', '102', 'setup')
    assert.deepEqual(await legStates(4), ['caller 101 init', 'callee 102 init', 'callee 102 ringing', 'caller 101 ringing'])
    await post('101', '102', 'answer')
    assert.deepEqual(await legStates(2), ['callee 102 in_call', 'caller 101 in_call'])
    await session.call('com.quillon.calls.call.delete', [{ call_id: '4000000000' }], {})
    assert.deepEqual(await legStates(2), ['callee 102 ended', 'caller 101 ended'])
  })

  await t.test('answer connects a queue call at the station that answers', async () => {
    const queued = await control(sim, 'POST', '/calls/queue', { from_dirno: '103', to_dirnos: ['101', '102'] })
    assert.deepEqual(await legStates(5), ['caller 103 queued', 'callee 101 queued', 'callee 102 queued', 'callee 101 ringing', 'callee 102 ringing'])
    await post('103', '102', 'answer')
    assert.deepEqual(await legStates(3), ['callee 102 in_call', 'caller 103 in_call', 'callee 101 ended'])
    await session.call('com.quillon.calls.call.delete', [{ call_id: String(queued.body.call_id) }])
    assert.deepEqual(await legStates(2), ['callee 102 ended', 'caller 103 ended'])
  })

  await t.test('bad requests get a WAMP error with the platform URI', async () => {
    const cases = [
      ['calls.post without arguments', 'com.quillon.calls.post', [], 'com.quillon.error.invalid_argument'],
      ['calls.post with two objects', 'com.quillon.calls.post', [{ from_dirno: '101', to_dirno: '102', action: 'setup' }, {}], 'com.quillon.error.invalid_argument'],
      ['station numbers as JSON numbers', 'com.quillon.calls.post', [{ from_dirno: 101, to_dirno: '102', action: 'setup' }], 'com.quillon.error.invalid_argument'],
      ['an unknown action', 'com.quillon.calls.post', [{ from_dirno: '101', to_dirno: '102', action: 'dial' }], 'com.quillon.error.invalid_argument'],
      ['an unknown station', 'com.quillon.calls.post', [{ from_dirno: '101', to_dirno: '999', action: 'setup' }], 'com.quillon.error.unknown_station'],
      ['answer with no call ringing', 'com.quillon.calls.post', [{ from_dirno: '101', to_dirno: '102', action: 'answer' }], 'com.quillon.error.no_such_call'],
      ['a call_id as a JSON number', 'com.quillon.calls.call.delete', [{ call_id: 4000000000 }], 'com.quillon.error.invalid_argument'],
      ['a call that is not in progress', 'com.quillon.calls.call.delete', [{ call_id: '12' }], 'com.quillon.error.no_such_call']
    ]
    for (const [what, procedure, args, uri] of cases) {
      const error = await session.call(procedure, args, {}).then(() => null, (e) => e)
      assert.equal(error && error.error, uri, what)
      assert.equal(typeof error.args[0], 'string', `${what}: the error carries a message`)
    }
    assert.equal(legs.pending(), 0, 'refused requests publish nothing')
  })

  await t.test('info.addresses describes the platform network interfaces', async () => {
    const interfaces = await session.call('com.quillon.system.info.addresses')
    assert.deepEqual(interfaces[0], { address: '02:00:5e:10:00:01', operstate: 'UP', addr_info: [{ label: 'eth0', local: '127.0.0.1' }] })
    assert.equal(interfaces[1].operstate, 'DOWN')
  })

  await t.test('every call is recorded with its exact arguments and outcome', async () => {
    const since = sim.record.calls().at(-1).seq
    await post('102', '101', 'setup')
    await session.call('com.quillon.calls.post', [{ from_dirno: '101', to_dirno: '999', action: 'setup' }], { extra: true }).catch(() => {})
    const recorded = (await control(sim, 'GET', `/procedure-calls?procedure=com.quillon.calls.post&since=${since}`)).body
    assert.deepEqual(recorded.map(({ args, kwargs, error }) => ({ args, kwargs, error })), [
      { args: [{ from_dirno: '102', to_dirno: '101', action: 'setup' }], kwargs: {}, error: undefined },
      { args: [{ from_dirno: '101', to_dirno: '999', action: 'setup' }], kwargs: { extra: true }, error: 'com.quillon.error.unknown_station' }
    ])
    assert.equal(recorded[0].result[0].state, 'ringing')
  })
})
