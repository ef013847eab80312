'use strict'
// Authentication for the fox-wamp gate: "ticket" with the tokens that the
// login service issued, and "wampcra" for configured users. The library only
// relays CHALLENGE/AUTHENTICATE; the challenge text and the signature check
// are ours. A WAMP-CRA user with a salt gets the salted variant: the signing
// key is then base64(PBKDF2-HMAC-SHA256(secret, salt, iterations, keylen)).

const crypto = require('crypto')

const PLATFORM_ROLE = 'platform'
const CLIENT_ROLE = 'client'

function deriveCraKey (secret, salt, iterations, keylen) {
  return crypto.pbkdf2Sync(secret, salt, iterations, keylen, 'sha256').toString('base64')
}

function craSignature (key, challenge) {
  return crypto.createHmac('sha256', key).update(challenge).digest('base64')
}

function sameText (a, b) {
  const left = Buffer.from(String(a))
  const right = Buffer.from(String(b))
  return left.length === right.length && crypto.timingSafeEqual(left, right)
}

class AuthHandler {
  // craUsers: [{ authid, secret, salt?, iterations?, keylen?, role }]
  // tokens: object with verify(token) -> { ok, reason, claims }
  constructor ({ realm, craUsers, tokens, log }) {
    this._realm = realm
    this._craUsers = new Map(craUsers.map((user) => [user.authid, user]))
    this._tokens = tokens
    this._log = log
    this._pendingChallenges = new WeakMap() // HELLO details -> { user, challenge }
  }

  getAuthMethods () {
    return ['ticket', 'wampcra']
  }

  ticket_auth (realmName, details, ticket, extra, callback) {
    const authid = details.authid
    const verdict = typeof ticket === 'string' ? this._tokens.verify(ticket) : { ok: false, reason: 'no ticket' }
    if (realmName !== this._realm || !verdict.ok) {
      this._log.info('auth', `ticket refused for ${JSON.stringify(authid)}: ${verdict.reason || 'wrong realm'}`)
      callback(new Error('authentication failed'))
      return
    }
    this._log.info('auth', `ticket accepted for ${JSON.stringify(authid)} (token of ${verdict.claims.sub})`)
    callback(null, { role: CLIENT_ROLE, authid })
  }

  wampcra_extra (realmName, details, callback) {
    const user = this._craUsers.get(details.authid)
    if (realmName !== this._realm || !user) {
      this._log.info('auth', `wampcra refused: unknown user ${JSON.stringify(details.authid)}`)
      // A challenge for an unknown user keeps user names from being probed;
      // no signature can match it.
      callback(null, { challenge: this._makeChallenge(details.authid) })
      return
    }
    const challenge = this._makeChallenge(user.authid, user.role)
    this._pendingChallenges.set(details, { user, challenge })
    const extra = { challenge }
    if (user.salt) {
      extra.salt = user.salt
      extra.iterations = user.iterations
      extra.keylen = user.keylen
    }
    callback(null, extra)
  }

  wampcra_auth (realmName, details, signature, extra, callback) {
    const pending = this._pendingChallenges.get(details)
    this._pendingChallenges.delete(details)
    if (!pending || typeof signature !== 'string') {
      callback(new Error('authentication failed'))
      return
    }
    const { user, challenge } = pending
    const key = user.salt ? deriveCraKey(user.secret, user.salt, user.iterations, user.keylen) : user.secret
    if (!sameText(craSignature(key, challenge), signature)) {
      this._log.info('auth', `wampcra refused for ${JSON.stringify(user.authid)}: wrong signature`)
      callback(new Error('authentication failed'))
      return
    }
    if (user.role !== PLATFORM_ROLE) this._log.info('auth', `wampcra accepted for ${JSON.stringify(user.authid)}`)
    callback(null, { role: user.role, authid: user.authid })
  }

  _makeChallenge (authid, authrole = CLIENT_ROLE) {
    return JSON.stringify({
      authid,
      authrole,
      authmethod: 'wampcra',
      authprovider: 'quillon',
      nonce: crypto.randomBytes(16).toString('base64'),
      timestamp: new Date().toISOString()
    })
  }
}

module.exports = { AuthHandler, deriveCraKey, craSignature, PLATFORM_ROLE, CLIENT_ROLE }
