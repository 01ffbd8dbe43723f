// How many processors the program's threads may share.
#pragma once

namespace ploxen {

// The processors in this process's CPU affinity mask, which taskset and container limits narrow
// (what the system reports when the mask cannot be read); at least 1.
int available_processors();

} // namespace ploxen
