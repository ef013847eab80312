// CallList: the calls in progress in insertion order, with an index by the pair
// (caller, called) that identifies a call, so that finding one costs O(1). A count of
// the calls each station takes part in lets the search for a station's first call
// skip the walk for the many stations that are in none.
//
// Not thread-safe: the owner guards it with the call-list lock.
#pragma once

#include <cstdint>
#include <iterator>
#include <list>
#include <unordered_map>

namespace talkgate {

struct CallEntry {
  std::int32_t caller = 0;     // station number of the calling station
  std::int32_t called = 0;     // station number of the leg's own station
  std::int32_t state = 0;      // call-state code
  std::int32_t call_id = 0;    // the platform's call identifier, -1 when none came
  std::int32_t countdown = 0;  // polls until the state is announced; fires once
};

class CallList {
 public:
  using iterator = std::list<CallEntry>::iterator;
  using const_iterator = std::list<CallEntry>::const_iterator;

  CallEntry* find(std::int32_t caller, std::int32_t called) {
    const auto it = index_.find(key(caller, called));
    return it == index_.end() ? nullptr : &*it->second;
  }
  // The first call in list order in which `station` takes part, either side.
  CallEntry* first_involving(std::int32_t station) {
    if (!involvement_.contains(station)) return nullptr;
    for (auto& call : entries_)
      if (call.caller == station || call.called == station) return &call;
    return nullptr;
  }
  // The caller has made sure that the pair is not in the list yet.
  CallEntry& append(const CallEntry& entry) {
    entries_.push_back(entry);
    const auto last = std::prev(entries_.end());
    index_.emplace(key(entry.caller, entry.called), last);
    ++involvement_[entry.caller];
    ++involvement_[entry.called];
    return *last;
  }
  // `entry` must be an entry of this list; it is gone afterwards.
  void erase(const CallEntry& entry) {
    const auto it = index_.find(key(entry.caller, entry.called));
    if (it == index_.end()) return;
    forget(entry.caller);
    forget(entry.called);
    entries_.erase(it->second);
    index_.erase(it);
  }
  void clear() {
    involvement_.clear();
    index_.clear();
    entries_.clear();
  }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  iterator begin() { return entries_.begin(); }
  iterator end() { return entries_.end(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }

 private:
  static std::uint64_t key(std::int32_t caller, std::int32_t called) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(caller)) << 32) | static_cast<std::uint32_t>(called);
  }
  void forget(std::int32_t station) {
    const auto it = involvement_.find(station);
    if (--it->second == 0) involvement_.erase(it);
  }

  std::list<CallEntry> entries_;
  std::unordered_map<std::uint64_t, iterator> index_;
  std::unordered_map<std::int32_t, std::uint32_t> involvement_;  // station -> calls it takes part in
};

}  // namespace talkgate
