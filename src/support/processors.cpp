#include "support/processors.h"

#include <algorithm>
#include <cerrno>
#include <sched.h>
#include <thread>

namespace ploxen {

int available_processors() {
  // The mask may be wider than a cpu_set_t on machines with very many processors.
  for (int width = CPU_SETSIZE; width <= (1 << 20); width *= 2) {
    cpu_set_t* set = CPU_ALLOC(width);
    if (set == nullptr)
      break;
    const size_t bytes = CPU_ALLOC_SIZE(width);
    const bool read = sched_getaffinity(0, bytes, set) == 0;
    const int count = read ? CPU_COUNT_S(bytes, set) : 0;
    const bool too_narrow = !read && errno == EINVAL;
    CPU_FREE(set);
    if (read)
      return std::max(count, 1);
    if (!too_narrow)
      break;
  }
  return std::max(static_cast<int>(std::thread::hardware_concurrency()), 1);
}

} // namespace ploxen
