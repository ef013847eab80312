'use strict'
// The platform's own WAMP session on its router (autobahn-js): offers the
// platform procedures and publishes the model's changes. It authenticates as
// the platform user, whose WAMP-CRA secret exists only in this process.
// Every procedure call and publication is logged and recorded.

const https = require('https')
const autobahn = require('autobahn')
const autobahnLog = require('autobahn/lib/log')
const { PlatformError } = require('./platform-error')

class PlatformSession {
  constructor ({ model, record, realm, authid, secret, log }) {
    this._model = model
    this._record = record
    this._realm = realm
    this._authid = authid
    this._secret = secret
    this._log = log
    this._connection = null
    this._session = null
    // autobahn writes its reconnection chatter straight to the console.
    autobahnLog.warn = (...parts) => log.debug('autobahn', parts.map((part) => typeof part === 'string' ? part : JSON.stringify(part)).join(' '))
  }

  get open () {
    return this._session !== null
  }

  // Resolves once the session is open and every procedure is registered.
  connect ({ url, ca }) {
    if (this._connection) return Promise.resolve()
    return new Promise((resolve, reject) => {
      const connection = new autobahn.Connection({
        // The router's certificate is pinned through `ca`; its name is not
        // what the platform trusts it by.
        transports: [{
          type: 'websocket',
          url,
          agent: ca ? new https.Agent({ ca, checkServerIdentity: () => undefined }) : undefined
        }],
        realm: this._realm,
        authmethods: ['wampcra'],
        authid: this._authid,
        onchallenge: (session, method, extra) => autobahn.auth_cra.sign(this._secret, extra.challenge),
        max_retries: -1,
        initial_retry_delay: 0.2,
        max_retry_delay: 2,
        retry_delay_jitter: 0.1,
        on_user_error: (error, text) => this._log.debug('platform', `${text} ${error && error.error ? error.error : error}`),
        on_internal_error: (error, text) => this._log.error('platform', `${text} ${error}`)
      })
      let settled = false
      connection.onopen = (session) => {
        if (this._connection !== connection) { // a retry that outlived disconnect()
          connection.close()
          return
        }
        this._registerAll(session).then(() => {
          this._session = session
          this._log.info('platform', `platform session ${session.id} open, procedures registered`)
          if (!settled) { settled = true; resolve() }
        }, (error) => {
          this._log.error('platform', `registration failed: ${error.error || error.message}`)
          if (!settled) { settled = true; reject(new Error(`platform registration failed: ${error.error || error.message}`)) }
        })
      }
      connection.onclose = (reason, details) => {
        const current = this._connection === connection
        if (current) this._session = null
        if (!settled && !details.will_retry) {
          settled = true
          reject(new Error(`platform session could not open: ${reason} ${details.message || ''}`))
        }
        if (current) this._log.info('platform', `platform session closed (${reason})${details.will_retry ? ', retrying' : ''}`)
        return !current // true stops autobahn's retries
      }
      this._connection = connection
      connection.open()
    })
  }

  disconnect () {
    const connection = this._connection
    this._connection = null
    this._session = null
    if (!connection) return
    try {
      connection.close()
    } catch (alreadyClosed) {
      // between two retries: the guard in onopen ends a late reconnection
    }
  }

  // Publishes exactly the given positional and keyword arguments.
  publish (topic, args, kwargs) {
    const delivered = this._session !== null
    this._record.addPublication({ topic, args, kwargs, delivered })
    const text = `${topic} ${JSON.stringify(args)}${kwargs === undefined ? '' : ' ' + JSON.stringify(kwargs)}`
    if (!delivered) {
      this._log.warn('publish', `${text} not sent: platform session is down`)
      return false
    }
    this._log.info('publish', text)
    this._session.publish(topic, args, kwargs, { acknowledge: true }).catch((error) => {
      this._log.warn('publish', `${topic} refused by the router: ${error.error || error.message}`)
    })
    return true
  }

  async _registerAll (session) {
    for (const procedure of this._model.procedures()) {
      await session.register(procedure, (args, kwargs) => this._answer(procedure, args, kwargs))
    }
  }

  _answer (procedure, args, kwargs) {
    this._log.info('call', `${procedure} ${JSON.stringify(args)} ${JSON.stringify(kwargs)}`)
    try {
      const answer = this._model.invoke(procedure, args, kwargs)
      this._record.addCall({ procedure, args, kwargs, outcome: { result: answer } })
      this._log.debug('call', `${procedure} answered ${JSON.stringify(answer)}`)
      return new autobahn.Result(answer)
    } catch (error) {
      if (!(error instanceof PlatformError)) throw error
      this._record.addCall({ procedure, args, kwargs, outcome: { error: error.uri, errorArgs: error.args, errorKwargs: error.kwargs } })
      this._log.info('call', `${procedure} refused: ${error.uri} ${error.message}`)
      throw new autobahn.Error(error.uri, error.args, error.kwargs)
    }
  }
}

module.exports = { PlatformSession }
