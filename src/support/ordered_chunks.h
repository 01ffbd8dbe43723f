// Text made of many independent rows (a listing of every net or block) formatted on several
// threads of the run's pool, in consecutive chunks of rows, and handed over in order on the calling
// thread: the file is written by one thread as a serial writer would, so a write error falls where
// it did.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace ploxen {

// Appends the text of rows [begin, end) to `text`. Called on helper threads, several at once,
// and on the calling thread; an exception it throws (memory) ends the formatting and reaches the
// caller once the chunks before it are taken.
using FormatRows = std::function<void(size_t begin, size_t end, std::string& text)>;
// Takes the text of the next chunk, on the calling thread; may throw, which ends the formatting.
using TakeText = std::function<void(std::string_view text)>;

class ThreadPool;

// Formats rows [0, count) in chunks of `rows_per_chunk` rows, on up to `helpers` threads borrowed
// from `pool` beside the calling thread (no pool or none: all on the calling thread), and gives
// every chunk's text to `take` in row order. At most a few chunks per helper wait to be taken at
// any time, so the text held stays small.
void format_rows_in_order(size_t count, size_t rows_per_chunk, ThreadPool* pool, int helpers,
                          const FormatRows& format, const TakeText& take);

} // namespace ploxen
