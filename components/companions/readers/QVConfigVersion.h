#pragma once
// The translation dictionary's configuration "Parlova.xml": its root
// element "Config" carries the dictionary's version in a "version"
// attribute. The XML declaration before it has a "version" of its own (the
// XML's), which is not the dictionary's.

#include <string>
#include <string_view>

namespace qv::companions {

// The "version" attribute of the first "Config" start tag (quoted with " or
// '); empty when there is no such tag or attribute, or the tag is cut off.
std::string ConfigVersion(std::string_view xml);

}  // namespace qv::companions
