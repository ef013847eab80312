// StationList: the station registry's entries in insertion order, with an index by
// station number so that finding a station costs O(1) however many there are.
//
// Entries are only ever removed all at once, so they sit in one contiguous array: the
// walks that every poll makes over all stations stay cheap at 100,000 stations. A
// pointer from find or append stays valid until the next append or clear.
//
// Not thread-safe: the owner guards it with the station-list lock.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace talkgate {

struct StationEntry {
  std::int32_t station = 0;
  bool reachable = false;
  std::int32_t alarm_countdown = 0;     // polls until the alarm-monitor line event; fires once
  std::int32_t icon_countdown = 0;      // polls until the icon-map line state; reloads with 100
  std::int32_t analytic_countdown = 0;  // polls until the analytics icon goes off
};

class StationList {
 public:
  using iterator = std::vector<StationEntry>::iterator;
  using const_iterator = std::vector<StationEntry>::const_iterator;

  StationEntry* find(std::int32_t station) {
    const auto it = index_.find(station);
    return it == index_.end() ? nullptr : &entries_[it->second];
  }
  // The caller has made sure that the station is not in the list yet.
  StationEntry& append(const StationEntry& entry) {
    index_.emplace(entry.station, static_cast<std::uint32_t>(entries_.size()));
    return entries_.emplace_back(entry);
  }
  // Room for `count` stations in all, so that a long station list goes in without regrowing.
  void reserve(std::size_t count) {
    entries_.reserve(count);
    index_.reserve(count);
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
  std::vector<StationEntry> entries_;
  std::unordered_map<std::int32_t, std::uint32_t> index_;  // station number -> position in entries_
};

}  // namespace talkgate
