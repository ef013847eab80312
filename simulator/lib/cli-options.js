'use strict'
// Command-line options of the simulator and their help text.

const { parseArgs } = require('util')
const { DEFAULTS } = require('./simulator')
const { TLS_MODES } = require('./router/router-server')
const { CERTIFICATE_KINDS } = require('./router/certificates')
const { LEVELS } = require('./log')

const HELP = `Usage: platform-sim [options]

Intercom platform stand-in: WAMP router (realm "quillon", path "/wamp"),
HTTP login service (POST /api/auth/login) and a model of stations and calls.

Platform
  --address ADDR          address the router and the login service bind to (${DEFAULTS.address})
  --wamp-port N           WAMP router port, 0 picks a free one (${DEFAULTS.wampPort})
  --login-port N          login service port (${DEFAULTS.loginPort})
  --tls MODE              ${Object.keys(TLS_MODES).join(' | ')}: TLS 1.3 only, TLS 1.2 only (client tests), plain TCP (${DEFAULTS.tls})
  --plain                 same as --tls off
  --certificate KIND      ${CERTIFICATE_KINDS.join(' | ')}: router certificate (${DEFAULTS.certificate})
  --state-dir DIR         where the certificates are kept (${DEFAULTS.stateDir})
  --stations LIST         registered stations, "dirno[=name],..." (${DEFAULTS.stations.map((s) => s.dirno).join(',')})
  --first-call-id N       call identifier of the first call (${DEFAULTS.firstCallId})

Credentials
  --login-user NAME       Basic-auth user of the login service (${DEFAULTS.loginUser})
  --login-password TEXT   its password (${DEFAULTS.loginPassword})
  --ticket-lifetime S     lifetime of issued tokens in seconds (${DEFAULTS.ticketLifetime})
  --cra-user NAME         WAMP-CRA user (${DEFAULTS.craUser})
  --cra-secret TEXT       its secret (${DEFAULTS.craSecret})
  --cra-salt TEXT         salt: the client must derive its key with PBKDF2 (none)
  --cra-iterations N      PBKDF2 iterations with --cra-salt (${DEFAULTS.craIterations})
  --cra-keylen N          PBKDF2 key length in bytes with --cra-salt (${DEFAULTS.craKeylen})

Control and run
  --control-port N        loopback HTTP+JSON control interface, 0 picks a free one (${DEFAULTS.controlPort})
  --scenario FILE         run this timed scenario once everything is up
  --ready-file FILE       also write the ready announcement (JSON) to this file
  --log-level LEVEL       ${LEVELS.join(' | ')} (info)
  -h, --help              this text

Once ready, one line "TALKGATE-SIM READY {...}" on standard output gives the
bound ports and URLs as JSON. The log goes to standard error.
`

const OPTIONS = {
  address: { type: 'string' },
  'wamp-port': { type: 'string' },
  'login-port': { type: 'string' },
  'control-port': { type: 'string' },
  tls: { type: 'string' },
  plain: { type: 'boolean' },
  certificate: { type: 'string' },
  'state-dir': { type: 'string' },
  stations: { type: 'string' },
  'first-call-id': { type: 'string' },
  'login-user': { type: 'string' },
  'login-password': { type: 'string' },
  'ticket-lifetime': { type: 'string' },
  'cra-user': { type: 'string' },
  'cra-secret': { type: 'string' },
  'cra-salt': { type: 'string' },
  'cra-iterations': { type: 'string' },
  'cra-keylen': { type: 'string' },
  scenario: { type: 'string' },
  'ready-file': { type: 'string' },
  'log-level': { type: 'string' },
  help: { type: 'boolean', short: 'h' }
}

function count (text, name, { min = 0, max = Number.MAX_SAFE_INTEGER } = {}) {
  if (!/^[0-9]+$/.test(text) || Number(text) < min || Number(text) > max) throw new Error(`--${name} wants a whole number from ${min} to ${max}, not "${text}"`)
  return Number(text)
}

function oneOf (text, name, choices) {
  if (!choices.includes(text)) throw new Error(`--${name} wants one of ${choices.join(', ')}, not "${text}"`)
  return text
}

function parseStations (text) {
  return text.split(',').filter((item) => item.trim() !== '').map((item) => {
    const [dirno, ...name] = item.split('=')
    return { dirno: dirno.trim(), name: name.length ? name.join('=').trim() : undefined, registered: true }
  })
}

// -> { help: true } or { options for Simulator, scenarioFile, readyFile, logLevel }
function parseCommandLine (argv) {
  const { values } = parseArgs({ args: argv, options: OPTIONS, strict: true, allowPositionals: false })
  if (values.help) return { help: true }
  const port = (name) => values[name] === undefined ? undefined : count(values[name], name, { max: 65535 })
  const options = {
    address: values.address,
    wampPort: port('wamp-port'),
    loginPort: port('login-port'),
    controlPort: port('control-port'),
    tls: values.plain ? 'off' : values.tls === undefined ? undefined : oneOf(values.tls, 'tls', Object.keys(TLS_MODES)),
    certificate: values.certificate === undefined ? undefined : oneOf(values.certificate, 'certificate', CERTIFICATE_KINDS),
    stateDir: values['state-dir'],
    stations: values.stations === undefined ? undefined : parseStations(values.stations),
    firstCallId: values['first-call-id'] === undefined ? undefined : count(values['first-call-id'], 'first-call-id', { min: 1, max: 4294967295 }),
    loginUser: values['login-user'],
    loginPassword: values['login-password'],
    ticketLifetime: values['ticket-lifetime'] === undefined ? undefined : count(values['ticket-lifetime'], 'ticket-lifetime'),
    craUser: values['cra-user'],
    craSecret: values['cra-secret'],
    craSalt: values['cra-salt'],
    craIterations: values['cra-iterations'] === undefined ? undefined : count(values['cra-iterations'], 'cra-iterations', { min: 1 }),
    craKeylen: values['cra-keylen'] === undefined ? undefined : count(values['cra-keylen'], 'cra-keylen', { min: 1, max: 1024 })
  }
  Object.keys(options).forEach((key) => options[key] === undefined && delete options[key])
  return {
    help: false,
    options,
    scenarioFile: values.scenario,
    readyFile: values['ready-file'],
    logLevel: values['log-level'] === undefined ? 'info' : oneOf(values['log-level'], 'log-level', LEVELS)
  }
}

module.exports = { parseCommandLine, HELP }
