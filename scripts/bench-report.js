#!/usr/bin/env node
// Writes docs/performance.md from the results that scripts/bench.sh collected:
//   bench-report.js <results folder> <output file>
// Every figure is the median of the repetitions; ratios are ratios of medians of
// benchmarks that ran interleaved in one process.
'use strict';

const fs = require('fs');
const path = require('path');

const [resultsDir, outputFile] = process.argv.slice(2);
if (!resultsDir || !outputFile) {
  console.error('usage: bench-report.js <results folder> <output file>');
  process.exit(2);
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

const readJson = (name) => {
  const file = path.join(resultsDir, name);
  if (!fs.existsSync(file)) return null;
  // Google Benchmark writes NaN for the spread of a counter that never varies.
  return JSON.parse(fs.readFileSync(file, 'utf8').replace(/:\s*-?(nan|NaN|inf|Infinity)\b/g, ': null'));
};

const nanosPer = { ns: 1, us: 1e3, ms: 1e6, s: 1e9 };

// Google Benchmark output: per benchmark, the medians of CPU time per iteration (ns),
// of CPU time per item (ns) and of every user counter, over the repetitions.
function loadBenchmarks(name) {
  const data = readJson(name);
  if (!data) throw new Error(`missing results: ${name}`);
  const runs = new Map();
  for (const entry of data.benchmarks.filter((b) => b.run_type === 'iteration')) {
    if (!runs.has(entry.run_name)) runs.set(entry.run_name, []);
    runs.get(entry.run_name).push(entry);
  }
  const result = new Map();
  for (const [runName, entries] of runs) {
    const figure = {
      repetitions: entries.length,
      cpuNs: median(entries.map((e) => e.cpu_time * nanosPer[e.time_unit])),
      counters: {},
    };
    if (entries[0].items_per_second) figure.itemNs = median(entries.map((e) => 1e9 / e.items_per_second));
    for (const key of Object.keys(entries[0])) {
      if (['records_per_poll', 'records_per_event', 'formatted_per_line'].includes(key))
        figure.counters[key] = median(entries.map((e) => e[key]));
    }
    result.set(runName, figure);
  }
  result.context = data.context;
  return result;
}

const engine = loadBenchmarks('engine_bench.json');
const intake = loadBenchmarks('intake_bench.json');
const senders = loadBenchmarks('senders_bench.json');
const debugLog = loadBenchmarks('debug_log_bench.json');
const memoryRuns = fs
  .readFileSync(path.join(resultsDir, 'engine_memory.jsonl'), 'utf8')
  .split('\n')
  .filter(Boolean)
  .map((line) => JSON.parse(line));
// The end-to-end runs that completed; per run, CPU time per received event of each process.
const endToEndRuns = fs
  .readdirSync(resultsDir)
  .filter((name) => /^end_to_end_\d+\.json$/.test(name))
  .map((name) => readJson(name))
  .map((run) => {
    const cpu = (name) => run.processes.find((p) => p.name === name).cpu_seconds;
    return {
      ...run,
      translatorUs: (cpu('translator') / run.received.translator) * 1e6,
      autobahnUs: (cpu('autobahn') / run.received.autobahn) * 1e6,
      routerSeconds: cpu('router'),
    };
  });
const endToEnd = endToEndRuns.length
  ? {
      runs: endToEndRuns.length,
      published: endToEndRuns[0].published,
      publishSeconds: median(endToEndRuns.map((run) => run.publish_seconds)),
      received: Math.min(...endToEndRuns.map((run) => run.received.translator)),
      translatorUs: median(endToEndRuns.map((run) => run.translatorUs)),
      autobahnUs: median(endToEndRuns.map((run) => run.autobahnUs)),
      routerSeconds: median(endToEndRuns.map((run) => run.routerSeconds)),
      ratio: median(endToEndRuns.map((run) => run.translatorUs / run.autobahnUs)),
    }
  : null;
const machine = readJson('machine.json');

const get = (set, name) => {
  const figure = set.get(name);
  if (!figure) throw new Error(`no result for ${name}`);
  return figure;
};

const fixed = (value, digits) => value.toFixed(digits);
const ns = (value) => (value >= 100 ? fixed(value, 0) : fixed(value, 1)) + ' ns';
const us = (value) => fixed(value / 1e3, value >= 1e5 ? 0 : 1) + ' µs';
const ms = (value) => fixed(value / 1e6, value >= 1e7 ? 1 : 2) + ' ms';
const perSecond = (itemNs) => {
  const rate = 1e9 / itemNs;
  return rate >= 1e6 ? `${fixed(rate / 1e6, 2)} M/s` : `${fixed(rate / 1e3, 0)} k/s`;
};
const ratio = (value) => `${fixed(value, 2)} x`;
const verdict = (met) => (typeof met === 'string' ? met : met ? 'met' : '**not met**');

const rows = [];
const row = (id, what, figure, ratioText, target, met) =>
  rows.push(`| ${id} | ${what} | ${figure} | ${ratioText} | ${target} | ${met === null ? '-' : verdict(met)} |`);

// B1: intake against the parse floor, per payload.
const b1 = {};
for (const [arg, label] of [
  ['0', 'call leg'],
  ['1', 'registration'],
]) {
  const taken = get(intake, `Intake/registration:${arg}`).itemNs;
  const floor = get(intake, `ParseFloor/registration:${arg}`).itemNs;
  b1[label] = { taken, floor, ratio: taken / floor };
  row('B1', `intake, ${label} payload (floor: Boost.JSON parse ${ns(floor)})`, ns(taken), ratio(taken / floor),
      '≤ 2.5 x floor', taken / floor <= 2.5);
}

// B2: the full path against the floor of the same bytes.
const lineNs = get(debugLog, 'DebugLine/switch_on:1').itemNs;
const b2 = {};
for (const [arg, label] of [
  ['0', 'call legs'],
  ['1', 'registrations'],
]) {
  const full = get(intake, `FullPath/registration:${arg}`);
  const floor = get(intake, `FullPathFloor/registration:${arg}`).itemNs;
  b2[label] = { full, floor, ratio: full.itemNs / floor };
  row('B2', `full path, ${label}: ${perSecond(full.itemNs)}, ${fixed(full.counters.records_per_event, 2)} host records per event`,
      `${ns(full.itemNs)} per event`, ratio(full.itemNs / floor), '≤ 4 x floor', full.itemNs / floor <= 4);
}

// B3: scale.
const applied = (n) => get(engine, `StationAccountsApplied/${n}`).cpuNs;
const scaleRatio = applied(100000) / applied(10000);
row('B3', 'station-accounts answer of 1 000 stations applied', ms(applied(1000)), '-', '-', null);
row('B3', 'station-accounts answer of 10 000 stations applied', ms(applied(10000)), '-', '-', null);
row('B3', 'station-accounts answer of 100 000 stations applied', ms(applied(100000)), '-', '< 100 ms',
    applied(100000) < 100e6);
row('B3', 'time ratio 100 000 / 10 000 stations', '-', ratio(scaleRatio), '≤ 12', scaleRatio <= 12);
const between = get(engine, 'PollBetweenRefreshes').cpuNs;
const refresh = get(engine, 'PollWithRefresh');
row('B3', 'one poll, 100 000 stations and 1 000 calls, between icon refreshes (99 polls in 100)', us(between), '-',
    '< 1 ms', between < 1e6);
row('B3', `one poll, 100 000 stations and 1 000 calls, with the icon refresh (1 poll in 100, ${fixed(refresh.counters.records_per_poll, 0)} records)`,
    us(refresh.cpuNs), '-', '< 1 ms', refresh.cpuNs < 1e6);

// B4: end to end, when it ran.
if (endToEnd) {
  row('B4', `end to end, ${endToEnd.published} call-leg events (${endToEnd.runs} runs): CPU per received event, translator ${fixed(endToEnd.translatorUs, 2)} µs, autobahn-js ${fixed(endToEnd.autobahnUs, 2)} µs`,
      `${fixed(endToEnd.translatorUs, 2)} µs`, ratio(endToEnd.ratio), '≤ 1/3 of autobahn-js', endToEnd.ratio <= 1 / 3);
} else {
  row('B4', 'end to end through the simulator\'s router against autobahn-js', 'not measured', '-',
      '≤ 1/3 of autobahn-js', '**not measured**');
}

// B5: memory, median over the runs.
const perStation = median(memoryRuns.map((run) => run.bytes_per_station));
const untrimmed = median(memoryRuns.map((run) => (run.rss_after_untrimmed - run.rss_before) / run.stations));
row('B5', `resident-set growth, 100 000 stations and 10 000 calls (${memoryRuns.length} runs; ${fixed(untrimmed, 0)} B before freed buffers go back to the system)`,
    `${fixed(perStation, 1)} B per station`, '-', '≤ 160 B per station', perStation <= 160);

// B6: the debug log.
const suppressed = get(debugLog, 'DebugLine/switch_on:0');
const formattedOff = suppressed.counters.formatted_per_line;
row('B6', `debug line, switch on: ${perSecond(lineNs)} lines`, `${ns(lineNs)} per line`, '-', '-', null);
row('B6', `debug line, switch off: texts formatted per line ${formattedOff} (on: ${get(debugLog, 'DebugLine/switch_on:1').counters.formatted_per_line})`,
    `${ns(suppressed.itemNs)} per line`, '-', 'nothing formatted', formattedOff === 0);

const recordTick = get(senders, 'StatusRecord/fixed_clock:0').itemNs;
const recordFixed = get(senders, 'StatusRecord/fixed_clock:1').itemNs;
const textRecord = get(senders, 'TextRecord/fixed_clock:0').itemNs;

const callTypeLineNs = get(intake, 'CallTypeLine').itemNs;
const callLegRest = b2['call legs'].full.itemNs - callTypeLineNs;
const reps = get(intake, 'Intake/registration:0').repetitions;

const lines = [];
const out = (text = '') => lines.push(text);
out('# Performance');
out();
out('Written by `make bench` (scripts/bench.sh); do not edit by hand. The targets are those of issue #9.');
out();
out('## Machine and run');
out();
if (machine) {
  out(`- CPU: ${machine.model}, ${machine.cpus} logical CPUs (${machine.cores_per_socket} cores per socket, ${machine.threads_per_core} threads per core)`);
  out(`- Date: ${machine.date}; load average at the start: ${machine.load}`);
  out(`- Kernel: ${machine.kernel}; compiler: ${machine.compiler}`);
}
out(`- Build: build/bench, CMAKE_BUILD_TYPE=RelWithDebInfo (-O2 -g, the build the release preset ships)`);
out(`- Repetitions: ${reps} per benchmark; figures are medians`);
out();
out('## Method');
out();
out('- In-process figures come from Google Benchmark: CPU time of the benchmark thread, median over the repetitions.');
out('  The benchmarks of one executable run with random interleaving, so that a translator figure and its floor');
out('  share the machine\'s load; every ratio is the ratio of two medians from the same run of one executable.');
out('- The floor of B1 and B2 is `boost::json::parse` of the very bytes the translator takes (the positional');
out('  argument list of the topic event), with the default allocator.');
out('- B1 calls `subscribe_callback` in its JSON-text form (parse into a stack buffer, recognise, queue); the queue is');
out('  drained untimed every 1 000 events. B2 adds the polls: a round of 100 calls through ringing, in_call and ended,');
out('  or 100 stations deregistering and registering again, with a poll after each step, on an engine that holds');
out('  1 000 stations. Host records go into a channel and sink that discard them (the host\'s own cost is not the');
out('  translator\'s); the debug switch is off; each run logs into an empty day file of its own.');
out('- B3 applies a station-accounts answer (result dispatch, then the poll that hands it to the registry) and times');
out('  single polls with 100 000 stations and 1 000 established calls.');
out('- B5 is a separate process (engine_memory) that reads its resident set from /proc/self/statm before and after');
out('  100 000 stations (one station-accounts answer) and 10 000 calls (call-leg events, ringing then in_call) are in');
out('  the lists; transient buffers are released and the allocator\'s free memory returned (`malloc_trim`) before');
out(`  each reading. Without that return the growth is ${fixed(untrimmed, 0)} B per station (freed parse buffers the allocator keeps).`);
out('- B6 writes "UpdateRegistrations(updated): Dir no: %d." through the translator\'s debug-log call with an argument');
out('  whose formatter counts its calls; with the switch off the count stays 0, so no text is composed.');
out('- Unit tests carry no timings; these benchmarks are not part of ctest. Google Benchmark\'s warning "Library was');
out('  built as DEBUG" is about Debian\'s build of the benchmark library itself, not about the code measured.');
out();
out('## Results');
out();
out('| id | what | figure | ratio | target | |');
out('|---|---|---|---|---|---|');
for (const line of rows) out(line);
out();
out('Cost of one host record in the senders (status record into a discarding channel): ' +
    `${ns(recordTick)} on the production clock, ${ns(recordFixed)} on a fixed clock; an alarm-monitor record with text: ${ns(textRecord)}.`);
out();
out('## What bounds the targets that are not met');
out();
out(`**B2, call legs (${ratio(b2['call legs'].ratio)} the floor).** Every call-leg event writes "This is a nromal call." (or`);
out('"This is a queue call.") to the debug log whatever the debug switch says, and the log buffers nothing: each line');
out('opens, appends, flushes and closes the day file and looks for the file of seven days ago. One such line costs');
out(`${ns(callTypeLineNs)} (measured beside the full path), against a floor of ${ns(b2['call legs'].floor)} per event. Without that line the full path costs about`);
out(`${ns(callLegRest)} per event, ${ratio(callLegRest / b2['call legs'].floor)} the floor (a difference of two medians, so only a rough figure). Meeting the target would mean buffering the log or`);
out('not writing that line, both changes to what the log promises (no line lost in a crash) and to what it contains.');
out();
out(`**B2, registrations (${ratio(b2.registrations.ratio)} the floor).** Each registration event is followed by a run of`);
out('`UpdateAlarmMonitor`, which walks every station, and the icon-map countdowns count runs, not polls: with');
out(`1 000 stations and 100 registration events per poll, ${fixed(b2.registrations.full.counters.records_per_event, 1)} host records go out per event (the icon`);
out('refresh comes round every poll). The cost per registration event therefore grows with the number of stations;');
out('the parse floor does not.');
out();
out(`**B3, the refresh poll (${us(refresh.cpuNs)}).** Stations loaded from one answer share their icon-map countdown, so`);
const perRecordInPoll = (refresh.cpuNs - between) / refresh.counters.records_per_poll;
out(`one poll in 100 sends a line state for every station: ${fixed(refresh.counters.records_per_poll, 0)} records. Beyond the two walks over the stations`);
out(`(${us(between)}, the poll between refreshes) that is ${ns(perRecordInPoll)} per record; the senders alone measure ${ns(recordTick)} per record`);
out(`on the production clock and ${ns(recordFixed)} with the time already known. The time of a record is now taken`);
out('from the tick clock and converted to the host\'s form once per second (it was converted per record: about');
out('18 to 22 ms for this poll before); the bound left is the record itself (three calls into the host channel and its');
out('fields). Under 1 ms needs fewer than 10 ns per record including the walk, or a refresh spread over several');
out('polls, which changes when the host sees each station\'s line state.');
out();
out('## B4 end to end');
out();
if (endToEnd) {
  out(`${endToEnd.runs} runs, each: ${endToEnd.published} callee call-leg events (ringing, then ended, for one call after another)`);
  out('published by an autobahn-js session on the simulator\'s router (fox-wamp, TLS 1.3, JSON), at most 1 000');
  out(`unacknowledged (median ${endToEnd.publishSeconds} s for all). Received by the translator inside talkgate-host (--json to`);
  out('/dev/null, 100 ms poll interval, debug switch off) and by an autobahn-js subscriber. CPU seconds (user + system,');
  out('all threads) from /proc/<pid>/stat, from the moment both were subscribed until each had received every event (the');
  out('translator: until its polls had handled them, counted by its "This is a nromal call." lines). Medians of the runs;');
  out('the ratio is the median of the ratios of each run.');
  out();
  out('| run | translator: events, CPU s, per event | autobahn-js: events, CPU s, per event | ratio | simulator CPU s |');
  out('|---|---|---|---|---|');
  endToEndRuns.forEach((run, index) => {
    const cpu = (name) => run.processes.find((p) => p.name === name).cpu_seconds;
    out(`| ${index + 1} | ${run.received.translator}, ${fixed(cpu('translator'), 2)}, ${fixed(run.translatorUs, 2)} µs | ${run.received.autobahn}, ${fixed(cpu('autobahn'), 2)}, ${fixed(run.autobahnUs, 2)} µs | ${ratio(run.translatorUs / run.autobahnUs)} | ${fixed(run.routerSeconds, 2)} |`);
  });
  out();
  const translatorUs = endToEnd.translatorUs;
  const inProcessUs = b2['call legs'].full.itemNs / 1e3;
  out('What bounds the translator\'s figure (medians): the in-process full path of a call-leg event (B2: parse, intake, poll,');
  out(`call tracker, senders and the unbuffered line "This is a nromal call.") accounts for ${fixed(inProcessUs, 1)} µs of its ${fixed(translatorUs, 1)} µs,`);
  out(`the line alone for ${fixed(callTypeLineNs / 1e3, 1)} µs. The other ${fixed(translatorUs - inProcessUs, 1)} µs are, by elimination, the WAMP session (TLS record, WebSocket frame, the`);
  out('parse of the whole EVENT message, the hand-over to the queue) and the host console\'s own decoding and JSON');
  out(`printing of the ${fixed(b2['call legs'].full.counters.records_per_event, 1)} host records per event (printed to /dev/null, but composed), which is the host`);
  out('stand-in\'s cost inside the measured process. The autobahn-js subscriber parses the message and calls a');
  out('counter: it sends nothing on and writes nothing.');
} else {
  out('Not measured in this run: scripts/bench-end-to-end.sh did not complete (its reason is in the output of');
  out('`make bench`). It needs the simulator\'s npm packages and either root or unprivileged user namespaces.');
}
out();
fs.writeFileSync(outputFile, lines.join('\n'));
