#pragma once
// What every RTF the control writes must be: 7-bit, no NUL, CRLF line ends
// only, balanced groups, the cp1252 header, every \fN and \cfN of the text
// defined in the font and colour tables. Empty when it is, else the fault.

#include <cstdlib>
#include <string>

namespace qv::richtext::test {

inline std::string RtfFault(const std::string& rtf) {
  int depth = 0;
  bool escaped = false;
  for (size_t i = 0; i < rtf.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(rtf[i]);
    const std::string at = " at " + std::to_string(i);
    if (c >= 0x80) return "8-bit byte" + at;
    if (c == 0) return "NUL" + at;
    if (c == '\n' && (i == 0 || rtf[i - 1] != '\r')) return "bare LF" + at;
    if (c == '\r' && (i + 1 >= rtf.size() || rtf[i + 1] != '\n')) return "bare CR" + at;
    if (escaped) {
      escaped = false;
      continue;
    }
    if (c == '\\') {
      escaped = true;
    } else if (c == '{') {
      ++depth;
    } else if (c == '}' && --depth < 0) {
      return "unbalanced }" + at;
    }
  }
  if (depth != 0) return "unclosed groups";
  if (rtf.rfind("{\\rtf1\\ansi\\ansicpg1252", 0) != 0) return "no cp1252 header";
  const size_t fonts = rtf.find("{\\fonttbl"), colours = rtf.find("{\\colortbl;");
  if (fonts == std::string::npos || colours == std::string::npos) return "no font or colour table";
  int fontCount = 0;
  for (size_t at = rtf.find("{\\f", fonts + 1); at != std::string::npos && at < colours; at = rtf.find("{\\f", at + 1))
    ++fontCount;
  const size_t coloursEnd = rtf.find('}', colours);
  int colourCount = 0;
  for (size_t at = rtf.find("\\red", colours); at != std::string::npos && at < coloursEnd;
       at = rtf.find("\\red", at + 1))
    ++colourCount;
  for (size_t at = rtf.find("\\plain\\f", coloursEnd); at != std::string::npos; at = rtf.find("\\plain\\f", at + 1)) {
    if (std::atoi(rtf.c_str() + at + 8) >= fontCount) return "undefined font at " + std::to_string(at);
    const size_t cf = rtf.find("\\cf", at);
    if (cf == std::string::npos || std::atoi(rtf.c_str() + cf + 3) > colourCount)
      return "undefined colour at " + std::to_string(at);
  }
  return {};
}

}  // namespace qv::richtext::test
