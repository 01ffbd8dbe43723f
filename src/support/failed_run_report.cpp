#include "support/failed_run_report.h"

#include <algorithm>

#include "support/file_io.h"
#include "support/json_writer.h"

namespace ploxen {

std::string report_json_named(const std::vector<std::string>& args,
                              std::initializer_list<std::string_view> flags) {
  std::string named;
  for (size_t i = 3; i < args.size(); ++i) {
    if (std::find(flags.begin(), flags.end(), args[i]) != flags.end())
      continue;
    if (i + 1 == args.size())
      break; // an option without its value, which the parser refuses
    if (args[i] == "-report_json")
      named = args[i + 1];
    ++i;
  }
  return named;
}

std::string failed_run_json(const char* format, int status, std::string_view message) {
  while (!message.empty() && message.back() == '\n')
    message.remove_suffix(1);
  JsonWriter json;
  json.begin_object();
  json.value("format", format);
  json.value("version", 1);
  json.value("status", status);
  if (message.empty())
    json.null("error"); // the messages came before the end, on standard output
  else
    json.value("error", message);
  json.end_object();
  return json.text();
}

int settle_run(int status, std::string_view message, bool reported, const ReportFile& report,
               Console& console) {
  console.out.flush();
  if (!console.out) {
    status = EXIT_ERROR;
    message = kStandardOutputFailure;
    reported = false;
  }
  if (status == 0 || reported || report.path.empty())
    return status;
  const std::string text = failed_run_json(report.format, status, message);
  if (publish_files({{report.path, text}}) >= 0)
    remove_output_file(report.path);
  return status;
}

} // namespace ploxen
