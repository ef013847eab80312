'use strict'
// Topic payloads exactly as the platform publishes them: every station number
// is decimal text, call_id, leg_id and priority are integers, and no payload
// carries a key beyond those listed here.

const TOPICS = Object.freeze({
  callLeg: 'com.quillon.call_leg',
  deviceAccount: 'com.quillon.system.device_account',
  openDoor: 'com.quillon.system.open_door',
  audioAnalytics: 'com.quillon.public.audio_analytics'
})

const REACHABLE = 'reachable'
const UNREACHABLE = 'unreachable'

function callLegPayload ({ callId, callType, channel, dirno, fromDirno, legId, legRole, priority, reason, state, toDirno }) {
  return {
    call_id: callId,
    call_type: callType,
    channel,
    dirno,
    from_dirno: fromDirno,
    leg_id: legId,
    leg_role: legRole,
    priority,
    reason,
    state,
    to_dirno: toDirno
  }
}

function deviceAccountPayload ({ dirno, registered }) {
  return { dirno, state: registered ? REACHABLE : UNREACHABLE }
}

function openDoorPayload ({ doorDirno, doorName, fromDirno, fromName }) {
  return { door_dirno: doorDirno, door_name: doorName, from_dirno: fromDirno, from_name: fromName }
}

function audioAnalyticsPayload ({ audioEvent, time, fromDirno, fromName, probability }) {
  return { audio_event: audioEvent, UCT_time: time, from_dirno: fromDirno, from_name: fromName, probability }
}

module.exports = {
  TOPICS,
  REACHABLE,
  UNREACHABLE,
  callLegPayload,
  deviceAccountPayload,
  openDoorPayload,
  audioAnalyticsPayload
}
