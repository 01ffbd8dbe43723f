// Each connection's kind under the current clustering (delay_model.h), which decides its net
// delay. Between two analyses only a few blocks change cluster, so the kinds are kept in the
// shared values from one analysis to the next and only the connections of blocks whose cluster
// changed are looked at again; the passes then read the kinds in the order they walk their
// edges. Private to this folder.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "timing/pass_form.h"

namespace ploxen {

class ConnectionKinds {
public:
  // Sets the kinds' fixed bits; every connection is then looked at by the first refresh.
  explicit ConnectionKinds(const PassSubject& subject);

  // Brings the kinds to `cluster_of_block`. Once `listing` (there is an analysis to update),
  // the connections that change kind are listed in the values for the update.
  void refresh(std::span<const int> cluster_of_block, bool listing);

private:
  void refresh_all(std::span<const int> cluster_of_block);
  void refresh_connections_of_changed_blocks(std::span<const int> cluster_of_block);
  void list_flips_at(int block, std::span<const int> cluster_of_block,
                     std::vector<uint64_t>& flips) const;
  void list_flips_into_new_cluster(int block, std::vector<uint64_t>& flips) const;
  bool is_new_cluster(int cluster) const;
  void note_cluster(int cluster);
  void set_forward_local(int edge, int local);
  void set_backward_local(int edge, int local);

  PassSubject subject_;
  bool listing_ = false;
  // Per cluster number below the count of blocks, whether a block was in it at the previous
  // analysis.
  std::vector<uint8_t> cluster_seen_before_;
  // The blocks whose cluster changed since the previous analysis (~block for one that joined a
  // new cluster from none), and per share of them the
  // connections whose flag is to change: edge << kFlipShift, kFlipBackward for a backward edge,
  // and the new flag.
  std::vector<int> changed_blocks_;
  std::vector<std::vector<uint64_t>> flips_of_share_;
};

} // namespace ploxen
