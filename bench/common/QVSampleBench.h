#pragma once
// Shared by the benchmarks that run the viewer's windows over pieces of the
// sample installation: the message pump, the paired-timing helpers, and the
// copy of the sample's registry and chosen files into a test prefix.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "kernel/test_prefix.h"
#include "user/winuser.h"

namespace qv::bench {

using Clock = std::chrono::steady_clock;

// Dispatches every queued message.
inline void Pump() {
  MSG msg;
  while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
}

inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

inline double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Copies the registry of the sample installation built in `sample` and the
// files or folders named by their Windows paths (folders whole) into the
// prefix. A missing piece is skipped when `optional`; false with a message
// when the sample is not built.
inline bool CopySample(const qv::ScopedTestPrefix& prefix, const std::filesystem::path& sample,
                       std::initializer_list<std::string> windowsPaths, bool optional = false) {
  namespace fs = std::filesystem;
  if (!fs::exists(sample / "registry.reg")) {
    std::fprintf(stderr, "%s: build the target qv_sample\n", sample.c_str());
    return false;
  }
  fs::copy_file(sample / "registry.reg", prefix.path() / "registry.reg", fs::copy_options::overwrite_existing);
  for (const std::string& windows : windowsPaths) {
    const fs::path copy = prefix.host(windows);
    const fs::path original = sample / fs::relative(copy, prefix.path());
    if (optional && !fs::exists(original)) continue;
    fs::create_directories(copy.parent_path());
    fs::copy(original, copy, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }
  return true;
}

}  // namespace qv::bench
