/*
 * Scans the text by hand for the Config start tag, then steps through its attributes in order
 * until version turns up. Each failure gives an empty string, which a caller cannot tell from an
 * empty version value.
 */
#include "QVConfigVersion.h"

namespace qv::companions {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Where the attributes of the first "<Config" start tag begin, or npos.
size_t ConfigTag(std::string_view xml) {
  constexpr std::string_view kOpen = "<Config";
  for (size_t at = xml.find(kOpen); at != std::string_view::npos; at = xml.find(kOpen, at + 1)) {
    const size_t after = at + kOpen.size();
    // The name must end here, so an element called Configuration is passed over and the search
    // goes on.
    if (after < xml.size() && (IsBlank(xml[after]) || xml[after] == '>' || xml[after] == '/')) return after;
  }
  return std::string_view::npos;
}

}  // namespace

std::string ConfigVersion(std::string_view xml) {
  size_t i = ConfigTag(xml);
  if (i == std::string_view::npos) return {};
  auto skip_blanks = [&] {
    while (i < xml.size() && IsBlank(xml[i])) ++i;
  };
  for (;;) {
    skip_blanks();
    if (i >= xml.size() || xml[i] == '>' || xml[i] == '/') return {};
    const size_t name = i;
    while (i < xml.size() && !IsBlank(xml[i]) && xml[i] != '=' && xml[i] != '>' && xml[i] != '/') ++i;
    const std::string_view attribute = xml.substr(name, i - name);
    skip_blanks();
    if (i >= xml.size() || xml[i] != '=') return {};  // not well formed
    ++i;
    skip_blanks();
    if (i >= xml.size() || (xml[i] != '"' && xml[i] != '\'')) return {};
    // The closing quote must match the opening one, so a value may hold the other kind, or ">" and
    // "/".
    const size_t end = xml.find(xml[i], i + 1);
    if (end == std::string_view::npos) return {};
    if (attribute == "version") return std::string(xml.substr(i + 1, end - i - 1));
    i = end + 1;
  }
}

}  // namespace qv::companions
