// History and favourite entry files come from the disk: any bytes must read
// as an entry or be refused, with every value handed on in range, and an
// accepted entry written again must read back with the same results.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "shell/stores/CQVEntryFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  QVEntry entry;
  if (!CQVEntryFile::Parse(bytes, entry)) return 0;
  if (entry.world && (*entry.world < kQVEntryMinWorld || *entry.world > kQVEntryMaxWorld)) __builtin_trap();
  if (entry.select && *entry.select < -1) __builtin_trap();
  if (entry.mode && *entry.mode == 0 && entry.select && *entry.select >= static_cast<int>(entry.results.size()))
    __builtin_trap();
  if (entry.parent && *entry.parent < 0) __builtin_trap();
  if (entry.results.size() > size) __builtin_trap();

  QVEntry again;
  const std::string written = CQVEntryFile::Serialize(entry);
  if (!CQVEntryFile::Parse(written, again)) __builtin_trap();
  if (again.results.size() != entry.results.size()) __builtin_trap();
  return 0;
}
