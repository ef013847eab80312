'use strict'
// What the platform received and sent, kept for the control interface: the
// procedure calls with their exact arguments and outcome, and the
// publications. Bounded, oldest dropped first.

const KEPT = 1000

class ActivityRecord {
  constructor () {
    this._calls = []
    this._publications = []
    this._sequence = 0
    this._waiters = new Set()
  }

  addCall ({ procedure, args, kwargs, outcome }) {
    const entry = { seq: ++this._sequence, at: new Date().toISOString(), procedure, args, kwargs, ...outcome }
    push(this._calls, entry)
    for (const waiter of [...this._waiters]) waiter(entry)
    return entry
  }

  addPublication ({ topic, args, kwargs, delivered }) {
    const entry = { seq: ++this._sequence, at: new Date().toISOString(), topic, args, kwargs, delivered }
    push(this._publications, entry)
    return entry
  }

  calls ({ procedure, since = 0 } = {}) {
    return this._calls.filter((entry) => entry.seq > since && (!procedure || entry.procedure === procedure))
  }

  publications ({ topic, since = 0 } = {}) {
    return this._publications.filter((entry) => entry.seq > since && (!topic || entry.topic === topic))
  }

  clear () {
    this._calls.length = 0
    this._publications.length = 0
  }

  // Resolves with the first procedure call after this moment that matches;
  // rejects after timeoutMs.
  nextCall ({ procedure, timeoutMs }) {
    return new Promise((resolve, reject) => {
      const waiter = (entry) => {
        if (procedure && entry.procedure !== procedure) return
        this._waiters.delete(waiter)
        clearTimeout(timer)
        resolve(entry)
      }
      const timer = setTimeout(() => {
        this._waiters.delete(waiter)
        reject(new Error(`no call of ${procedure || 'any procedure'} within ${timeoutMs} ms`))
      }, timeoutMs)
      this._waiters.add(waiter)
    })
  }
}

function push (list, entry) {
  list.push(entry)
  if (list.length > KEPT) list.shift()
}

module.exports = { ActivityRecord }
