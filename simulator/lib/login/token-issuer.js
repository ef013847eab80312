'use strict'
// Access tokens of the login service: HS256-signed JWTs with a lifetime. The
// signing key lives only in this process, so tokens stay valid across router
// restarts but not across simulator runs. `now` is injectable so that expiry
// can be tested without waiting.

const crypto = require('crypto')

function base64url (data) {
  return Buffer.from(data).toString('base64url')
}

class TokenIssuer {
  constructor ({ lifetimeSeconds, now = () => Date.now() }) {
    this._lifetimeSeconds = lifetimeSeconds
    this._now = now
    this._key = crypto.randomBytes(32)
  }

  get lifetimeSeconds () {
    return this._lifetimeSeconds
  }

  issue (subject) {
    const issuedAt = Math.floor(this._now() / 1000)
    const header = base64url(JSON.stringify({ alg: 'HS256', typ: 'JWT' }))
    const claims = base64url(JSON.stringify({
      sub: subject,
      iat: issuedAt,
      exp: issuedAt + this._lifetimeSeconds,
      jti: crypto.randomBytes(8).toString('hex')
    }))
    return `${header}.${claims}.${this._sign(`${header}.${claims}`)}`
  }

  // -> { ok: true, claims } or { ok: false, reason }
  verify (token) {
    const parts = token.split('.')
    if (parts.length !== 3) return { ok: false, reason: 'not a token' }
    const expected = Buffer.from(this._sign(`${parts[0]}.${parts[1]}`))
    const given = Buffer.from(parts[2])
    if (expected.length !== given.length || !crypto.timingSafeEqual(expected, given)) {
      return { ok: false, reason: 'not issued here' }
    }
    const claims = JSON.parse(Buffer.from(parts[1], 'base64url').toString('utf8'))
    if (this._now() / 1000 >= claims.exp) return { ok: false, reason: 'expired' }
    return { ok: true, claims }
  }

  _sign (text) {
    return crypto.createHmac('sha256', this._key).update(text).digest('base64url')
  }
}

module.exports = { TokenIssuer }
