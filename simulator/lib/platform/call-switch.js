'use strict'
// Calls between stations and the legs they publish on the call-leg topic.
// A normal call has a caller leg and one callee leg; a queue call rings
// several stations at once until one answers or the caller gives up. Every
// state change of a leg is published as it happens.

const { PlatformError, ERRORS } = require('./platform-error')
const { TOPICS, callLegPayload } = require('./payloads')

const CALL_TYPES = Object.freeze({ normal: 'normal_call', queue: 'queue_call' })
const NORMAL_PRIORITY = 0
const QUEUE_PRIORITY = 1
const RECENT_CALLS_KEPT = 50

class CallSwitch {
  constructor ({ stations, publish, log, firstCallId = 1001 }) {
    this._stations = stations
    this._publish = publish
    this._log = log
    this._nextCallId = firstCallId
    this._nextLegId = 1
    this._active = new Map() // call_id -> call
    this._recent = []
  }

  list () {
    return [...this._active.values(), ...this._recent].map(describeCall)
  }

  // A normal call: both legs start in "init"; the callee then rings. A
  // callee that is not registered ends the call at once.
  setup (fromDirno, toDirno) {
    this._stations.get(fromDirno)
    this._stations.get(toDirno)
    const call = this._newCall(CALL_TYPES.normal, fromDirno, NORMAL_PRIORITY)
    const caller = this._addLeg(call, 'caller', fromDirno, toDirno)
    const callee = this._addLeg(call, 'callee', toDirno, toDirno)
    this._log.info('call', `call ${call.id}: ${fromDirno} -> ${toDirno}`)
    this._setLeg(call, caller, 'init', '')
    this._setLeg(call, callee, 'init', '')
    const unreachable = [fromDirno, toDirno].find((dirno) => !this._stations.get(dirno).registered)
    if (unreachable !== undefined) {
      this._end(call, 'unreachable')
      return describeCall(call)
    }
    this._setLeg(call, callee, 'ringing', '')
    this._setLeg(call, caller, 'ringing', '')
    return describeCall(call)
  }

  // A queue call: the caller waits in the queue while every registered
  // target rings; the first to answer takes it.
  queue (fromDirno, toDirnos, priority = QUEUE_PRIORITY) {
    this._stations.get(fromDirno)
    toDirnos.forEach((dirno) => this._stations.get(dirno))
    const ringing = toDirnos.filter((dirno) => this._stations.get(dirno).registered)
    const call = this._newCall(CALL_TYPES.queue, fromDirno, priority)
    const caller = this._addLeg(call, 'caller', fromDirno, toDirnos[0])
    const callees = toDirnos.map((dirno) => this._addLeg(call, 'callee', dirno, dirno))
    this._log.info('call', `queue call ${call.id}: ${fromDirno} -> ${toDirnos.join(', ')}`)
    this._setLeg(call, caller, 'queued', '')
    callees.forEach((leg) => this._setLeg(call, leg, 'queued', ''))
    if (ringing.length === 0 || !this._stations.get(fromDirno).registered) {
      this._end(call, 'unreachable')
      return describeCall(call)
    }
    callees.forEach((leg) => {
      if (ringing.includes(leg.dirno)) this._setLeg(call, leg, 'ringing', '')
      else this._setLeg(call, leg, 'ended', 'unreachable')
    })
    return describeCall(call)
  }

  // Connects the ringing or queued call from `fromDirno` at `toDirno`.
  answer (fromDirno, toDirno) {
    this._stations.get(fromDirno)
    this._stations.get(toDirno)
    const found = this._findAnswerable(fromDirno, toDirno)
    if (!found) {
      throw new PlatformError(ERRORS.noSuchCall, `no call from ${fromDirno} is ringing at ${toDirno}`, { from_dirno: fromDirno, to_dirno: toDirno })
    }
    const { call, leg } = found
    this._log.info('call', `call ${call.id} answered at ${toDirno}`)
    call.state = 'in_call'
    call.answeredBy = toDirno
    const caller = call.legs.find((candidate) => candidate.role === 'caller')
    caller.toDirno = toDirno
    this._setLeg(call, leg, 'in_call', 'answered')
    this._setLeg(call, caller, 'in_call', 'answered')
    for (const other of call.legs) {
      if (other.role === 'callee' && other !== leg && other.state !== 'ended') this._setLeg(call, other, 'ended', 'answered_elsewhere')
    }
    return describeCall(call)
  }

  end (callId, reason = 'cleared') {
    const call = this._active.get(callId)
    if (!call) throw new PlatformError(ERRORS.noSuchCall, `call ${callId} is not in progress`, { call_id: String(callId) })
    this._log.info('call', `call ${call.id} ends (${reason})`)
    this._end(call, reason)
    return describeCall(call)
  }

  // The first call in progress between two stations, in either direction.
  findBetween (aDirno, bDirno) {
    for (const call of this._active.values()) {
      const dirnos = call.legs.filter((leg) => leg.state !== 'ended').map((leg) => leg.dirno)
      if (dirnos.includes(aDirno) && (bDirno === undefined || dirnos.includes(bDirno))) return describeCall(call)
    }
    return null
  }

  // Calls in which the station still has a live leg end when it goes away.
  endCallsOf (dirno, reason) {
    for (const call of [...this._active.values()]) {
      if (call.legs.some((leg) => leg.dirno === dirno && leg.state !== 'ended')) this._end(call, reason)
    }
  }

  _findAnswerable (fromDirno, toDirno) {
    for (const call of this._active.values()) {
      if (call.from !== fromDirno || call.state === 'in_call') continue
      const leg = call.legs.find((candidate) => candidate.role === 'callee' && candidate.dirno === toDirno &&
        (candidate.state === 'ringing' || candidate.state === 'queued'))
      if (leg) return { call, leg }
    }
    return null
  }

  _newCall (type, fromDirno, priority) {
    const call = { id: this._nextCallId++, type, from: fromDirno, priority, state: type === CALL_TYPES.queue ? 'queued' : 'ringing', answeredBy: null, legs: [] }
    this._active.set(call.id, call)
    return call
  }

  _addLeg (call, role, dirno, toDirno) {
    const id = this._nextLegId++
    const leg = { id, role, dirno, toDirno, state: 'idle', reason: '', channel: `SIP/${dirno}-${id.toString(16).padStart(8, '0')}` }
    call.legs.push(leg)
    return leg
  }

  _setLeg (call, leg, state, reason) {
    leg.state = state
    leg.reason = reason
    this._publish(TOPICS.callLeg, callLegPayload({
      callId: call.id,
      callType: call.type,
      channel: leg.channel,
      dirno: leg.dirno,
      fromDirno: call.from,
      legId: leg.id,
      legRole: leg.role,
      priority: call.priority,
      reason,
      state,
      toDirno: leg.toDirno
    }))
  }

  // Callee legs end first, so that a listener sees the called side go before
  // the caller.
  _end (call, reason) {
    const live = call.legs.filter((leg) => leg.state !== 'ended')
    live.filter((leg) => leg.role === 'callee').forEach((leg) => this._setLeg(call, leg, 'ended', reason))
    live.filter((leg) => leg.role === 'caller').forEach((leg) => this._setLeg(call, leg, 'ended', reason))
    call.state = 'ended'
    this._active.delete(call.id)
    this._recent.unshift(call)
    this._recent.length = Math.min(this._recent.length, RECENT_CALLS_KEPT)
  }
}

function describeCall (call) {
  return {
    call_id: call.id,
    call_type: call.type,
    from_dirno: call.from,
    priority: call.priority,
    state: call.state,
    answered_by: call.answeredBy,
    legs: call.legs.map((leg) => ({ leg_id: leg.id, leg_role: leg.role, dirno: leg.dirno, state: leg.state, reason: leg.reason }))
  }
}

module.exports = { CallSwitch, CALL_TYPES }
