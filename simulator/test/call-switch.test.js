'use strict'
// The platform model's call legs, without any network: what a translator
// sees on "com.quillon.call_leg" for each kind of call.
const test = require('node:test')
const assert = require('node:assert/strict')
const { PlatformModel } = require('../lib/platform/platform-model')
const { PlatformError } = require('../lib/platform/platform-error')
const { silentLog } = require('../lib/log')

function modelWith (stations) {
  const published = []
  const model = new PlatformModel({ address: '127.0.0.1', publish: (topic, payload) => published.push({ topic, payload }), log: silentLog, firstCallId: 4000000000 })
  stations.forEach(([dirno, registered = true]) => model.stations.add({ dirno, registered }))
  const legs = () => published.splice(0).filter((p) => p.topic === 'com.quillon.call_leg').map(({ payload }) => `${payload.leg_role} ${payload.dirno} ${payload.state}`)
  return { model, published, legs }
}

test('a normal call rings, is answered and is cleared', () => {
  const { model, published, legs } = modelWith([['101'], ['102']])
  const call = model.calls.setup('101', '102')
  assert.equal(call.call_id, 4000000000)
  assert.equal(published[0].payload.call_type, 'normal_call')
  assert.deepEqual(legs(), ['caller 101 init', 'callee 102 init', 'callee 102 ringing', 'caller 101 ringing'])
  model.calls.answer('101', '102')
  assert.deepEqual(legs(), ['callee 102 in_call', 'caller 101 in_call'])
  model.calls.end(call.call_id)
  assert.deepEqual(legs(), ['callee 102 ended', 'caller 101 ended'])
  assert.deepEqual(model.calls.list().map((c) => c.state), ['ended'])
})

test('a call to a station that is not registered ends at once', () => {
  const { model, published, legs } = modelWith([['101'], ['102', false]])
  model.calls.setup('101', '102')
  const ended = published.filter((p) => p.payload.state === 'ended').map((p) => p.payload.reason)
  assert.deepEqual(legs(), ['caller 101 init', 'callee 102 init', 'callee 102 ended', 'caller 101 ended'])
  assert.deepEqual(ended, ['unreachable', 'unreachable'])
})

test('a queue call rings every registered target until one answers', () => {
  const { model, published, legs } = modelWith([['101'], ['102'], ['103'], ['104', false]])
  const call = model.calls.queue('101', ['102', '103', '104'], 3)
  assert.ok(published.every((p) => p.payload.call_type === 'queue_call' && p.payload.priority === 3 && p.payload.call_id === call.call_id))
  assert.deepEqual(legs(), [
    'caller 101 queued', 'callee 102 queued', 'callee 103 queued', 'callee 104 queued',
    'callee 102 ringing', 'callee 103 ringing', 'callee 104 ended'
  ])
  model.calls.answer('101', '103')
  const reasons = published.map((p) => p.payload.reason)
  assert.deepEqual(legs(), ['callee 103 in_call', 'caller 101 in_call', 'callee 102 ended'])
  assert.deepEqual(reasons, ['answered', 'answered', 'answered_elsewhere'])
  assert.throws(() => model.calls.answer('101', '102'), (e) => e instanceof PlatformError && e.uri === 'com.quillon.error.no_such_call')
})

test('a queue call given up ends every leg still in it', () => {
  const { model, legs } = modelWith([['101'], ['102'], ['103']])
  const call = model.calls.queue('101', ['102', '103'])
  legs()
  model.calls.end(call.call_id, 'abandoned')
  assert.deepEqual(legs(), ['callee 102 ended', 'callee 103 ended', 'caller 101 ended'])
})

test('a station that deregisters drops out of its calls', () => {
  const { model, published, legs } = modelWith([['101'], ['102'], ['103']])
  model.calls.setup('101', '102')
  model.calls.setup('103', '101')
  published.length = 0
  model.deregister('102')
  assert.deepEqual(published[0], { topic: 'com.quillon.system.device_account', payload: { dirno: '102', state: 'unreachable' } })
  assert.deepEqual(legs(), ['callee 102 ended', 'caller 101 ended'])
  assert.equal(model.calls.findBetween('103', '101').state, 'ringing')
})

test('leg and call identifiers', () => {
  const { model, published } = modelWith([['101'], ['102'], ['103']])
  const first = model.calls.setup('101', '102')
  const second = model.calls.setup('101', '103')
  assert.equal(second.call_id, first.call_id + 1)
  const legIds = new Set(published.map((p) => p.payload.leg_id))
  assert.equal(legIds.size, 4, 'every leg has its own leg_id')
  const callerLeg = published.find((p) => p.payload.leg_role === 'caller' && p.payload.call_id === first.call_id).payload
  assert.deepEqual([callerLeg.dirno, callerLeg.from_dirno, callerLeg.to_dirno], ['101', '101', '102'])
})
