#include "support/ordered_chunks.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <vector>

#include "support/thread_team.h"

namespace ploxen {

namespace {

// Chunks are formatted into a ring of slots; a helper takes the next chunk only once its slot
// has been emptied by the caller, which takes the chunks in order, and formats a chunk itself
// when no helper has taken it by then (the pool had none to lend, or all are busy).
class ChunkRing {
public:
  ChunkRing(size_t num_chunks, size_t num_slots) : num_chunks_(num_chunks), slots_(num_slots) {}

  // The next chunk to format, or num_chunks when there is none (or the caller has stopped);
  // waits until the chunk's slot is free.
  size_t claim() {
    std::unique_lock lock(mutex_);
    changed_.wait(
        lock, [&] { return stopped_ || next_ >= num_chunks_ || next_ < taken_ + slots_.size(); });
    if (stopped_ || next_ >= num_chunks_)
      return num_chunks_;
    return next_++;
  }
  // Whether the caller, about to take `chunk`, is to format it itself.
  bool claim_for_caller(size_t chunk) {
    std::lock_guard lock(mutex_);
    if (stopped_ || next_ != chunk)
      return false;
    ++next_;
    return true;
  }
  std::string& text_of(size_t chunk) { return slots_[chunk % slots_.size()].text; }
  void formatted(size_t chunk) {
    {
      std::lock_guard lock(mutex_);
      slots_[chunk % slots_.size()].ready = true;
    }
    changed_.notify_all();
  }
  // A helper's failure (memory) in formatting `chunk` stops the claims; the chunks claimed
  // before it are still formatted, and the caller rethrows the failure when it comes to the
  // chunk, as a serial formatting would have met it there.
  void failed(size_t chunk, std::exception_ptr failure) {
    {
      std::lock_guard lock(mutex_);
      if (!failure_ || chunk < failed_chunk_) {
        failure_ = failure;
        failed_chunk_ = chunk;
      }
      stopped_ = true;
    }
    changed_.notify_all();
  }
  // Waits for the chunk, which must be the next one to take.
  std::string& wait_for(size_t chunk) {
    std::unique_lock lock(mutex_);
    Slot& slot = slots_[chunk % slots_.size()];
    changed_.wait(lock, [&] { return slot.ready || (failure_ && failed_chunk_ <= chunk); });
    if (!slot.ready)
      std::rethrow_exception(failure_);
    return slot.text;
  }
  void taken(size_t chunk) {
    {
      std::lock_guard lock(mutex_);
      Slot& slot = slots_[chunk % slots_.size()];
      slot.ready = false;
      slot.text.clear();
      ++taken_;
    }
    changed_.notify_all();
  }
  void stop() {
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    changed_.notify_all();
  }

private:
  struct Slot {
    std::string text;
    bool ready = false;
  };
  const size_t num_chunks_;
  std::vector<Slot> slots_;
  std::mutex mutex_;
  std::condition_variable changed_;
  size_t next_ = 0;  // chunks claimed so far
  size_t taken_ = 0; // chunks taken by the caller so far
  bool stopped_ = false;
  std::exception_ptr failure_;
  size_t failed_chunk_ = 0;
};

} // namespace

void format_rows_in_order(size_t count, size_t rows_per_chunk, ThreadPool* pool, int helpers,
                          const FormatRows& format, const TakeText& take) {
  const size_t num_chunks = (count + rows_per_chunk - 1) / rows_per_chunk;
  auto rows_of = [&](size_t chunk, std::string& text) {
    const size_t begin = chunk * rows_per_chunk;
    format(begin, std::min(count, begin + rows_per_chunk), text);
  };
  if (pool == nullptr || helpers <= 0 || num_chunks <= 1) {
    std::string text;
    for (size_t chunk = 0; chunk < num_chunks; ++chunk) {
      text.clear();
      rows_of(chunk, text);
      take(text);
    }
    return;
  }
  ChunkRing ring(num_chunks, 2 * static_cast<size_t>(helpers));
  auto help = [&] {
    for (size_t chunk = ring.claim(); chunk < num_chunks; chunk = ring.claim()) {
      try {
        rows_of(chunk, ring.text_of(chunk));
      } catch (...) {
        ring.failed(chunk, std::current_exception());
        return;
      }
      ring.formatted(chunk);
    }
  };
  // The caller's part ends the claims however it ends, so that no helper waits for a slot the
  // caller will never empty.
  auto take_in_order = [&] {
    try {
      for (size_t chunk = 0; chunk < num_chunks; ++chunk) {
        if (ring.claim_for_caller(chunk)) {
          rows_of(chunk, ring.text_of(chunk));
          ring.formatted(chunk);
        }
        take(ring.wait_for(chunk));
        ring.taken(chunk);
      }
    } catch (...) {
      ring.stop();
      throw;
    }
  };
  // Helpers that come after the caller has taken every chunk find none to claim.
  ThreadTeam team(*pool, helpers + 1);
  auto job = [&](int member) {
    if (member == 0) {
      take_in_order();
    } else {
      help();
    }
  };
  team.run_with_any(job);
}

} // namespace ploxen
