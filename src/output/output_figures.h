// The figures printed after the clustered netlist, as the writer returns them to the driver.
#pragma once

#include <cstdint>

namespace ploxen {

// The figures printed, as they were printed (the reals with the precision they were printed
// from), for the run report.
struct OutputStatistics {
  double outputs_used_outside_cluster = 0.0; // per cluster
  double fraction_outputs_made_local = 0.0;
  double used_inputs_per_ble = 0.0;
  double local_input_fraction = 0.0; // of the used LUT inputs
  int nets = 0;
  int64_t pins = 0;
  float total_activity = 0.0f;
  float average_activity = 0.0f;
  float stddev_activity = 0.0f;
  int intercluster_nets = 0;
  int64_t intercluster_pins = 0;
  float intercluster_average_activity = 0.0f;
  float intercluster_stddev_activity = 0.0f;
  int intracluster_nets = 0;
  int64_t intracluster_pins = 0;
  float intracluster_average_activity = 0.0f;
  float intracluster_stddev_activity = 0.0f;
  float power = 0.0f;
};

} // namespace ploxen
