/*
 * Packs named byte streams into one in-memory container: the tag "QVF", then blocks that each hold
 * an entry count, the 64-byte entries, the offset of the next block and the data of the block's
 * streams. BuildContainer checks the names, then adds up the full size, and only then starts
 * writing, so refused input leaves the caller's output as it was. The helpers append to that same
 * string, whose current length therefore serves as the position in the container.
 */
#include "archive/writer/ContainerWriter.h"

#include <algorithm>
#include <limits>
#include <set>

namespace qv::archive {

namespace {
// A name must be shorter than this, so its field ends in at least one zero byte.
constexpr size_t kNameSize = 52;
constexpr size_t kEntrySize = 64;
constexpr uint8_t kFree = 1;
constexpr uint8_t kWritten = 2;

bool Fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}
}  // namespace

void PutI32(std::string& out, int32_t value) {
  const auto u = static_cast<uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((u >> shift) & 0xFF));
}

// The fields add up to kEntrySize, 52 + 4 + 4 + 1 + 3 = 64; offsets are computed from that
// constant, so both must change together.
void PutEntry(std::string& out, std::string_view name, int32_t offset, int32_t size, uint8_t state) {
  std::string field(kNameSize, '\0');
  std::copy_n(name.data(), std::min(name.size(), kNameSize), field.begin());
  out += field;
  PutI32(out, offset);
  PutI32(out, size);
  out.push_back(static_cast<char>(state));
  out.append(3, '\0');
}

bool BuildContainer(const std::vector<ContainerStream>& streams, const ContainerLayout& layout, std::string& out,
                    std::string* error) {
  std::set<std::string_view> names;
  for (const auto& s : streams) {
    if (s.name.empty() || s.name.size() >= kNameSize || s.name.find('\0') != std::string::npos)
      return Fail(error, "invalid stream name \"" + s.name + "\"");
    if (!names.insert(s.name).second) return Fail(error, "stream \"" + s.name + "\" given twice");
  }
  const size_t entries = streams.size() + layout.free_entries;
  // Zero entries per block puts them all in one block; the minimum of 1 keeps the division below
  // from dividing by zero.
  const size_t perBlock = layout.entries_per_block ? layout.entries_per_block : std::max<size_t>(entries, 1);
  // Rounds up: 5 entries at 2 per block give (5 + 1) / 2 = 3 blocks. Without entries there is
  // still one block, with count 0.
  const size_t blocks = std::max<size_t>((entries + perBlock - 1) / perBlock, 1);

  // Sizes first, so that every offset is known before anything is written.
  uint64_t total = 3;
  for (size_t b = 0; b < blocks; ++b) {
    const size_t first = b * perBlock, last = std::min(entries, first + perBlock);
    total += 8 + (last - first) * kEntrySize;
    for (size_t i = first; i < last && i < streams.size(); ++i) total += streams[i].data.size();
  }
  // Offsets and sizes are stored as signed 32-bit values, so this bound keeps the casts below from
  // losing anything.
  if (total > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
    return Fail(error, "container larger than 2 GiB");

  out.clear();
  out.reserve(static_cast<size_t>(total));
  out += "QVF";
  for (size_t b = 0; b < blocks; ++b) {
    const size_t first = b * perBlock, last = std::min(entries, first + perBlock);
    // At this point the output ends where the block starts: with one entry in the first block, its
    // data begins at 3 + 8 + 64 = 75.
    size_t dataOffset = out.size() + 8 + (last - first) * kEntrySize;
    size_t blockEnd = dataOffset;
    for (size_t i = first; i < last && i < streams.size(); ++i) blockEnd += streams[i].data.size();
    PutI32(out, static_cast<int32_t>(last - first));
    for (size_t i = first; i < last; ++i) {
      if (i < streams.size()) {
        PutEntry(out, streams[i].name, static_cast<int32_t>(dataOffset), static_cast<int32_t>(streams[i].data.size()),
                 kWritten);
        dataOffset += streams[i].data.size();
      } else {
        PutEntry(out, "", -1, -1, kFree);
      }
    }
    // The next block starts right after this one's data; -1 ends the chain.
    PutI32(out, b + 1 < blocks ? static_cast<int32_t>(blockEnd) : -1);
    for (size_t i = first; i < last && i < streams.size(); ++i) out += streams[i].data;
  }
  return true;
}

}  // namespace qv::archive
