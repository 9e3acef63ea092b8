#pragma once
// The registry file of the current prefix, shared by every process of the
// installation.
//
// Readers re-read <prefix>/registry.reg, under a shared lock on
// <prefix>/registry.lock, when it is not the file they read last (inode, size
// and modification time differ; the cached file is kept open so its inode
// number cannot be reused by a later file); the file read last, still in
// place, needs no lock. Whether it is still in place is told by inotify
// events on the directory and on that file (a stat walking the whole path
// where events may be missed). Writers take the exclusive lock,
// re-read, apply the change, write <prefix>/registry.reg.tmp, flush it to
// disk and rename it over registry.reg: a crash leaves the previous file
// whole, and writers in different processes never lose each other's change.
// A file that did not read cleanly is copied to registry.reg.damaged before
// it is first replaced, so nothing a person typed is lost without a trace.

#include <functional>

#include "base/windef.h"
#include "registry/regfile.h"

namespace qv::reg {

class Store {
 public:
  static Store& instance();

  // Runs fn on the latest committed tree. Returns fn's result, or
  // ERROR_CANTREAD when the file exists but cannot be read.
  LONG read(const std::function<LONG(const Tree&)>& fn);
  // Runs fn on the latest tree under the exclusive lock. When fn returns
  // ERROR_SUCCESS and sets changed, the tree is committed to the file;
  // ERROR_CANTWRITE when that fails (the file then stays as it was). A
  // failing fn that set changed makes the next call re-read the file.
  LONG write(const std::function<LONG(Tree&, bool& changed)>& fn);

  // When the file was last replaced (the time of the last change of any key).
  FILETIME last_write_time();

  // Test hook: called after the new file is written and flushed, before it
  // replaces the old one.
  void set_before_replace_hook(std::function<void()> hook);

 private:
  Store() = default;
  struct State;
  State& state();
};

// The number of bytes of registry.reg that are read; a longer file is read as
// far as this (and counts as damaged).
inline constexpr size_t kMaxFileSize = 32u << 20;

}  // namespace qv::reg
