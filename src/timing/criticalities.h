// The criticalities of the latest analysis, read from its slacks, arrival times and path counts:
// per connection when the clustering asks pin by pin, per block and in order of decreasing
// criticality when seed selection asks (criticalities.cpp, critical_order.cpp). The blocks'
// values, and their order, are worked out when something first asks for them: with most seed
// rules nothing does, and the attraction reads connections, not blocks. Private to this folder.
#pragma once

#include <span>
#include <utility>
#include <vector>

#include "timing/pass_form.h"

namespace ploxen {

// What an analysis leaves for the criticalities.
struct CriticalityBasis {
  bool ready = false;          // no analysis yet
  float largest_slack = 0.0f;  // E
  double total_paths = 0.0;    // F + R
  float critical_delay = 0.0f; // T
};

class Criticalities {
public:
  explicit Criticalities(const PassSubject& subject);

  // A new analysis: everything worked out for the previous one is forgotten.
  void start(const CriticalityBasis& basis);

  // A pin that is no timing input, and any pin before the first analysis, has -1.
  float forward_criticality(int net, int pin) const;
  float backward_criticality(int net, int pin) const;
  // Those of the latest analysis, whatever the clustering did since.
  float of_block(int block) const {
    return stale_ ? block_criticality(block) : criticality_[block];
  }
  // Successive calls between two analyses hand out successive blocks of the order.
  int most_critical_unclustered_block(std::span<const int> cluster_of_block);
  std::span<const int> blocks_by_criticality(); // decreasing; sorted on demand

private:
  struct ScalingTerms {
    float paths;    // path-count term
    float distance; // arrival-time term
  };
  // Seed selection usually reads only the first few places of the order; see critical_order.cpp.
  struct CriticalOrder {
    std::vector<int> index;                     // the blocks by decreasing criticality
    size_t known = 0;                           // places of `index` settled so far
    bool sorted = true;                         // all of `index` is settled
    std::vector<std::pair<float, int>> largest; // workspace: the largest values, with blocks
    std::vector<std::pair<float, int>> heap;    // workspace of the sort
  };

  void compute_block_criticalities();
  float block_criticality(int block) const;
  ScalingTerms scaling_at(int position) const;
  double share_of_largest_slack(float slack) const;
  float criticality_through(int input, int position) const;
  bool settle_critical_order(size_t place);
  void sort_whole_order();
  size_t settle_places_by_value(size_t wanted);

  PassSubject subject_;
  CriticalityBasis basis_;
  std::vector<float> criticality_; // by block
  bool stale_ = false;             // `criticality_` is not yet that of the latest analysis
  CriticalOrder order_;
  int next_seed_place_ = 0;
};

} // namespace ploxen
