'use strict'
// The platform's WAMP router: fox-wamp's realm, broker and dealer behind our
// WebSocket transport, on an http or https server. Can be stopped and started
// again on the same port; every start builds a fresh router, as a restarted
// platform would have. Single-threaded (Node event loop).

require('./fox-wamp-mends')
const http = require('http')
const https = require('https')
const FoxRouter = require('fox-wamp')
const { WampGate } = require('fox-wamp/lib/wamp/gate')
const { REALM_CREATED, SESSION_JOIN, SESSION_LEAVE, ON_SUBSCRIBED, ON_REGISTERED } = require('fox-wamp/lib/messages')
const { WampTransport } = require('./wamp-transport')
const { AuthHandler, PLATFORM_ROLE } = require('./auth')

// TLS modes: "1.3" is the platform's; "1.2" exists to test clients that must
// refuse an older protocol; "off" is plain TCP.
const TLS_MODES = {
  1.3: { minVersion: 'TLSv1.3' },
  1.2: { minVersion: 'TLSv1.2', maxVersion: 'TLSv1.2' },
  off: null
}

class RouterServer {
  constructor ({ address, port, tls, certificate, realm, craUsers, tokens, log }) {
    if (!(tls in TLS_MODES)) throw new Error(`unknown TLS mode ${tls}`)
    this._address = address
    this._port = port
    this._tls = tls
    this._certificate = certificate
    this._realm = realm
    this._auth = { craUsers, tokens }
    this._log = log
    this._server = null
    this._transport = null
  }

  get running () {
    return this._server !== null
  }

  get port () {
    return this._port
  }

  get url () {
    const scheme = this._tls === 'off' ? 'ws' : 'wss'
    const host = this._address.includes(':') ? `[${this._address}]` : this._address
    return `${scheme}://${host}:${this._port}/wamp`
  }

  async start () {
    if (this._server) return
    const router = new FoxRouter()
    this._watchRealm(router)
    const gate = new WampGate(router)
    gate.setAuthHandler(new AuthHandler({ realm: this._realm, ...this._auth, log: this._log }))
    const transport = new WampTransport({ gate, realm: this._realm, log: this._log })
    const tlsOptions = TLS_MODES[this._tls]
    const server = tlsOptions
      ? https.createServer({ ...tlsOptions, key: this._certificate.key, cert: this._certificate.cert })
      : http.createServer()
    server.on('tlsClientError', (error) => this._log.info('router', `TLS handshake refused: ${error.message}`))
    transport.attach(server)
    await new Promise((resolve, reject) => {
      server.once('error', reject)
      server.listen(this._port, this._address, () => {
        server.off('error', reject)
        resolve()
      })
    })
    this._port = server.address().port
    this._server = server
    this._transport = transport
    this._log.info('router', `listening on ${this.url} (realm ${this._realm}, TLS ${this._tls})`)
  }

  async stop () {
    if (!this._server) return
    const server = this._server
    this._server = null
    this._transport.closeAll()
    this._transport = null
    server.closeAllConnections()
    await new Promise((resolve) => server.close(resolve))
    this._log.info('router', 'stopped')
  }

  sessions () {
    return this._transport ? this._transport.sessions() : []
  }

  // Drops client sessions; the platform's own session stays unless asked.
  dropSessions ({ includePlatform = false, terminate = false } = {}) {
    if (!this._transport) return 0
    const filter = (session) => includePlatform || session.getUserDetails().role !== PLATFORM_ROLE
    const dropped = this._transport.drop({ filter, terminate })
    this._log.info('router', `dropped ${dropped} session(s)`)
    return dropped
  }

  _watchRealm (router) {
    router.on(REALM_CREATED, (realm, realmName) => {
      realm.on(SESSION_JOIN, (session) => {
        const details = session.secureDetails || {}
        this._log.info('router', `session ${session.sessionId} joined ${realmName} as ${JSON.stringify(details.authid)} (${session.authmethod}, ${session.getGateProtocol()})`)
      })
      realm.on(SESSION_LEAVE, (session) => this._log.info('router', `session ${session.sessionId} left`))
      realm.on(ON_SUBSCRIBED, (actor) => this._logSubscription('subscribed to', actor))
      realm.on(ON_REGISTERED, (actor) => this._logSubscription('registered', actor))
    })
  }

  _logSubscription (what, actor) {
    const uri = actor && typeof actor.getUri === 'function' ? actor.getUri() : undefined
    const sid = actor && typeof actor.getSid === 'function' ? actor.getSid() : '?'
    if (uri) this._log.debug('router', `session ${sid} ${what} ${Array.isArray(uri) ? uri.join('.') : uri}`)
  }
}

module.exports = { RouterServer, TLS_MODES }
