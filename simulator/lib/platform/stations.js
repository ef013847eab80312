'use strict'
// The platform's station accounts: directory number (decimal text), display
// name and registration state. Registration changes are published on the
// device-account topic through the injected `publish`.

const { PlatformError, ERRORS } = require('./platform-error')
const { TOPICS, deviceAccountPayload } = require('./payloads')

const INT32_MAX = 2147483647

function isDirno (value) {
  return typeof value === 'string' && /^[0-9]+$/.test(value) && Number(value) <= INT32_MAX
}

function checkDirno (value, what) {
  if (!isDirno(value)) {
    throw new PlatformError(ERRORS.invalidArgument, `${what} must be a station number in decimal text`, { [what]: value === undefined ? null : value })
  }
  return value
}

class StationDirectory {
  constructor ({ publish, log }) {
    this._publish = publish
    this._log = log
    this._stations = new Map()
  }

  add ({ dirno, name, registered = true }) {
    checkDirno(dirno, 'dirno')
    if (this._stations.has(dirno)) throw new PlatformError(ERRORS.invalidArgument, `station ${dirno} exists already`, { dirno })
    const station = { dirno, name: name || `Station ${dirno}`, registered: Boolean(registered) }
    this._stations.set(dirno, station)
    this._log.info('platform', `station ${dirno} "${station.name}" added, ${station.registered ? 'registered' : 'not registered'}`)
    return { ...station }
  }

  get (dirno) {
    const station = this._stations.get(dirno)
    if (!station) throw new PlatformError(ERRORS.unknownStation, `station ${dirno} is not known`, { dirno })
    return station
  }

  has (dirno) {
    return this._stations.has(dirno)
  }

  list () {
    return [...this._stations.values()].map((station) => ({ ...station }))
  }

  // Publishes the new state even when it does not change, as a platform
  // re-announcing a station does.
  setRegistered (dirno, registered) {
    const station = this.get(dirno)
    station.registered = registered
    this._log.info('platform', `station ${dirno} ${registered ? 'registered' : 'deregistered'}`)
    this._publish(TOPICS.deviceAccount, deviceAccountPayload(station))
    return { ...station }
  }

  accounts () {
    return [...this._stations.values()].map(deviceAccountPayload)
  }
}

module.exports = { StationDirectory, isDirno, checkDirno }
