'use strict'
// WebSocket transport for the fox-wamp gate: serves WAMP on one path of an
// http/https server, picks JSON or MessagePack by subprotocol and closes with
// 1002 when the client offers no WAMP subprotocol. Keeps the list of open
// connections so that they can be dropped on request. Single-threaded (Node).

const { WebSocketServer, WebSocket } = require('ws')
const { codecs, chooseSubprotocol } = require('./wamp-codecs')

const WAMP_PATH = '/wamp'
const CLOSE_PROTOCOL_ERROR = 1002
const CLOSE_UNSUPPORTED_DATA = 1003
const CLOSE_GOING_AWAY = 1001
const WAMP_HELLO = 1
const WAMP_ABORT = 3

class WampTransport {
  constructor ({ gate, realm, log }) {
    this._gate = gate
    this._realm = realm
    this._log = log
    this._connections = new Map() // WebSocket -> { session, peer }
    this._wss = new WebSocketServer({
      noServer: true,
      handleProtocols: (offered) => chooseSubprotocol(offered)
    })
    this._wss.on('connection', (ws, request) => this._accept(ws, request))
  }

  attach (httpServer) {
    httpServer.on('upgrade', (request, socket, head) => {
      const path = new URL(request.url, 'http://router').pathname
      if (path !== WAMP_PATH) {
        socket.end('HTTP/1.1 404 Not Found\r\nConnection: close\r\nContent-Length: 0\r\n\r\n')
        return
      }
      this._wss.handleUpgrade(request, socket, head, (ws) => this._wss.emit('connection', ws, request))
    })
    httpServer.on('request', (request, response) => {
      const isWampPath = new URL(request.url, 'http://router').pathname === WAMP_PATH
      response.writeHead(isWampPath ? 426 : 404, { 'Content-Type': 'text/plain' })
      response.end(isWampPath ? 'WebSocket upgrade required\n' : 'Not found\n')
    })
  }

  sessions () {
    return [...this._connections.values()].map(({ session, peer }) => ({
      session: session.sessionId,
      authid: session.secureDetails ? session.secureDetails.authid : undefined,
      authmethod: session.authmethod,
      role: session.getUserDetails().role,
      protocol: session.getGateProtocol(),
      peer
    }))
  }

  // Closes the connections whose session the predicate selects; `terminate`
  // cuts the TCP connection without a closing handshake.
  drop ({ filter = () => true, terminate = false } = {}) {
    let dropped = 0
    for (const [ws, { session }] of this._connections) {
      if (!filter(session)) continue
      dropped++
      if (terminate) ws.terminate()
      else ws.close(CLOSE_GOING_AWAY, 'dropped by platform')
    }
    return dropped
  }

  closeAll () {
    for (const ws of this._connections.keys()) ws.terminate()
    this._wss.close()
  }

  _accept (ws, request) {
    const peer = `${request.socket.remoteAddress}:${request.socket.remotePort}`
    const codec = codecs.get(ws.protocol)
    if (!codec) {
      this._log.warn('router', `${peer} offered no WAMP subprotocol; closing`)
      ws.close(CLOSE_PROTOCOL_ERROR, 'no WAMP subprotocol')
      return
    }
    const router = this._gate.getRouter()
    const session = router.createSession()
    session.setGateProtocol(ws.protocol)
    this._connections.set(ws, { session, peer })
    this._log.debug('router', `connection ${peer} (${ws.protocol}) as session ${session.sessionId}`)

    const writer = {
      wampPkgWrite: (msg, callback) => {
        this._log.trace('router', `[${session.sessionId}] > ${JSON.stringify(msg)}`)
        if (ws.readyState !== WebSocket.OPEN) return
        ws.send(codec.encode(msg), { binary: codec.binary }, (error) => {
          if (typeof callback === 'function') callback(error)
          else if (error) ws.terminate()
        })
      },
      wampPkgClose: (code, reason) => ws.close(code, reason)
    }

    ws.on('message', (data, isBinary) => {
      const ctx = this._gate.createContext(session, writer)
      let msg
      try {
        msg = codec.decode(data)
      } catch (error) {
        this._log.warn('router', `[${session.sessionId}] undecodable ${isBinary ? 'binary' : 'text'} message; closing`)
        ws.close(CLOSE_UNSUPPORTED_DATA, 'protocol violation')
        return
      }
      this._log.trace('router', `[${session.sessionId}] < ${JSON.stringify(msg)}`)
      if (Array.isArray(msg) && msg[0] === WAMP_HELLO && msg[1] !== this._realm) {
        // The gate would create any realm it is asked for; this platform has one.
        this._log.info('router', `[${session.sessionId}] HELLO for unknown realm ${JSON.stringify(msg[1])}`)
        writer.wampPkgWrite([WAMP_ABORT, {}, 'wamp.error.no_such_realm'], () => ws.close(1000, 'no such realm'))
        return
      }
      try {
        this._gate.handle(ctx, session, msg)
      } catch (error) {
        this._log.warn('router', `[${session.sessionId}] message refused: ${error.message}`)
        ws.close(CLOSE_UNSUPPORTED_DATA, 'protocol violation')
      }
    })

    ws.on('close', (code) => {
      this._connections.delete(ws)
      this._log.debug('router', `session ${session.sessionId} closed (${code})`)
      router.removeSession(session)
    })
    ws.on('error', (error) => this._log.debug('router', `[${session.sessionId}] socket error: ${error.message}`))
  }
}

module.exports = { WampTransport, WAMP_PATH }
