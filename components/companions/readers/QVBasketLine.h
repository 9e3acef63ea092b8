#pragma once
// The basket list the viewer keeps for the presentation assistant
// (DOCUMENTS_PATH + "Panier\liste.txt"): one "<time>.rtf|<world>|<title>"
// line per collected document. A title may hold "|" itself, so a line is
// split at its first two only.

#include <string>
#include <string_view>

namespace qv::companions {

struct QVBasketLine {
  std::string file;   // "<time>.rtf"
  std::string world;  // the world number as written
  std::string title;  // markup tags removed
};

// One line of the list (a trailing carriage return dropped); false for a
// line with fewer than two "|".
bool ParseBasketLine(std::string_view line, QVBasketLine* out);

// A title as shown: what lies between "<" and ">" removed.
std::string PlainTitle(std::string_view title);

}  // namespace qv::companions
