'use strict'
// The three payload faults of fox-wamp 0.7.28, checked on the wire.
const test = require('node:test')
const assert = require('node:assert/strict')
const { startSimulator, connectClient, closeClient, control } = require('./helpers')
const { RawWampClient } = require('./raw-wamp-client')

test('payloads pass the router unchanged', async (t) => {
  const sim = await startSimulator()
  t.after(() => sim.stop())
  const raw = await RawWampClient.open(sim.router.url, sim.tokens.issue('viviz'))
  t.after(() => raw.close())

  await t.test('the station list keeps its positional list holding one array', async () => {
    const result = await raw.call('com.quillon.system.device_accounts', [], {})
    assert.deepEqual(result.slice(0, 1), [50])
    assert.deepEqual(result[3], [[
      { dirno: '101', state: 'reachable' }, { dirno: '102', state: 'reachable' }, { dirno: '103', state: 'reachable' }
    ]])
    assert.equal(result.length, 4, 'no kwargs sent when the callee gave none')
  })

  await t.test('a sole list argument reaches a callee and comes back as sent', async () => {
    const callee = await connectClient(sim, { ticket: sim.tokens.issue('viviz') })
    t.after(() => closeClient(callee))
    const { autobahn } = require('./helpers')
    const seen = []
    await callee.session.register('test.echo', (args, kwargs) => {
      seen.push(args)
      return new autobahn.Result(args, kwargs)
    })
    for (const args of [[[{ a: 1 }]], [[1, 2]], [[]], [[[['deep']]]]]) {
      const result = await raw.call('test.echo', args)
      assert.deepEqual(result[3], args)
      assert.deepEqual(seen.pop(), args)
    }
  })

  await t.test("a callee's error reaches the caller with its own URI, args and kwargs", async () => {
    const callee = await connectClient(sim, { ticket: sim.tokens.issue('viviz') })
    t.after(() => closeClient(callee))
    const { autobahn } = require('./helpers')
    await callee.session.register('test.fail', () => { throw new autobahn.Error('com.example.error.refused', [[1, 2], 'why'], { code: 7 }) })
    const error = await raw.call('test.fail', [])
    assert.deepEqual(error, [8, 48, error[2], {}, 'com.example.error.refused', [[1, 2], 'why'], { code: 7 }])
    const platformError = await raw.call('com.quillon.calls.post', [{ from_dirno: '999', to_dirno: '101', action: 'setup' }])
    assert.equal(platformError[4], 'com.quillon.error.unknown_station')
  })

  await t.test('events without args or kwargs leave them off instead of sending null', async () => {
    const topic = 'com.example.raw'
    await raw.subscribe(topic)
    const cases = [
      [{ topic }, 4],
      [{ topic, args: [] }, 5],
      [{ topic, args: [{ x: 1 }] }, 5],
      [{ topic, kwargs: { k: 1 } }, 6]
    ]
    for (const [body, length] of cases) {
      assert.equal((await control(sim, 'POST', '/publish', body)).status, 200)
      const event = await raw.expect((m) => m[0] === 36)
      assert.equal(event.length, length, JSON.stringify(event))
      assert.ok(!event.includes(null), JSON.stringify(event))
      if (body.args) assert.deepEqual(event[4], body.args)
      if (body.kwargs) assert.deepEqual(event.slice(4), [[], body.kwargs])
    }
  })
})

test('the mends refuse a fox-wamp version they were not written for', () => {
  const { spawnSync } = require('node:child_process')
  const script = `
    require('fox-wamp/package.json').version = '0.7.29'
    try { require('./lib/router/fox-wamp-mends') } catch (error) { console.log(error.message); process.exit(3) }`
  const run = spawnSync(process.execPath, ['-e', script], { cwd: require('node:path').join(__dirname, '..'), encoding: 'utf8' })
  assert.equal(run.status, 3)
  assert.match(run.stdout, /0\.7\.29 found/)
})
