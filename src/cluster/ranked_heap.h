// Max-heaps of candidate blocks ranked by (value descending, scan position ascending), the order
// in which a best-value scan that accepts only strictly better values picks its winner.
//
// Entries are never updated in place: a block whose value changes gets a new entry, and entries
// whose value is no longer the block's are dropped when they reach the top. An older entry that
// holds the block's value again ranks as its newest one does, so it may stay.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "netlist/netlist.h"

namespace ploxen {

template <class Value> struct RankedEntry {
  Value value;
  int block;
  long long position; // where the literal scan would meet the block
};

template <class Value> bool ranks_above(const RankedEntry<Value>& a, const RankedEntry<Value>& b) {
  if (a.value != b.value)
    return a.value > b.value;
  return a.position < b.position;
}

template <class Value> class RankedHeap {
public:
  void push(const RankedEntry<Value>& entry) {
    entries_.push_back(entry);
    std::push_heap(entries_.begin(), entries_.end(), ranks_below);
  }
  // Adds without ordering; call heapify() before the next top().
  void append(const RankedEntry<Value>& entry) { entries_.push_back(entry); }
  void heapify() { std::make_heap(entries_.begin(), entries_.end(), ranks_below); }
  void clear() { entries_.clear(); }
  const std::vector<RankedEntry<Value>>& entries() const { return entries_; }

  // The best entry that `valid` accepts, dropping the rejected ones above it; null if none.
  template <class Valid> const RankedEntry<Value>* top_valid(Valid&& valid) {
    while (!entries_.empty() && !valid(entries_.front())) {
      std::pop_heap(entries_.begin(), entries_.end(), ranks_below);
      entries_.pop_back();
    }
    return entries_.empty() ? nullptr : &entries_.front();
  }

private:
  static bool ranks_below(const RankedEntry<Value>& a, const RankedEntry<Value>& b) {
    return ranks_above(b, a);
  }
  std::vector<RankedEntry<Value>> entries_;
};

// Keeps the better of two candidate entries (either may be null).
template <class Value>
const RankedEntry<Value>* better_entry(const RankedEntry<Value>* a, const RankedEntry<Value>* b) {
  if (a == nullptr)
    return b;
  if (b == nullptr)
    return a;
  return ranks_above(*b, *a) ? b : a;
}

// Ranked heaps split into buckets (a property the query bounds from above, such as the inputs a
// block needs). A query that must leave out the blocks on clocks that do not fit needs the
// entries split by clock net as well; that split is made only when such a query meets a clock
// that does not fit, and kept up from then on until the next clear.
template <class Value> class ClassedHeaps {
public:
  // `clock_of_block`: the clock net of every block, OPEN for none.
  void init(int num_buckets, int num_nets, std::span<const int> clock_of_block) {
    buckets_ = num_buckets;
    clock_of_block_ = clock_of_block;
    all_.assign(num_buckets, {});
    classed_.assign(num_buckets, {}); // slot 0: blocks without a clock
    slot_of_net_.assign(num_nets, -1);
    nets_with_slot_.clear();
    classes_built_ = false;
  }

  void clear() {
    for (auto& heap : all_)
      heap.clear();
    if (classes_built_) {
      for (size_t i = 0; i < (nets_with_slot_.size() + 1) * buckets_; ++i)
        classed_[i].clear();
    }
    for (int net : nets_with_slot_)
      slot_of_net_[net] = -1;
    nets_with_slot_.clear();
    classes_built_ = false;
  }

  // `clock_net` is the block's (its caller has it at hand: a look-up here would often miss the
  // cache). With `ordered` false the heaps must be heapified (heapify_all) before the next query.
  void add(int bucket, const RankedEntry<Value>& entry, int clock_net, bool ordered = true) {
    int slot = slot_for(clock_net);
    if (ordered) {
      all_[bucket].push(entry);
      if (classes_built_)
        classed_[slot * buckets_ + bucket].push(entry);
    } else {
      all_[bucket].append(entry);
      if (classes_built_)
        classed_[slot * buckets_ + bucket].append(entry);
    }
  }

  void heapify_all() {
    for (auto& heap : all_)
      heap.heapify();
    if (classes_built_) {
      for (size_t i = 0; i < (nets_with_slot_.size() + 1) * buckets_; ++i)
        classed_[i].heapify();
    }
  }

  // Best valid entry of buckets 0 .. last_bucket, over every clock.
  template <class Valid> const RankedEntry<Value>* best_of_all(int last_bucket, Valid&& valid) {
    const RankedEntry<Value>* best = nullptr;
    for (int bucket = 0; bucket <= last_bucket && bucket < buckets_; ++bucket) {
      best = better_entry(best, all_[bucket].top_valid(valid));
    }
    return best;
  }

  // Whether `fits` holds for the clock net of every block ranked here.
  template <class Fits> bool every_clock(Fits&& fits) const {
    for (int net : nets_with_slot_) {
      if (!fits(net))
        return false;
    }
    return true;
  }

  // Best valid entry of buckets 0 .. last_bucket among the blocks without a clock, or on the
  // clock net `clock_net` (OPEN: without a clock).
  template <class Valid>
  const RankedEntry<Value>* best_on_clock(int last_bucket, int clock_net, Valid&& valid) {
    build_classes();
    const int slot = clock_net == OPEN ? 0 : slot_of_net_[clock_net];
    return slot < 0 ? nullptr : best_of_slot(last_bucket, slot, valid);
  }

private:
  int slot_for(int clock_net) {
    if (clock_net == OPEN)
      return 0;
    int& slot = slot_of_net_[clock_net];
    if (slot < 0) {
      nets_with_slot_.push_back(clock_net);
      slot = static_cast<int>(nets_with_slot_.size());
      if (classes_built_ && classed_.size() < (nets_with_slot_.size() + 1) * buckets_)
        classed_.resize((nets_with_slot_.size() + 1) * buckets_);
    }
    return slot;
  }

  void build_classes() {
    if (classes_built_)
      return;
    classes_built_ = true;
    if (classed_.size() < (nets_with_slot_.size() + 1) * buckets_)
      classed_.resize((nets_with_slot_.size() + 1) * buckets_);
    for (int bucket = 0; bucket < buckets_; ++bucket) {
      for (const RankedEntry<Value>& entry : all_[bucket].entries()) {
        int slot = slot_for(clock_of_block_[entry.block]);
        classed_[slot * buckets_ + bucket].append(entry);
      }
    }
    for (size_t i = 0; i < (nets_with_slot_.size() + 1) * buckets_; ++i)
      classed_[i].heapify();
  }

  template <class Valid>
  const RankedEntry<Value>* best_of_slot(int last_bucket, int slot, Valid&& valid) {
    const RankedEntry<Value>* best = nullptr;
    for (int bucket = 0; bucket <= last_bucket && bucket < buckets_; ++bucket) {
      best = better_entry(best, classed_[slot * buckets_ + bucket].top_valid(valid));
    }
    return best;
  }

  int buckets_ = 0;
  std::span<const int> clock_of_block_;
  std::vector<RankedHeap<Value>> all_;
  std::vector<RankedHeap<Value>> classed_; // slot * buckets_ + bucket
  std::vector<int> slot_of_net_;
  std::vector<int> nets_with_slot_; // slot i + 1 holds the blocks on nets_with_slot_[i]
  bool classes_built_ = false;
};

} // namespace ploxen
