'use strict'
// The platform as the translator sees it: station accounts, calls, door
// requests and audio detections, each change published on its topic through
// the injected `publish(topic, payload)`. Holds no connection of its own.

const { StationDirectory, checkDirno } = require('./stations')
const { CallSwitch } = require('./call-switch')
const { HANDLERS } = require('./procedures')
const { TOPICS, openDoorPayload, audioAnalyticsPayload } = require('./payloads')
const { PlatformError, ERRORS } = require('./platform-error')

function requireText (value, what) {
  if (typeof value !== 'string') throw new PlatformError(ERRORS.invalidArgument, `${what} must be text`)
  return value
}

class PlatformModel {
  constructor ({ address, publish, log, firstCallId }) {
    this._address = address
    this._publish = publish
    this._log = log
    this.stations = new StationDirectory({ publish, log })
    this.calls = new CallSwitch({ stations: this.stations, publish, log, firstCallId })
  }

  procedures () {
    return [...HANDLERS.keys()]
  }

  // -> positional list of the answer; throws PlatformError.
  invoke (procedure, args, kwargs) {
    const handler = HANDLERS.get(procedure)
    if (!handler) throw new Error(`no procedure ${procedure}`)
    return handler(this, args, kwargs)
  }

  register (dirno) {
    return this.stations.setRegistered(dirno, true)
  }

  // A station that goes away drops out of its calls.
  deregister (dirno) {
    const station = this.stations.setRegistered(dirno, false)
    this.calls.endCallsOf(dirno, 'unreachable')
    return station
  }

  openDoor ({ door_dirno: doorDirno, door_name: doorName, from_dirno: fromDirno, from_name: fromName }) {
    const payload = openDoorPayload({
      doorDirno: checkDirno(doorDirno, 'door_dirno'),
      doorName: requireText(doorName ?? this._nameOf(doorDirno), 'door_name'),
      fromDirno: checkDirno(fromDirno, 'from_dirno'),
      fromName: requireText(fromName ?? this._nameOf(fromDirno), 'from_name')
    })
    this._log.info('platform', `door request for ${doorDirno} from ${fromDirno}`)
    this._publish(TOPICS.openDoor, payload)
    return payload
  }

  audioDetection ({ from_dirno: fromDirno, from_name: fromName, audio_event: audioEvent, probability, UCT_time: time }) {
    const payload = audioAnalyticsPayload({
      audioEvent: requireText(audioEvent, 'audio_event'),
      time: requireText(time ?? new Date().toISOString(), 'UCT_time'),
      fromDirno: checkDirno(fromDirno, 'from_dirno'),
      fromName: requireText(fromName ?? this._nameOf(fromDirno), 'from_name'),
      probability: requireText(probability ?? '0.90', 'probability')
    })
    this._log.info('platform', `audio detection "${audioEvent}" at ${fromDirno}`)
    this._publish(TOPICS.audioAnalytics, payload)
    return payload
  }

  // What the platform reports about its own network interfaces.
  networkInterfaces () {
    return [
      { address: '02:00:5e:10:00:01', operstate: 'UP', addr_info: [{ label: 'eth0', local: this._address }] },
      { address: '02:00:5e:10:00:02', operstate: 'DOWN', addr_info: [{ label: 'eth1', local: '' }] }
    ]
  }

  _nameOf (dirno) {
    return this.stations.has(dirno) ? this.stations.get(dirno).name : ''
  }
}

module.exports = { PlatformModel }
