#include "driver/report_dir.h"

#include <filesystem>

#include "support/file_io.h"

namespace ploxen {

namespace fs = std::filesystem;

namespace {

// `name` with its "." and ".." parts resolved and any ".." left at its front dropped, so that a
// metric name built from a netlist such as ../../x.blif stays inside the report directory.
fs::path kept_inside(const std::string& name) {
  fs::path inside;
  for (const fs::path& part : fs::path(name).relative_path().lexically_normal())
    if (!(inside.empty() && part == ".."))
      inside /= part;
  return inside;
}

} // namespace

std::string in_report_dir(const OutputPaths& outputs, const std::string& name) {
  const std::string& dir = outputs.report_dir;
  if (dir.empty())
    return name;
  const std::string path = (fs::path(dir) / kept_inside(name)).string();
  create_parent_directories(path);
  return path;
}

} // namespace ploxen
