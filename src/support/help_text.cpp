#include "support/help_text.h"

#include <algorithm>
#include <cctype>

namespace ploxen {

void print_option_list(std::ostream& out, std::span<const OptionHelp> options) {
  for (const OptionHelp& o : options)
    out << "  " << o.option << "\n      " << o.meaning << "\n";
}

std::vector<std::string_view> option_words(const OptionHelp& entry) {
  std::vector<std::string_view> words;
  std::string_view text = entry.option;
  // "-h, --help": words up to each comma; a word ends at the first blank (its value).
  for (;;) {
    const size_t end = std::min(text.find(','), text.find(' '));
    words.push_back(text.substr(0, end));
    if (end == std::string_view::npos || text[end] != ',')
      return words;
    text.remove_prefix(end + 1);
    while (!text.empty() && text.front() == ' ')
      text.remove_prefix(1);
  }
}

namespace {

// A word as a user means it, whatever the number of dashes, the case and the underscores.
std::string letters_of(std::string_view word) {
  std::string letters;
  for (char c : word)
    if (c != '-' && c != '_')
      letters += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return letters;
}

// Insertions, deletions, substitutions and swaps of neighbours that turn one into the other.
size_t typing_distance(const std::string& a, const std::string& b) {
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i)
    d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j)
    d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i)
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[a.size()][b.size()];
}

} // namespace

std::string nearest_option(std::string_view word, std::span<const OptionHelp> options) {
  const std::string typed = letters_of(word);
  if (typed.empty())
    return {};
  std::vector<std::string_view> begun;
  std::string_view closest;
  size_t closest_distance = 3; // more slips than two make a different word
  for (const OptionHelp& entry : options)
    for (std::string_view candidate : option_words(entry)) {
      const std::string letters = letters_of(candidate);
      if (letters == typed)
        return std::string(candidate);
      if (typed.size() >= 3 && letters.starts_with(typed))
        begun.push_back(candidate);
      // The lengths alone put a word far from most options (and a huge argument from all).
      const size_t length_gap =
          std::max(typed.size(), letters.size()) - std::min(typed.size(), letters.size());
      if (length_gap >= closest_distance)
        continue;
      const size_t distance = typing_distance(typed, letters);
      if (distance < closest_distance && distance < typed.size()) {
        closest_distance = distance;
        closest = candidate;
      }
    }
  if (begun.size() == 1)
    return std::string(begun.front());
  return std::string(closest);
}

namespace {

bool looks_like_option(const std::string& arg) {
  return arg.size() > 1 && arg[0] == '-';
}

// Whether the word is an entry of the list that takes no value ("-no_clustering").
bool is_flag(std::string_view word, std::span<const OptionHelp> options) {
  for (const OptionHelp& entry : options)
    if (std::string_view(entry.option).find(' ') == std::string_view::npos)
      for (std::string_view candidate : option_words(entry))
        if (candidate == word)
          return true;
  return false;
}

} // namespace

std::string unrecognized_option_hint(const std::vector<std::string>& args, size_t index,
                                     std::span<const OptionHelp> options,
                                     std::string_view synopsis) {
  const std::string program(synopsis.substr(0, synopsis.find(' ')));
  const std::string listed = program + " --help lists every option.\n";
  const std::string& word = args[index];
  for (size_t file = 1; file <= 2 && file < args.size(); ++file)
    if (looks_like_option(args[file]))
      return "Hint:  \"" + args[file] + "\" was taken for the " +
             (file == 1 ? "netlist" : "output file") +
             ": the first two arguments are the files,\n       and the options follow them: " +
             std::string(synopsis) + "\n";
  const std::string nearest = nearest_option(word, options);
  if (nearest == word)
    return "Hint:  " + word + " counts only as the sole argument: " + program + " " + word + "\n";
  if (!nearest.empty())
    return "Hint:  did you mean " + nearest + "? " + listed;
  if (!looks_like_option(word) && index > 3 && is_flag(args[index - 1], options))
    return "Hint:  " + args[index - 1] + " takes no value; " + listed;
  return "Hint:  " + word + " is not an option; " + listed;
}

} // namespace ploxen
