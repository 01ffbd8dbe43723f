// Writes a program's manual page from its own --help text, at build time, so that the page says
// what the program says and cannot fall behind it.
//
//   help_to_man PROGRAM SUMMARY OUT.1
//
// runs `PROGRAM --help` and `PROGRAM --version` (an argument vector, no shell) and turns the help
// into the sections of a page in section 1:
//   "Usage: SYNOPSIS"                            NAME (with SUMMARY) and SYNOPSIS
//   the paragraph after it                       DESCRIPTION
//   lines up to the first option, if more than "Options:", and every option ("  -x <v>" with its
//   meaning on the next line, indented by 6)     OPTIONS
//   the paragraphs after the options             NOTES, and "Exit status: ..." EXIT STATUS
// The page is written whole or not at all.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "program_output.h"

namespace {

using ploxen::man::lines_of;
using ploxen::man::output_of;

// Text as roff prints it: backslashes and minus signs escaped, no line taken for a request.
std::string roff(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\')
      out += "\\e";
    else if (c == '-')
      out += "\\-";
    else
      out += c;
  }
  if (!out.empty() && (out[0] == '.' || out[0] == '\''))
    out.insert(0, "\\&");
  return out;
}

// "-lut_size <int>", "-h, --help": the option words bold, the value italic.
std::string option_term(const std::string& option) {
  size_t blank = option.find(' ');
  while (blank != std::string::npos && blank > 0 && option[blank - 1] == ',')
    blank = option.find(' ', blank + 1);
  if (blank == std::string::npos)
    return "\\fB" + roff(option) + "\\fR";
  return "\\fB" + roff(option.substr(0, blank)) + "\\fR \\fI" + roff(option.substr(blank + 1)) +
         "\\fR";
}

bool is_option_line(const std::string& line) {
  return line.starts_with("  -");
}

bool is_meaning_line(const std::string& line) {
  return line.starts_with("      ") && line.size() > 6 && line[6] != ' ';
}

struct Page {
  std::ostringstream text;
  const std::vector<std::string>& help;
  size_t next = 0;

  bool at_end() const { return next >= help.size(); }
  const std::string& line() const { return help[next]; }

  // The lines up to the next empty line or option line, each as a line of the page.
  void paragraph() {
    for (; !at_end() && !line().empty() && !is_option_line(line()); ++next)
      text << roff(line()) << "\n";
  }

  void skip_empty_lines() {
    while (!at_end() && line().empty())
      ++next;
  }
};

bool write_whole(const std::string& path, const std::string& contents) {
  const std::string temporary = path + ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << contents;
    if (!out.flush())
      return false;
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  return !error;
}

bool fail(const std::string& why) {
  std::cerr << "help_to_man: " << why << "\n";
  return false;
}

bool make_page(const std::string& program, const std::string& summary, const std::string& out) {
  const std::string name = std::filesystem::path(program).filename().string();
  const std::vector<std::string> help = lines_of(output_of(program, "--help"));
  const std::vector<std::string> version = lines_of(output_of(program, "--version"));
  const std::string usage = "Usage: ";
  if (help.empty() || !help[0].starts_with(usage) || version.empty())
    return fail(program + " --help gives no usage line, or --version no version");

  Page page{{}, help, 1};
  std::ostringstream& p = page.text;
  p << ".TH " << roff(name) << " 1 \"\" \"" << roff(version[0]) << "\" \"User Commands\"\n"
    << ".nh\n.ad l\n"
    << ".SH NAME\n"
    << roff(name) << " \\- " << roff(summary) << "\n"
    << ".SH SYNOPSIS\n"
    << roff(help[0].substr(usage.size())) << "\n"
    << ".SH DESCRIPTION\n";
  page.paragraph();
  page.skip_empty_lines();
  p << ".SH OPTIONS\n";
  if (!page.at_end() && page.line() == "Options:")
    ++page.next;
  page.paragraph();
  while (!page.at_end() && is_option_line(page.line())) {
    p << ".TP\n" << option_term(page.line().substr(2)) << "\n";
    ++page.next;
    for (; !page.at_end() && is_meaning_line(page.line()); ++page.next)
      p << roff(page.line().substr(6)) << "\n";
  }
  page.skip_empty_lines();
  std::string exit_status;
  bool notes = false;
  for (; !page.at_end(); ++page.next) {
    const std::string& line = page.line();
    if (line.starts_with("Exit status: ")) {
      exit_status = line.substr(13);
      continue;
    }
    if (!notes)
      p << ".SH NOTES\n";
    notes = true;
    p << (line.empty() ? ".PP" : roff(line)) << "\n";
  }
  if (!exit_status.empty())
    p << ".SH EXIT STATUS\n" << roff(exit_status) << "\n";
  p << ".SH SEE ALSO\n"
    << ".BR ploxen (1),\n.BR ploxen\\-prep (1),\n.BR ploxen\\-check (1);\n"
    << "the README and the docs/ pages installed in share/doc/ploxen.\n";
  return write_whole(out, p.str()) || fail("cannot write " + out);
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: help_to_man PROGRAM SUMMARY OUT.1\n";
    return 2;
  }
  return make_page(argv[1], argv[2], argv[3]) ? 0 : 1;
}
