#include "prep/messages.h"

namespace ploxen::prep {

void prep_error(Console& console, const std::string& file, int line, const std::string& what,
                const std::string& hint) {
  std::string message = "ploxen-prep: error: " + file;
  if (line > 0)
    message += ":" + std::to_string(line);
  message += ": " + what + "\n";
  if (!hint.empty())
    message += "  " + hint + "\n";
  fail(console.err, message);
}

std::string list_findings(const std::vector<std::string>& findings, size_t shown) {
  std::string text;
  for (size_t i = 0; i < findings.size() && i < shown; ++i)
    text += "\n    " + findings[i];
  // With 25 findings and 20 shown, 20 lines and "... and 5 more" come out; no findings give an
  // empty text.
  if (findings.size() > shown)
    text += "\n    ... and " + std::to_string(findings.size() - shown) + " more";
  return text;
}

std::string quote(std::string_view name) {
  std::string text;
  text.reserve(name.size() + 2);
  text += '\'';
  text += name;
  text += '\'';
  return text;
}

void prep_error_stream_warning(Console& console, const std::string& text) {
  console.err << "ploxen-prep: warning: " << text << "\n";
}

void prep_warning(Console& console, const std::string& text) {
  console.out << "Warning: " << text << "\n";
}

} // namespace ploxen::prep
