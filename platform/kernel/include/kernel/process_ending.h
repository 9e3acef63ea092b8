#pragma once
// Ending the programs of an installation before its folder is removed.

#include <chrono>
#include <filesystem>

namespace qv::installation {

// Waits, at most `bound`, until no process of the installation at `root`
// runs but this one (a companion ending with the program it followed), then
// kills what still runs and waits for that as long again. True when none
// had to be killed.
bool end_processes(const std::filesystem::path& root, std::chrono::milliseconds bound);

}  // namespace qv::installation
