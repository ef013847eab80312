#!/usr/bin/env node
// The autobahn-js sessions of the end-to-end benchmark, on the simulator's router:
//   bench-wamp-peer.js subscribe <ready file> <count>
//     subscribes to the call-leg topic, prints "READY" once subscribed, counts the
//     events and prints "RECEIVED <n>" when <count> have arrived (then stays connected
//     until stopped, so that its CPU time can be read from outside);
//   bench-wamp-peer.js publish <ready file> <count>
//     publishes <count> callee call-leg events as fast as the router acknowledges them
//     (at most 1 000 unacknowledged), then prints "PUBLISHED <n> <seconds>" and ends.
// Both log on with WAMP-CRA as the simulator's configured user (viviz/viviz by default)
// and pin the router's certificate from the ready file.
'use strict';

const fs = require('fs');
const https = require('https');
const path = require('path');
const { createRequire } = require('module');

const requireFromSimulator = createRequire(path.join(__dirname, '..', 'simulator', 'package.json'));
const autobahn = requireFromSimulator('autobahn');

const [role, readyFile, countText] = process.argv.slice(2);
const count = Number(countText);
if (!['subscribe', 'publish'].includes(role) || !readyFile || !(count > 0)) {
  console.error('usage: bench-wamp-peer.js subscribe|publish <ready file> <count>');
  process.exit(2);
}

const ready = JSON.parse(fs.readFileSync(readyFile, 'utf8'));
const topic = 'com.quillon.call_leg';
const window = 1000;

// Calls between stations 101 and 102..., each rung and then ended, so that the
// translator's call list stays small.
function callLeg(index) {
  const call = Math.floor(index / 2);
  const callee = String(102 + (call % 1000));
  return {
    call_id: 100000 + call,
    call_type: 'normal',
    channel: `SIP/${callee}-${call}`,
    dirno: callee,
    from_dirno: '101',
    leg_id: 2 * call + 1,
    leg_role: 'callee',
    priority: 0,
    reason: index % 2 ? 'normal_clearing' : '',
    state: index % 2 ? 'ended' : 'ringing',
    to_dirno: callee,
  };
}

async function publishAll(session) {
  const started = process.hrtime.bigint();
  let next = 0;
  let inFlight = 0;
  await new Promise((resolve, reject) => {
    const pump = () => {
      while (inFlight < window && next < count) {
        inFlight += 1;
        session.publish(topic, [callLeg(next)], {}, { acknowledge: true }).then(() => {
          inFlight -= 1;
          if (next === count && inFlight === 0) resolve();
          else pump();
        }, reject);
        next += 1;
      }
    };
    pump();
  });
  const seconds = Number(process.hrtime.bigint() - started) / 1e9;
  console.log(`PUBLISHED ${count} ${seconds.toFixed(3)}`);
}

const connection = new autobahn.Connection({
  transports: [{
    type: 'websocket',
    url: ready.wamp_url,
    agent: new https.Agent({ ca: fs.readFileSync(ready.ca_file), checkServerIdentity: () => undefined }),
  }],
  realm: ready.realm,
  authmethods: ['wampcra'],
  authid: process.env.BENCH_CRA_USER || 'viviz',
  onchallenge: (session, method, extra) => autobahn.auth_cra.sign(process.env.BENCH_CRA_SECRET || 'viviz', extra.challenge),
  max_retries: 0,
});

connection.onopen = async (session) => {
  try {
    if (role === 'subscribe') {
      let received = 0;
      await session.subscribe(topic, () => {
        received += 1;
        if (received === count) console.log(`RECEIVED ${received}`);
      });
      console.log('READY');
    } else {
      await publishAll(session);
      connection.close();
    }
  } catch (error) {
    console.error(`bench-wamp-peer: ${error.error || error.message || error}`);
    process.exit(1);
  }
};
connection.onclose = (reason) => {
  if (role === 'subscribe' || reason !== 'closed') {
    console.error(`bench-wamp-peer: connection ${reason}`);
    process.exit(1);
  }
  return true;
};
connection.open();
