// A tutorial topic file is outside data: any bytes are read, and a topic
// that reads keeps within its limits.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "QVTopicFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  qv::tutorial::Topic topic;
  qv::tutorial::TopicError error;
  if (!qv::tutorial::ParseTopic(text, topic, &error)) return 0;
  using namespace qv::tutorial;
  if (topic.title.empty() || topic.title.size() > kMaxLineLength || topic.pages.empty() ||
      topic.pages.size() > kMaxPages)
    __builtin_trap();
  for (const TopicPage& p : topic.pages) {
    if (p.title.empty() || p.lines.size() > kMaxLines) __builtin_trap();
    for (const auto& line : p.lines)
      if (line.size() > kMaxLineLength) __builtin_trap();
  }
  return 0;
}
