'use strict'
// Readable log of what the simulator receives and publishes: one line per
// entry, "time LEVEL [area] text", to a stream (standard error by default).

const LEVELS = ['error', 'warn', 'info', 'debug', 'trace']

function timestamp () {
  const now = new Date()
  const pad = (n, width = 2) => String(n).padStart(width, '0')
  return `${pad(now.getHours())}:${pad(now.getMinutes())}:${pad(now.getSeconds())}.${pad(now.getMilliseconds(), 3)}`
}

function createLog ({ level = 'info', stream = process.stderr } = {}) {
  const threshold = LEVELS.indexOf(level)
  if (threshold < 0) throw new Error(`unknown log level ${level} (one of ${LEVELS.join(', ')})`)
  const log = {}
  LEVELS.forEach((name, rank) => {
    log[name] = rank <= threshold
      ? (area, text) => stream.write(`${timestamp()} ${name.toUpperCase().padEnd(5)} [${area}] ${text}\n`)
      : () => {}
  })
  return log
}

const silentLog = createLog({ level: 'error', stream: { write () {} } })

module.exports = { createLog, silentLog, LEVELS }
