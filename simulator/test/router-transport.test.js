'use strict'
const test = require('node:test')
const assert = require('node:assert/strict')
const tls = require('node:tls')
const crypto = require('node:crypto')
const net = require('node:net')
const WebSocket = require('ws')
const { startSimulator, connectClient, closeClient, agentTrusting } = require('./helpers')

function closeCodeOf (url, protocols, options) {
  return new Promise((resolve, reject) => {
    const ws = new WebSocket(url, protocols, options)
    ws.on('close', (code) => resolve(code))
    ws.on('unexpected-response', (request, response) => resolve(`HTTP ${response.statusCode}`))
    ws.on('error', reject)
  })
}

// A WebSocket upgrade by hand, so that the server's answer to an offer
// without a WAMP subprotocol is seen as sent: -> the code of its close frame.
function closeCodeForOffer (port, protocolHeader) {
  return new Promise((resolve, reject) => {
    const socket = net.connect(port, '127.0.0.1', () => {
      socket.write(['GET /wamp HTTP/1.1', `Host: 127.0.0.1:${port}`, 'Upgrade: websocket', 'Connection: Upgrade',
        `Sec-WebSocket-Key: ${crypto.randomBytes(16).toString('base64')}`, 'Sec-WebSocket-Version: 13',
        ...(protocolHeader ? [`Sec-WebSocket-Protocol: ${protocolHeader}`] : []), '', ''].join('\r\n'))
    })
    let received = Buffer.alloc(0)
    socket.on('data', (chunk) => {
      received = Buffer.concat([received, chunk])
      const end = received.indexOf('\r\n\r\n')
      if (end < 0) return
      const status = received.subarray(0, received.indexOf('\r\n')).toString()
      const frame = received.subarray(end + 4)
      if (!status.includes(' 101 ')) { socket.destroy(); return resolve(status) }
      if (frame.length < 4) return
      assert.equal(frame[0], 0x88, 'a close frame')
      socket.destroy()
      resolve(frame.readUInt16BE(2))
    })
    socket.on('error', reject)
  })
}

function handshake (port, options) {
  return new Promise((resolve) => {
    const socket = tls.connect({ host: '127.0.0.1', port, ...options }, () => {
      const protocol = socket.getProtocol()
      socket.end()
      resolve({ ok: true, protocol })
    })
    socket.on('error', (error) => resolve({ ok: false, code: error.code }))
  })
}

test('WebSocket handshake on the router', async (t) => {
  const sim = await startSimulator()
  t.after(() => sim.stop())
  const base = `ws://127.0.0.1:${sim.router.port}`

  await t.test('without a WAMP subprotocol the router closes with 1002', async () => {
    assert.equal(await closeCodeForOffer(sim.router.port, 'chat.v1, mqtt'), 1002)
    assert.equal(await closeCodeForOffer(sim.router.port, null), 1002)
  })

  await t.test('a path other than /wamp is not served', async () => {
    assert.equal(await closeCodeOf(`${base}/ws`, ['wamp.2.json']), 'HTTP 404')
  })

  await t.test('the router answers in the subprotocol the client offered first', async () => {
    for (const offered of [['wamp.2.json', 'wamp.2.msgpack'], ['wamp.2.msgpack', 'wamp.2.json'], ['foo', 'wamp.2.msgpack']]) {
      const chosen = await new Promise((resolve, reject) => {
        const ws = new WebSocket(`${base}/wamp`, offered)
        ws.on('open', () => { resolve(ws.protocol); ws.close() })
        ws.on('error', reject)
      })
      assert.equal(chosen, offered.find((p) => p.startsWith('wamp.')))
    }
  })

  await t.test('a MessagePack session works and keeps its 48-bit session ID an integer', async () => {
    const client = await connectClient(sim, { ticket: sim.tokens.issue('viviz'), serializers: 'msgpack' })
    assert.equal(client.connection.transport.info.protocol, 'wamp.2.msgpack')
    assert.ok(Number.isSafeInteger(client.session.id) && client.session.id > 0)
    const stations = await client.session.call('com.quillon.system.device_accounts')
    assert.deepEqual(stations.map((s) => s.dirno), ['101', '102', '103'])
    await closeClient(client)
  })
})

test('TLS 1.3 only (the platform mode)', async (t) => {
  const sim = await startSimulator({ tls: '1.3', address: '127.0.0.1' })
  t.after(() => sim.stop())

  await t.test('its certificate names the platform address', () => {
    const cert = new crypto.X509Certificate(sim.certificate.cert)
    assert.equal(cert.checkIP('127.0.0.1'), '127.0.0.1')
  })

  await t.test('a TLS 1.3 client completes the handshake', async () => {
    assert.deepEqual(await handshake(sim.router.port, { ca: sim.certificate.ca }), { ok: true, protocol: 'TLSv1.3' })
  })

  await t.test('a TLS 1.2 client is refused', async () => {
    const result = await handshake(sim.router.port, { ca: sim.certificate.ca, maxVersion: 'TLSv1.2' })
    assert.equal(result.ok, false)
    assert.match(result.code, /ALERT_PROTOCOL_VERSION|UNSUPPORTED_PROTOCOL/)
  })

  await t.test('a wss session with a trusted certificate opens', async () => {
    const client = await connectClient(sim, { ticket: sim.tokens.issue('viviz'), agent: agentTrusting(sim) })
    await closeClient(client)
  })

  await t.test('the certificate made at first start is kept for the next start', async () => {
    const again = await startSimulator({ tls: '1.3', address: '127.0.0.1' })
    try {
      assert.equal(again.certificate.cert, sim.certificate.cert)
    } finally {
      await again.stop()
    }
  })
})

test('test-only TLS modes', async (t) => {
  await t.test('the TLS 1.2 mode refuses a TLS 1.3-only client and serves TLS 1.2', async (t) => {
    const sim = await startSimulator({ tls: '1.2' })
    t.after(() => sim.stop())
    const modern = await handshake(sim.router.port, { ca: sim.certificate.ca, minVersion: 'TLSv1.3' })
    assert.equal(modern.ok, false)
    assert.deepEqual(await handshake(sim.router.port, { ca: sim.certificate.ca }), { ok: true, protocol: 'TLSv1.2' })
  })

  await t.test('the unknown-CA certificate fails verification unless its issuer is trusted', async (t) => {
    const sim = await startSimulator({ tls: '1.3', certificate: 'unknown-ca' })
    t.after(() => sim.stop())
    const untrusted = await handshake(sim.router.port, {})
    assert.deepEqual(untrusted, { ok: false, code: 'UNABLE_TO_GET_ISSUER_CERT_LOCALLY' })
    assert.equal(new crypto.X509Certificate(sim.certificate.cert).checkIP('127.0.0.1'), '127.0.0.1')
    assert.equal((await handshake(sim.router.port, { ca: sim.certificate.ca })).ok, true)
    assert.notEqual(sim.certificate.ca, sim.certificate.cert)
  })
})
