'use strict'
// Corrections for three payload faults of fox-wamp 0.7.28, applied to its
// prototypes when this module is first loaded:
//  1. a sole positional argument that is itself a list was flattened on the
//     way out (YIELD [[x]] reached the caller as [x]);
//  2. a callee's ERROR reached the caller as wamp.error.callee_failure with
//     its own URI, args and kwargs lost;
//  3. absent args/kwargs went out as null instead of being left off.
// The patches rely on the library's private shapes, so they refuse any other
// version rather than guess.

const MENDED_VERSION = '0.7.28'

const foxPackage = require('fox-wamp/package.json')
if (foxPackage.version !== MENDED_VERSION) {
  throw new Error(`fox-wamp ${foxPackage.version} found; the payload mends are written for ${MENDED_VERSION} only`)
}

const WAMP = require('fox-wamp/lib/wamp/protocol')
const { WampGate, WampSocketWriterContext, buildInvokeOpt, buildEventOpt } = require('fox-wamp/lib/wamp/gate')
const { wampErrorCode } = require('fox-wamp/lib/wamp/msg')
const { errorCodes, RealmError } = require('fox-wamp/lib/realm_error')
const { RESULT_EMIT } = require('fox-wamp/lib/messages')
const { getBodyValue } = require('fox-wamp/lib/base_gate')

// The router keeps WAMP payloads as { args: [...] }; other bodies come from
// its key-value side and keep the library's own conversion.
function positionalArgs (body) {
  if (body !== null && typeof body === 'object' && 'args' in body) {
    if (body.args === null || body.args === undefined) return undefined
    return Array.isArray(body.args) ? body.args : [body.args]
  }
  const value = getBodyValue(body)
  if (value === null || value === undefined) return undefined
  return Array.isArray(value) ? value : [value]
}

function isEmptyKwargs (kwargs) {
  return kwargs === null || kwargs === undefined
}

// Appends args and kwargs so that absent ones are left off, as WAMP wants:
// kwargs alone still needs an (empty) args list in front of it.
function withPayload (head, args, kwargs) {
  if (!isEmptyKwargs(kwargs)) return [...head, args || [], kwargs]
  if (args !== undefined) return [...head, args]
  return head
}

const proto = WampSocketWriterContext.prototype

proto.sendInvoke = function (cmd) {
  this.wampSend(withPayload(
    [WAMP.INVOCATION, cmd.qid, cmd.subId, buildInvokeOpt(cmd)],
    positionalArgs(cmd.data), cmd.hdr))
}

proto.sendEvent = function (cmd) {
  this.wampSend(withPayload(
    [WAMP.EVENT, cmd.traceId, cmd.qid, buildEventOpt(cmd)],
    positionalArgs(cmd.data), cmd.hdr))
}

proto.sendResult = function (cmd) {
  if (cmd.err) {
    const calleeError = cmd.data && cmd.data.calleeErrorUri
    if (calleeError) {
      this.wampSendError(WAMP.CALL, cmd.id, calleeError, positionalArgs(cmd.data), cmd.hdr)
    } else {
      this.wampSendError(WAMP.CALL, cmd.id, wampErrorCode(cmd.err),
        cmd.data === undefined || cmd.data === null ? undefined : [cmd.data])
    }
    return
  }
  const resOpt = {}
  if (cmd.rsp === RESULT_EMIT) resOpt.progress = true
  this.wampSend(withPayload([WAMP.RESULT, cmd.id, resOpt], positionalArgs(cmd.data), cmd.hdr))
}

proto.wampSendError = function (mtype, requestId, wampCode, args, kwargs) {
  if (!requestId) return // nobody to tell after a disconnect
  const trimmedArgs = Array.isArray(args) && args.length === 0 && isEmptyKwargs(kwargs) ? undefined : args
  this.wampSend(withPayload([WAMP.ERROR, mtype, requestId, {}, wampCode], trimmedArgs, kwargs))
}

// ERROR answering an INVOCATION: hand the callee's URI, args and kwargs on to
// the caller instead of the library's generic callee_failure.
const originalHandle = WampGate.prototype.handle
WampGate.prototype.handle = function (ctx, session, msg) {
  if (Array.isArray(msg) && msg[0] === WAMP.ERROR && msg[1] === WAMP.INVOCATION) {
    const [, , qid, , errorUri, args, kwargs] = msg
    if (!session.realm || typeof errorUri !== 'string') {
      ctx.wampClose(1002, 'protocol violation')
      return
    }
    ctx.setWampType(WAMP.ERROR)
    try {
      session.realm.cmdYield(ctx, {
        qid,
        err: errorCodes.ERROR_CALLEE_FAILURE,
        data: { args: Array.isArray(args) ? args : null, calleeErrorUri: errorUri },
        hdr: kwargs && typeof kwargs === 'object' ? kwargs : undefined
      })
    } catch (err) {
      if (!(err instanceof RealmError)) throw err
      ctx.wampSendError(WAMP.ERROR, err.requestId, wampErrorCode(err.code), [err.message])
    }
    return
  }
  return originalHandle.call(this, ctx, session, msg)
}

module.exports = { MENDED_VERSION, WampGate }
