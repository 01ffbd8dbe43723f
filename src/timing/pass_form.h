// The ways of running an analysis's two passes, behind one interface: the sweep in step order,
// the sweep level by level on a team of threads, and the update of the previous analysis. Each
// form owns what it alone needs and works on the shared graph and values; each block's values
// are folded by the folds of delay_model.h, so every form gives the same values bit for bit.
// Also what the forms share of gathering a pass's results. Private to this folder.
#pragma once

#include <cstdint>

#include "timing/delay_model.h"
#include "timing/sweep_team.h"
#include "timing/timing_graph.h"
#include "timing/timing_values.h"

namespace ploxen {

using timing_arithmetic::NetDelays;

// What every form works on.
struct PassSubject {
  const TimingGraph& graph;
  TimingValues& values;
  SweepTeam& team;
};

// Whether the whole sweeps of each pass run level by level: decided by the level form the first
// time a sweep could use it, read by the update, whose budget follows how fast a sweep is.
enum class LevelUse : uint8_t { undecided, used, unused };
struct LevelUses {
  LevelUse forward = LevelUse::undecided;
  LevelUse backward = LevelUse::undecided;
};

class PassForm {
public:
  virtual ~PassForm() = default;
  // The arrival times, path counts from the sources and pin arrivals under the current
  // connection kinds. False when the form gives way; what it did is then overwritten by the
  // next form.
  virtual bool forward(const NetDelays& delay, ForwardResult& result) = 0;
  // The required times, path counts to the sinks and slacks, given the critical delay; the
  // largest path count into `max_paths`. False as for forward().
  virtual bool backward(const NetDelays& delay, float critical_delay, int& max_paths) = 0;
};

// Shared by the forms (pass_results.cpp).
// The slacks of timing inputs [first, end) of a block with that required time, from the pin
// arrivals; returns the smallest (a slack that is not a number is passed over).
float take_slacks(TimingValues& values, const TimingGraph& graph, int first, int end,
                  float required_time);
// The slacks of the blocks no backward step could take, once every required time is final.
void take_unsettled_slacks(const PassSubject& subject);
// The critical delay and block, the delay sum and the largest path count over the edge chunks.
ForwardResult gather_forward_result(const PassSubject& subject, const NetDelays& delay);
// The smallest slack and its count, and the largest slack, over the slack chunks.
SlackResult gather_slacks(const PassSubject& subject);

} // namespace ploxen
