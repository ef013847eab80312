'use strict'
// The whole platform stand-in: router, login service, platform model with its
// own session, and the control interface. start() brings everything up and
// returns the addresses actually bound (ports may be given as 0).

const crypto = require('crypto')
const os = require('os')
const path = require('path')
const { RouterServer } = require('./router/router-server')
const { routerCertificate } = require('./router/certificates')
const { PLATFORM_ROLE, CLIENT_ROLE } = require('./router/auth')
const { TokenIssuer } = require('./login/token-issuer')
const { LoginService } = require('./login/login-service')
const { PlatformModel } = require('./platform/platform-model')
const { PlatformSession } = require('./platform/platform-session')
const { ActivityRecord } = require('./platform/activity-record')
const { ControlServer } = require('./control/control-server')
const { silentLog } = require('./log')

const REALM = 'quillon'
const PLATFORM_AUTHID = 'quillon-platform-core'
// The platform's session joins its own router on this machine: seconds mean a fault.
const PLATFORM_JOIN_LIMIT_MS = 10000

const DEFAULTS = Object.freeze({
  address: '127.0.0.1',
  wampPort: 8086,
  loginPort: 80,
  controlPort: 8090,
  controlAddress: '127.0.0.1',
  tls: '1.3',
  certificate: 'self-signed',
  stateDir: path.join(process.env.XDG_STATE_HOME || path.join(os.homedir(), '.local', 'state'), 'talkgate-sim'),
  loginUser: 'viviz',
  loginPassword: 'viviz',
  craUser: 'viviz',
  craSecret: 'viviz',
  craSalt: '',
  craIterations: 1000,
  craKeylen: 32,
  ticketLifetime: 3600,
  firstCallId: 1001,
  stations: [
    { dirno: '101', name: 'Main Entrance', registered: true },
    { dirno: '102', name: 'Reception', registered: true },
    { dirno: '103', name: 'Car Park Gate', registered: true }
  ]
})

class Simulator {
  constructor (options = {}) {
    this.options = { ...DEFAULTS, ...options }
    this.log = options.log || silentLog
    this.record = new ActivityRecord()
    this._running = false
  }

  async start () {
    const o = this.options
    this.certificate = o.tls === 'off' ? null : await routerCertificate({ dir: o.stateDir, address: o.address, kind: o.certificate })
    this.tokens = new TokenIssuer({ lifetimeSeconds: o.ticketLifetime, now: o.now })
    const platformSecret = crypto.randomBytes(32).toString('base64')
    this.model = new PlatformModel({
      address: o.address,
      publish: (topic, payload) => this.platform.publish(topic, [payload]),
      log: this.log,
      firstCallId: o.firstCallId
    })
    this.platform = new PlatformSession({ model: this.model, record: this.record, realm: REALM, authid: PLATFORM_AUTHID, secret: platformSecret, log: this.log })
    o.stations.forEach((station) => this.model.stations.add(station))
    this.router = new RouterServer({
      address: o.address,
      port: o.wampPort,
      tls: o.tls,
      certificate: this.certificate,
      realm: REALM,
      craUsers: [
        { authid: o.craUser, secret: o.craSecret, salt: o.craSalt || undefined, iterations: o.craIterations, keylen: o.craKeylen, role: CLIENT_ROLE },
        { authid: PLATFORM_AUTHID, secret: platformSecret, role: PLATFORM_ROLE }
      ],
      tokens: this.tokens,
      log: this.log
    })
    this.login = new LoginService({ address: o.address, port: o.loginPort, user: o.loginUser, password: o.loginPassword, tokens: this.tokens, log: this.log })
    this.control = new ControlServer({ simulator: this, address: o.controlAddress, port: o.controlPort, log: this.log })
    this._running = true
    await this.startRouter()
    await this.login.start()
    await this.control.start()
    return this.info()
  }

  async stop () {
    if (!this._running) return
    this._running = false
    if (this.scenario) this.scenario.cancel()
    await this.control.stop()
    await this.login.stop()
    await this.stopRouter()
  }

  info () {
    const o = this.options
    return {
      address: o.address,
      realm: REALM,
      wamp_port: this.router.port,
      wamp_url: this.router.url,
      login_port: this.login.port,
      login_url: `http://${o.address}:${this.login.port}/api/auth/login`,
      control_port: this.control.port,
      control_url: `http://${o.controlAddress}:${this.control.port}/`,
      tls: o.tls,
      certificate: o.tls === 'off' ? null : o.certificate,
      cert_file: this.certificate ? this.certificate.certFile : null,
      ca_file: this.certificate ? this.certificate.caFile : null
    }
  }

  async startRouter () {
    await this.router.start()
    const connected = this.platform.connect({ url: this.router.url, ca: this.certificate ? this.certificate.ca : undefined })
    let timer
    const late = new Promise((resolve, reject) => {
      timer = setTimeout(() => reject(new Error(`platform session not open within ${PLATFORM_JOIN_LIMIT_MS} ms`)), PLATFORM_JOIN_LIMIT_MS)
    })
    try {
      await Promise.race([connected, late])
    } finally {
      clearTimeout(timer)
    }
  }

  async stopRouter () {
    this.platform.disconnect()
    await this.router.stop()
  }

  async restartRouter ({ downMs = 0 } = {}) {
    await this.stopRouter()
    if (downMs > 0) await new Promise((resolve) => setTimeout(resolve, downMs))
    await this.startRouter()
  }
}

module.exports = { Simulator, DEFAULTS, REALM }
