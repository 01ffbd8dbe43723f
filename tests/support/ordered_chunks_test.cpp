#include "support/ordered_chunks.h"

#include "support/thread_pool.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace ploxen {
namespace {

// Rows of different lengths, so that a chunk out of place or cut short shows.
void format_rows(size_t begin, size_t end, std::string& text) {
  for (size_t row = begin; row < end; ++row)
    text += std::to_string(row) + std::string(row % 5, '.') + "\n";
}

std::string all_rows(size_t count) {
  std::string text;
  format_rows(0, count, text);
  return text;
}

// Every split of the rows into chunks, on the calling thread or on helpers, gives the rows in
// order, each chunk handed over whole; so does a pool with fewer threads to lend than asked for
// (a budget of 2 lends one, of 1 none).
TEST(OrderedChunks, TextIsTheRowsInOrderHoweverSplit) {
  struct Case {
    size_t count, rows_per_chunk;
    int threads;
    int budget;
  };
  const Case cases[] = {{0, 4, 3, 4},       {1, 4, 3, 4},    {4, 4, 3, 4},    {5, 4, 3, 4},
                        {1000, 7, 0, 4},    {1000, 7, 1, 2}, {1000, 7, 4, 5}, {1000, 1, 8, 9},
                        {1000, 2000, 4, 5}, {1000, 7, 4, 2}, {1000, 7, 4, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + " rows by " + std::to_string(c.rows_per_chunk) + " on " +
                 std::to_string(c.threads) + " of " + std::to_string(c.budget));
    ThreadPool pool(c.budget);
    std::string text;
    size_t chunks = 0;
    format_rows_in_order(
        c.count, c.rows_per_chunk, &pool, c.threads, format_rows, [&](std::string_view chunk) {
          std::string expected;
          format_rows(chunks * c.rows_per_chunk, std::min(c.count, (chunks + 1) * c.rows_per_chunk),
                      expected);
          EXPECT_EQ(chunk, expected) << "chunk " << chunks;
          text += chunk;
          ++chunks;
        });
    EXPECT_EQ(text, all_rows(c.count));
    EXPECT_EQ(chunks, (c.count + c.rows_per_chunk - 1) / c.rows_per_chunk);
  }
}

// A failing write ends the formatting where it failed: the helpers stop and the error reaches
// the caller, with just the chunks before it taken.
TEST(OrderedChunks, FailureInTakingStopsTheHelpers) {
  for (int threads : {0, 3}) {
    SCOPED_TRACE(threads);
    ThreadPool pool(threads + 1);
    std::string text;
    size_t chunks = 0;
    EXPECT_THROW(format_rows_in_order(100000, 10, &pool, threads, format_rows,
                                      [&](std::string_view chunk) {
                                        if (++chunks == 3)
                                          throw std::runtime_error("full");
                                        text += chunk;
                                      }),
                 std::runtime_error);
    EXPECT_EQ(chunks, 3u);
    EXPECT_EQ(text, all_rows(20));
  }
}

// Running out of memory while formatting a chunk, on a helper or on the calling thread, ends
// the run as a serial formatting would: the chunks before it are taken, the error reaches the
// caller.
TEST(OrderedChunks, FailureInFormattingReachesTheCallerAfterTheChunksBefore) {
  for (int threads : {0, 1, 3}) {
    SCOPED_TRACE(threads);
    ThreadPool pool(threads + 1);
    std::string text;
    size_t chunks = 0;
    auto format_or_fail = [](size_t begin, size_t end, std::string& rows) {
      if (begin == 50)
        throw std::bad_alloc();
      format_rows(begin, end, rows);
    };
    EXPECT_THROW(format_rows_in_order(100000, 10, &pool, threads, format_or_fail,
                                      [&](std::string_view chunk) {
                                        text += chunk;
                                        ++chunks;
                                      }),
                 std::bad_alloc);
    EXPECT_EQ(chunks, 5u);
    EXPECT_EQ(text, all_rows(50));
  }
}

} // namespace
} // namespace ploxen
