'use strict'
// The platform's HTTP login: POST /api/auth/login with Basic credentials,
// answered with a JSON object holding "access_token" among other members;
// wrong credentials get 401 with a JSON body without a token. Failure modes
// let tests see how a client copes with a broken login service.

const http = require('http')

const LOGIN_PATH = '/api/auth/login'
const FAILURE_MODES = ['none', 'refuse', 'late', 'empty_body', 'non_json', 'http_500', 'token_number']
const DEFAULT_LATE_MS = 20000

function parseBasic (header) {
  const match = /^Basic\s+(\S+)$/i.exec(header || '')
  if (!match) return null
  const text = Buffer.from(match[1], 'base64').toString('utf8')
  const colon = text.indexOf(':')
  if (colon < 0) return null
  return { user: text.slice(0, colon), password: text.slice(colon + 1) }
}

function sendJson (response, status, body, extraHeaders = {}) {
  const text = JSON.stringify(body)
  response.writeHead(status, { 'Content-Type': 'application/json', 'Content-Length': Buffer.byteLength(text), ...extraHeaders })
  response.end(text)
}

class LoginService {
  constructor ({ address, port, user, password, tokens, log }) {
    this._address = address
    this._port = port
    this._credentials = { user, password }
    this._tokens = tokens
    this._log = log
    this._failure = { mode: 'none', delayMs: DEFAULT_LATE_MS }
    this._server = null
    this._sockets = new Set()
    this._lateTimers = new Set()
  }

  get port () {
    return this._port
  }

  get failure () {
    return { ...this._failure }
  }

  // "refuse" closes the listening socket, so connections are refused rather
  // than reset; any other mode (re)opens it.
  async setFailure ({ mode, delayMs }) {
    if (!FAILURE_MODES.includes(mode)) throw new Error(`unknown login failure mode ${mode} (one of ${FAILURE_MODES.join(', ')})`)
    if (delayMs !== undefined && !(Number.isInteger(delayMs) && delayMs >= 0)) throw new Error('delayMs must be a non-negative integer')
    this._failure = { mode, delayMs: delayMs === undefined ? DEFAULT_LATE_MS : delayMs }
    this._log.info('login', `failure mode ${mode}${mode === 'late' ? ` (${this._failure.delayMs} ms)` : ''}`)
    if (mode === 'refuse') await this._close()
    else await this._listen()
  }

  async start () {
    await this._listen()
  }

  async stop () {
    for (const timer of this._lateTimers) clearTimeout(timer)
    this._lateTimers.clear()
    await this._close()
  }

  async _listen () {
    if (this._server) return
    const server = http.createServer((request, response) => this._serve(request, response))
    server.on('connection', (socket) => {
      this._sockets.add(socket)
      socket.on('close', () => this._sockets.delete(socket))
    })
    await new Promise((resolve, reject) => {
      server.once('error', reject)
      server.listen(this._port, this._address, () => {
        server.off('error', reject)
        resolve()
      })
    })
    this._port = server.address().port
    this._server = server
    this._log.info('login', `listening on http://${this._address}:${this._port}${LOGIN_PATH}`)
  }

  async _close () {
    if (!this._server) return
    const server = this._server
    this._server = null
    for (const socket of this._sockets) socket.destroy()
    await new Promise((resolve) => server.close(resolve))
  }

  _serve (request, response) {
    const path = new URL(request.url, 'http://login').pathname
    const body = []
    request.on('data', (chunk) => body.push(chunk))
    request.on('end', () => {
      this._log.info('login', `${request.method} ${request.url} from ${request.socket.remoteAddress} (${Buffer.concat(body).length} body bytes)`)
      if (path !== LOGIN_PATH) return sendJson(response, 404, { error: 'not_found' })
      if (request.method !== 'POST') return sendJson(response, 405, { error: 'method_not_allowed' }, { Allow: 'POST' })
      this._answerLogin(request, response)
    })
  }

  _answerLogin (request, response) {
    const { mode, delayMs } = this._failure
    switch (mode) {
      case 'late': {
        const timer = setTimeout(() => {
          this._lateTimers.delete(timer)
          this._answerCredentials(request, response)
        }, delayMs)
        this._lateTimers.add(timer)
        return
      }
      case 'empty_body':
        response.writeHead(200, { 'Content-Type': 'application/json', 'Content-Length': 0 })
        response.end()
        return
      case 'non_json':
        response.writeHead(200, { 'Content-Type': 'text/html' })
        response.end('<html><body>Service temporarily unavailable</body></html>\n')
        return
      case 'http_500':
        sendJson(response, 500, { error: 'internal_error', message: 'login backend unavailable' })
        return
      default:
        this._answerCredentials(request, response)
    }
  }

  _answerCredentials (request, response) {
    const given = parseBasic(request.headers.authorization)
    if (!given || given.user !== this._credentials.user || given.password !== this._credentials.password) {
      this._log.info('login', `refused credentials of ${given ? JSON.stringify(given.user) : 'a request without Basic auth'}`)
      sendJson(response, 401, { error: 'invalid_credentials', message: 'user name or password wrong' },
        { 'WWW-Authenticate': 'Basic realm="quillon"' })
      return
    }
    const token = this._tokens.issue(given.user)
    this._log.info('login', `token issued to ${JSON.stringify(given.user)}, valid ${this._tokens.lifetimeSeconds} s`)
    sendJson(response, 200, {
      token_type: 'Bearer',
      access_token: this._failure.mode === 'token_number' ? 4711 : token,
      expires_in: this._tokens.lifetimeSeconds,
      user: given.user
    })
  }
}

module.exports = { LoginService, FAILURE_MODES, LOGIN_PATH }
