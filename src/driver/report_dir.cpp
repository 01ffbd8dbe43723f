#include "driver/report_dir.h"

#include <filesystem>
#include <system_error>

namespace ploxen {

std::string in_report_dir(const OutputPaths& outputs, const std::string& name) {
  const std::string& dir = outputs.report_dir;
  if (dir.empty())
    return name;
  const std::string path = dir.back() == '/' ? dir + name : dir + "/" + name;
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  std::error_code ignored;
  if (!parent.empty())
    std::filesystem::create_directories(parent, ignored);
  return path;
}

} // namespace ploxen
