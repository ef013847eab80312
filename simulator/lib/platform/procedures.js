'use strict'
// The procedures the platform offers on its router. Each handler takes the
// WAMP positional and keyword arguments as received and returns the
// positional list of its answer, or throws a PlatformError.

const { PlatformError, ERRORS } = require('./platform-error')
const { checkDirno } = require('./stations')

const PROCEDURES = Object.freeze({
  deviceAccounts: 'com.quillon.system.device_accounts',
  callsPost: 'com.quillon.calls.post',
  callDelete: 'com.quillon.calls.call.delete',
  infoAddresses: 'com.quillon.system.info.addresses'
})

const CALL_ACTIONS = ['setup', 'answer']

function soleObjectArgument (args, procedure) {
  const isObject = (value) => value !== null && typeof value === 'object' && !Array.isArray(value)
  if (!Array.isArray(args) || args.length !== 1 || !isObject(args[0])) {
    throw new PlatformError(ERRORS.invalidArgument, `${procedure} takes one object as its only positional argument`)
  }
  return args[0]
}

function callsPost (model, args) {
  const request = soleObjectArgument(args, PROCEDURES.callsPost)
  const from = checkDirno(request.from_dirno, 'from_dirno')
  const to = checkDirno(request.to_dirno, 'to_dirno')
  if (!CALL_ACTIONS.includes(request.action)) {
    throw new PlatformError(ERRORS.invalidArgument, `action must be one of ${CALL_ACTIONS.join(', ')}`, { action: request.action === undefined ? null : request.action })
  }
  const call = request.action === 'setup' ? model.calls.setup(from, to) : model.calls.answer(from, to)
  return [{ call_id: call.call_id, state: call.state }]
}

function callDelete (model, args) {
  const request = soleObjectArgument(args, PROCEDURES.callDelete)
  const text = request.call_id
  if (typeof text !== 'string' || !/^[0-9]+$/.test(text)) {
    throw new PlatformError(ERRORS.invalidArgument, 'call_id must be the call identifier in decimal text', { call_id: text === undefined ? null : text })
  }
  const call = model.calls.end(Number(text), 'cleared')
  return [{ call_id: call.call_id, state: call.state }]
}

// The answer's positional list holds one array of station accounts.
function deviceAccounts (model) {
  return [model.stations.accounts()]
}

function infoAddresses (model) {
  return [model.networkInterfaces()]
}

const HANDLERS = new Map([
  [PROCEDURES.deviceAccounts, deviceAccounts],
  [PROCEDURES.callsPost, callsPost],
  [PROCEDURES.callDelete, callDelete],
  [PROCEDURES.infoAddresses, infoAddresses]
])

module.exports = { PROCEDURES, HANDLERS }
