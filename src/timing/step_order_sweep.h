// The whole sweep of each pass in its queue's order, on the calling thread: arrival times from
// the sources forward, required times from the sinks backward, each a walk over the edge list
// recorded in its queue's order. Private to this folder.
#pragma once

#include "timing/pass_form.h"

namespace ploxen {

class StepOrderSweep final : public PassForm {
public:
  explicit StepOrderSweep(const PassSubject& subject) : subject_(subject) {}

  bool forward(const NetDelays& delay, ForwardResult& result) override;
  bool backward(const NetDelays& delay, float critical_delay, int& max_paths) override;

private:
  PassSubject subject_;
};

} // namespace ploxen
