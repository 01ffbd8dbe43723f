// Huge pages for arrays of many megabytes that are filled once and then reached at random, such
// as the name index of a netlist with a million names or the timing records. Where the system
// backs memory with 2 MB pages on request (Linux with transparent huge pages in "madvise" mode, as
// on most distributions), such an array is asked for them: a random probe then costs one cache
// miss rather than a miss and a walk of the page tables, and filling it takes a five-hundredth of
// the page faults. It is only advice: without huge pages everything works as before.
#pragma once

#include <cstddef>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace ploxen {

// Asks for huge pages under the whole 2 MB pages inside [data, data + bytes). The advice holds
// only for pages not yet touched, so it comes before the array is filled; nothing on an array
// smaller than a page.
inline void advise_huge_pages([[maybe_unused]] const void* data, [[maybe_unused]] size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr size_t kHugePage = size_t{2} << 20;
  const size_t start = reinterpret_cast<size_t>(data);
  const size_t first = (start + kHugePage - 1) / kHugePage * kHugePage;
  const size_t end = (start + bytes) / kHugePage * kHugePage;
  if (end > first)
    madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#endif
}

// Room for `size` entries of an empty array that is filled right after, on huge pages where it
// is large enough. (The array keeps the ordinary heap's placement: an array of its own aligned
// huge pages would start on a 2 MB boundary, and two such arrays read at the same index would
// then meet in the same cache sets.)
template <class T> void reserve_on_huge_pages(std::vector<T>& array, size_t size) {
  array.reserve(size);
  advise_huge_pages(array.data(), array.capacity() * sizeof(T));
}

} // namespace ploxen
