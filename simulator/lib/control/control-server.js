'use strict'
// Control interface for tests and the demo: plain HTTP with JSON bodies on a
// loopback port. Every answer is a JSON object (or array); failures carry
// {"error": ...} with 400 (bad request), 404 (no such route) or 409 (the
// platform refused, "error" is then its error URI).

const http = require('http')
const { PlatformError } = require('../platform/platform-error')
const { ScenarioRunner, parseScenario } = require('../scenario/scenario-runner')

const MAX_BODY_BYTES = 1 << 20

class BadRequest extends Error {}

function field (body, name, check, description) {
  const value = body[name]
  if (!check(value)) throw new BadRequest(`"${name}" must be ${description}`)
  return value
}
const isText = (value) => typeof value === 'string'
const isTextList = (value) => Array.isArray(value) && value.length > 0 && value.every(isText)
const optional = (check) => (value) => value === undefined || check(value)
const isCount = (value) => Number.isInteger(value) && value >= 0

class ControlServer {
  constructor ({ simulator, address, port, log }) {
    this._sim = simulator
    this._address = address
    this._port = port
    this._log = log
    this._server = null
    this._routes = this._buildRoutes()
  }

  get port () {
    return this._port
  }

  async start () {
    const server = http.createServer((request, response) => this._serve(request, response))
    await new Promise((resolve, reject) => {
      server.once('error', reject)
      server.listen(this._port, this._address, () => {
        server.off('error', reject)
        resolve()
      })
    })
    this._port = server.address().port
    this._server = server
    this._log.info('control', `listening on http://${this._address}:${this._port}/`)
  }

  async stop () {
    if (!this._server) return
    const server = this._server
    this._server = null
    server.closeAllConnections()
    await new Promise((resolve) => server.close(resolve))
  }

  _buildRoutes () {
    const sim = this._sim
    const model = () => sim.model
    return [
      ['GET', /^\/status$/, () => ({
        ...sim.info(),
        router_running: sim.router.running,
        platform_session_open: sim.platform.open,
        sessions: sim.router.sessions(),
        login_failure: sim.login.failure,
        scenario: sim.scenario ? sim.scenario.status() : null
      })],
      ['GET', /^\/stations$/, () => model().stations.list()],
      ['POST', /^\/stations$/, (body) => model().stations.add({
        dirno: field(body, 'dirno', isText, 'text'),
        name: field(body, 'name', optional(isText), 'text'),
        registered: field(body, 'registered', optional((v) => typeof v === 'boolean'), 'true or false')
      })],
      ['POST', /^\/stations\/([^/]+)\/register$/, (body, [dirno]) => model().register(dirno)],
      ['POST', /^\/stations\/([^/]+)\/deregister$/, (body, [dirno]) => model().deregister(dirno)],
      ['GET', /^\/calls$/, () => model().calls.list()],
      ['POST', /^\/calls$/, (body) => model().calls.setup(field(body, 'from_dirno', isText, 'text'), field(body, 'to_dirno', isText, 'text'))],
      ['POST', /^\/calls\/queue$/, (body) => model().calls.queue(
        field(body, 'from_dirno', isText, 'text'),
        field(body, 'to_dirnos', isTextList, 'a non-empty list of texts'),
        field(body, 'priority', optional(Number.isInteger), 'an integer'))],
      ['POST', /^\/calls\/answer$/, (body) => model().calls.answer(field(body, 'from_dirno', isText, 'text'), field(body, 'to_dirno', isText, 'text'))],
      ['POST', /^\/calls\/(\d+)\/end$/, (body, [callId]) => model().calls.end(Number(callId), field(body, 'reason', optional(isText), 'text') || 'hangup')],
      ['POST', /^\/events\/door$/, (body) => model().openDoor(body)],
      ['POST', /^\/events\/audio$/, (body) => model().audioDetection(body)],
      ['POST', /^\/publish$/, (body) => ({
        sent: sim.platform.publish(
          field(body, 'topic', isText, 'text'),
          field(body, 'args', optional(Array.isArray), 'a list'),
          field(body, 'kwargs', optional((v) => v !== null && typeof v === 'object' && !Array.isArray(v)), 'an object'))
      })],
      ['GET', /^\/procedure-calls$/, (body, params, query) => sim.record.calls({ procedure: query.get('procedure') || undefined, since: Number(query.get('since') || 0) })],
      ['GET', /^\/publications$/, (body, params, query) => sim.record.publications({ topic: query.get('topic') || undefined, since: Number(query.get('since') || 0) })],
      ['DELETE', /^\/records$/, () => { sim.record.clear(); return { cleared: true } }],
      ['GET', /^\/sessions$/, () => sim.router.sessions()],
      ['POST', /^\/sessions\/drop$/, (body) => ({
        dropped: sim.router.dropSessions({
          includePlatform: field(body, 'include_platform', optional((v) => typeof v === 'boolean'), 'true or false'),
          terminate: field(body, 'terminate', optional((v) => typeof v === 'boolean'), 'true or false')
        })
      })],
      ['POST', /^\/router\/stop$/, async () => { await sim.stopRouter(); return { router_running: false } }],
      ['POST', /^\/router\/start$/, async () => { await sim.startRouter(); return { router_running: true } }],
      ['POST', /^\/router\/restart$/, async (body) => {
        await sim.restartRouter({ downMs: field(body, 'down_ms', optional(isCount), 'a count of milliseconds') })
        return { router_running: true }
      }],
      ['GET', /^\/login\/failure$/, () => sim.login.failure],
      ['PUT', /^\/login\/failure$/, async (body) => {
        await sim.login.setFailure({ mode: field(body, 'mode', isText, 'text'), delayMs: field(body, 'delay_ms', optional(isCount), 'a count of milliseconds') })
        return sim.login.failure
      }],
      ['POST', /^\/scenario$/, async (body, params, query) => {
        if (sim.scenario && sim.scenario.running) throw new BadRequest('a scenario is running already')
        sim.scenario = new ScenarioRunner({ simulator: sim, scenario: parseScenario(body), log: this._log })
        const done = sim.scenario.run()
        if (query.get('wait') === 'true') await done
        else done.catch(() => {})
        return sim.scenario.status()
      }],
      ['GET', /^\/scenario$/, () => sim.scenario ? sim.scenario.status() : null]
    ]
  }

  _serve (request, response) {
    const chunks = []
    let size = 0
    request.on('data', (chunk) => {
      size += chunk.length
      if (size <= MAX_BODY_BYTES) chunks.push(chunk)
    })
    request.on('end', () => {
      const url = new URL(request.url, 'http://control')
      this._dispatch(request.method, url, size > MAX_BODY_BYTES ? null : Buffer.concat(chunks).toString('utf8'))
        .then(({ status, body }) => {
          const text = JSON.stringify(body === undefined ? null : body)
          response.writeHead(status, { 'Content-Type': 'application/json', 'Content-Length': Buffer.byteLength(text) })
          response.end(text)
        })
    })
  }

  async _dispatch (method, url, text) {
    const matching = this._routes.filter(([, pattern]) => pattern.test(url.pathname))
    const route = matching.find(([routeMethod]) => routeMethod === method)
    if (!route) return { status: matching.length ? 405 : 404, body: { error: `no route ${method} ${url.pathname}` } }
    try {
      if (text === null) throw new BadRequest('body too large')
      const body = text.trim() === '' ? {} : JSON.parse(text)
      if (body === null || typeof body !== 'object' || Array.isArray(body)) throw new BadRequest('body must be a JSON object')
      const params = route[1].exec(url.pathname).slice(1).map(decodeURIComponent)
      this._log.debug('control', `${method} ${url.pathname}${text ? ' ' + text : ''}`)
      return { status: 200, body: await route[2](body, params, url.searchParams) }
    } catch (error) {
      if (error instanceof PlatformError) return { status: 409, body: { error: error.uri, message: error.message, ...error.kwargs } }
      if (error instanceof BadRequest || error instanceof SyntaxError) return { status: 400, body: { error: error.message } }
      this._log.warn('control', `${method} ${url.pathname} failed: ${error.message}`)
      return { status: 400, body: { error: error.message } }
    }
  }
}

module.exports = { ControlServer }
