#pragma once
// Writes a quotation catalogue ("CITATION.Cat"): a compound file with the
// streams "BaseInfo" (a title, a version text, a date and a 32-bit value in
// their archive forms) and "1" (the quotation table: one string field at
// offset 4), each plain or zipped. The build makes the sample
// installation's catalogue with it; tests make damaged ones.

#include <string>
#include <vector>

namespace qv::display {

struct QuotationCatalogue {
  std::vector<std::string> quotations;  // markup with <AUTEUR> and <TEXTE>, cp1252
  bool zipTable = true;                  // stream "1" zipped
  bool zipInfo = false;                  // stream "BaseInfo" zipped
  // Replaces the stream "1" with these bytes when not empty (damaged tables).
  std::string rawTable;
};

// The bytes of a quotation table in the record-table form.
std::string QuotationTableBytes(const std::vector<std::string>& quotations);
// False when the file cannot be written.
bool WriteQuotationCatalogue(const std::string& path, const QuotationCatalogue& catalogue);

}  // namespace qv::display
