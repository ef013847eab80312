// CallList: the calls in progress in insertion order, with an index by the pair
// (caller, called) that identifies a call, so that finding one costs O(1).
//
// Not thread-safe: the owner guards it with the call-list lock.
#pragma once

#include <cstdint>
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
    auto it = index_.find(key(caller, called));
    return it == index_.end() ? nullptr : &*it->second;
  }
  // The first call in list order in which `station` takes part, either side.
  CallEntry* first_involving(std::int32_t station) {
    for (auto& call : entries_)
      if (call.caller == station || call.called == station) return &call;
    return nullptr;
  }
  // The caller has made sure that the pair is not in the list yet.
  CallEntry& append(const CallEntry& entry) {
    entries_.push_back(entry);
    auto last = std::prev(entries_.end());
    index_.emplace(key(entry.caller, entry.called), last);
    return *last;
  }
  void erase(const CallEntry& entry) {
    auto it = index_.find(key(entry.caller, entry.called));
    if (it == index_.end()) return;
    entries_.erase(it->second);
    index_.erase(it);
  }
  void clear() {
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
  std::list<CallEntry> entries_;
  std::unordered_map<std::uint64_t, iterator> index_;
};

}  // namespace talkgate
