'use strict'
// The two WAMP serialisations the router speaks, keyed by WebSocket
// subprotocol. msgpack5 keeps 48-bit session IDs integers on the wire.

const msgpack = require('msgpack5')()

const codecs = new Map([
  ['wamp.2.json', {
    binary: false,
    encode: (msg) => JSON.stringify(msg),
    decode: (data) => JSON.parse(data.toString('utf8'))
  }],
  ['wamp.2.msgpack', {
    binary: true,
    encode: (msg) => msgpack.encode(msg).slice(),
    decode: (data) => msgpack.decode(data)
  }]
])

// Picks the first subprotocol in the client's order that the router speaks.
function chooseSubprotocol (offered) {
  for (const name of offered) {
    if (codecs.has(name)) return name
  }
  return false
}

module.exports = { codecs, chooseSubprotocol }
