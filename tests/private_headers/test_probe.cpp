// Compiled as a test outside tests/cluster, which may use the clustering's public headers but
// not the gains behind them: the build must refuse this include.
#include "cluster/gains.h"
