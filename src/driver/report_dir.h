// Where the run's report files go: the echo, the timing reports and the net-metric files. With
// -report_dir they go under that directory, so runs that share a working directory never write
// the same file; without it they stay where they always were.
#pragma once

#include <string>

#include "driver/options.h"

namespace ploxen {

// `name` (relative to the working directory) as the run writes it: unchanged without
// -report_dir, else under the report directory, whose directories on the way to the file are
// made as needed. Any that cannot be made shows up as the usual error when the file is opened.
// Under the report directory the name never climbs out of it: ".." parts that would are dropped.
// An empty name gives the directory itself, ending in "/", as a prefix for names to follow.
std::string in_report_dir(const OutputPaths& outputs, const std::string& name);

} // namespace ploxen
