'use strict'
// An error the platform answers a procedure call with: a WAMP error URI plus
// positional and keyword arguments that reach the caller unchanged.

const ERRORS = Object.freeze({
  invalidArgument: 'com.quillon.error.invalid_argument',
  unknownStation: 'com.quillon.error.unknown_station',
  noSuchCall: 'com.quillon.error.no_such_call'
})

class PlatformError extends Error {
  constructor (uri, message, kwargs = {}) {
    super(message)
    this.uri = uri
    this.args = [message]
    this.kwargs = kwargs
  }
}

module.exports = { PlatformError, ERRORS }
