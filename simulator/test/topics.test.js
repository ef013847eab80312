'use strict'
// What a translator-side subscriber receives on each platform topic.
const test = require('node:test')
const assert = require('node:assert/strict')
const { startSimulator, connectClient, closeClient, control, collectEvents } = require('./helpers')
const { SHAPES, assertShape } = require('./payload-shapes')

test('topic payloads', async (t) => {
  const sim = await startSimulator()
  t.after(() => sim.stop())
  const client = await connectClient(sim, { ticket: sim.tokens.issue('viviz') })
  t.after(() => closeClient(client))
  const topics = {}
  for (const topic of Object.keys(SHAPES)) topics[topic] = await collectEvents(client.session, topic)

  // Each event carries one payload object as its only positional argument.
  async function payloads (topic, count) {
    const events = await topics[topic].next(count)
    return events.map(({ args, kwargs }) => {
      assert.equal(args.length, 1)
      assert.deepEqual(kwargs, {})
      assertShape(topic, args[0])
      return args[0]
    })
  }

  await t.test('registration changes', async () => {
    await control(sim, 'POST', '/stations/102/deregister')
    await control(sim, 'POST', '/stations/102/register')
    assert.deepEqual(await payloads('com.quillon.system.device_account', 2), [
      { dirno: '102', state: 'unreachable' }, { dirno: '102', state: 'reachable' }
    ])
  })

  await t.test('door requests', async () => {
    await control(sim, 'POST', '/events/door', { door_dirno: '103', from_dirno: '101' })
    await control(sim, 'POST', '/events/door', { door_dirno: '101', door_name: 'Front', from_dirno: '102', from_name: 'Desk' })
    assert.deepEqual(await payloads('com.quillon.system.open_door', 2), [
      { door_dirno: '103', door_name: 'Car Park Gate', from_dirno: '101', from_name: 'Main Entrance' },
      { door_dirno: '101', door_name: 'Front', from_dirno: '102', from_name: 'Desk' }
    ])
  })

  await t.test('audio detections', async () => {
    await control(sim, 'POST', '/events/audio', { from_dirno: '101', audio_event: 'GunShot', probability: '0.97', UCT_time: '2024-03-01T08:00:00Z' })
    const [payload] = await payloads('com.quillon.public.audio_analytics', 1)
    assert.deepEqual(payload, { audio_event: 'GunShot', UCT_time: '2024-03-01T08:00:00Z', from_dirno: '101', from_name: 'Main Entrance', probability: '0.97' })
  })

  await t.test('call legs of a call placed from the platform side', async () => {
    const placed = await control(sim, 'POST', '/calls', { from_dirno: '101', to_dirno: '102' })
    const legs = await payloads('com.quillon.call_leg', 4)
    assert.ok(legs.every((leg) => leg.call_id === placed.body.call_id && leg.call_type === 'normal_call' && leg.from_dirno === '101'))
    assert.deepEqual(legs.map((leg) => [leg.leg_role, leg.dirno, leg.state]), [
      ['caller', '101', 'init'], ['callee', '102', 'init'], ['callee', '102', 'ringing'], ['caller', '101', 'ringing']
    ])
    await control(sim, 'POST', `/calls/${placed.body.call_id}/end`)
    assert.deepEqual((await payloads('com.quillon.call_leg', 2)).map((leg) => [leg.leg_role, leg.state, leg.reason]), [
      ['callee', 'ended', 'hangup'], ['caller', 'ended', 'hangup']
    ])
  })

  await t.test('a control request with a bad payload value publishes nothing', async () => {
    const refused = await control(sim, 'POST', '/events/door', { door_dirno: 103, from_dirno: '101' })
    assert.equal(refused.status, 409)
    assert.equal(refused.body.error, 'com.quillon.error.invalid_argument')
    await control(sim, 'POST', '/events/door', { door_dirno: '102', from_dirno: '101' })
    assert.equal((await payloads('com.quillon.system.open_door', 1))[0].door_dirno, '102')
  })
})
