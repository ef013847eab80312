'use strict'
// The keys and JSON types the translator reads from each topic's payload;
// payloads must have exactly these.
const assert = require('node:assert/strict')

const decimalText = (v) => typeof v === 'string' && /^[0-9]+$/.test(v)
const text = (v) => typeof v === 'string'
const integer = (v) => Number.isInteger(v)

const SHAPES = {
  'com.quillon.call_leg': {
    call_id: integer, call_type: text, channel: text, dirno: decimalText, from_dirno: decimalText, leg_id: integer,
    leg_role: text, priority: integer, reason: text, state: text, to_dirno: decimalText
  },
  'com.quillon.system.device_account': { dirno: decimalText, state: text },
  'com.quillon.system.open_door': { door_dirno: decimalText, door_name: text, from_dirno: decimalText, from_name: text },
  'com.quillon.public.audio_analytics': { audio_event: text, UCT_time: text, from_dirno: decimalText, from_name: text, probability: text }
}

function assertShape (topic, payload) {
  const shape = SHAPES[topic]
  assert.deepEqual(Object.keys(payload).sort(), Object.keys(shape).sort(), `keys of ${topic}`)
  for (const [key, check] of Object.entries(shape)) {
    assert.ok(check(payload[key]), `${topic} "${key}" has the wrong type: ${JSON.stringify(payload[key])}`)
  }
}

module.exports = { SHAPES, assertShape }
