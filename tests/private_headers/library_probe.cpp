// Compiled as a source of the clustering library, which may call the timing analysis but not its
// engine: the build must refuse this include.
#include "timing/timing_engine.h"
