// Builds the sample installation's quotation catalogue "CITATION.Cat":
// make_quotations <citations.txt> <output>. The source holds one quotation's
// markup a line (UTF-8; "#" starts a comment line); the table is zipped.

#include <cstdio>
#include <fstream>
#include <string>

#include "QVQuotationCatalogue.h"
#include "base/codepage.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_quotations <citations.txt> <output>\n");
    return 1;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::fprintf(stderr, "make_quotations: cannot read %s\n", argv[1]);
    return 1;
  }
  qv::display::QuotationCatalogue catalogue;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    catalogue.quotations.push_back(qv::utf8_to_cp1252(line));
  }
  // The library takes the path in the system code page.
  if (!qv::display::WriteQuotationCatalogue(qv::utf8_to_cp1252(argv[2]), catalogue)) {
    std::fprintf(stderr, "make_quotations: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
