// An allocator for arrays of many megabytes that are reached at random, such as the name index
// of a netlist with a million names. Where the system backs memory with 2 MB pages on request
// (Linux with transparent huge pages in "madvise" mode, as on most distributions), such an array
// is asked for them: a random probe then costs one cache miss rather than a miss and a walk of
// the page tables, and filling it takes a five-hundredth of the page faults. Arrays under 2 MB,
// and every array elsewhere, come from the ordinary heap.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace ploxen {

template <class T> struct HugePageAllocator {
  using value_type = T;
  static constexpr size_t kHugePage = size_t{2} << 20;

  HugePageAllocator() = default;
  template <class U> HugePageAllocator(const HugePageAllocator<U>&) {} // NOLINT: rebinding

  T* allocate(size_t count) {
    const size_t bytes = count * sizeof(T);
    if (!on_huge_pages(bytes))
      return static_cast<T*>(::operator new(bytes));
    // Whole, aligned huge pages: the advice covers exactly the memory the array owns.
    const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* memory = std::aligned_alloc(kHugePage, rounded);
    if (memory == nullptr)
      throw std::bad_alloc();
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    madvise(memory, rounded, MADV_HUGEPAGE); // only advice: without huge pages all still works
#endif
    return static_cast<T*>(memory);
  }
  void deallocate(T* memory, size_t count) {
    if (on_huge_pages(count * sizeof(T)))
      std::free(memory);
    else
      ::operator delete(memory);
  }
  friend bool operator==(const HugePageAllocator&, const HugePageAllocator&) {
    return true;
  }

private:
  static bool on_huge_pages(size_t bytes) {
#if defined(__linux__)
    return bytes >= kHugePage;
#else
    return false;
#endif
  }
};

} // namespace ploxen
