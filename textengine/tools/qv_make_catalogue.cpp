// Builds a catalogue compound file from its readable source.
//
//   qv_make_catalogue chars   <source> <output>   entity lines: name|code|face|charset
//   qv_make_catalogue abbrevs <source> <output>   abbreviation lines: name|abbreviation|full text
//
// Sources are UTF-8 text; "#" starts a comment line. Codes are decimal or 0x
// hexadecimal; the catalogue stores cp1252 text.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "QVCatalogueWriter.h"
#include "base/codepage.h"

namespace {

std::string ToCp1252(const std::string& utf8) {
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  if (n <= 0) return std::string();
  std::u16string w(static_cast<size_t>(n), u'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), reinterpret_cast<LPWSTR>(w.data()), n);
  int m = WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<LPCWSTR>(w.data()), n, nullptr, 0, nullptr, nullptr);
  std::string out(m > 0 ? static_cast<size_t>(m) : 0, '\0');
  if (m > 0) WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<LPCWSTR>(w.data()), n, out.data(), m, nullptr, nullptr);
  return out;
}

std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> f;
  std::string cur;
  for (char c : line) {
    if (c == '|') {
      f.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  f.push_back(cur);
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: qv_make_catalogue chars|abbrevs <source> <output>\n";
    return 2;
  }
  std::string mode = argv[1];
  std::ifstream in(argv[2], std::ios::binary);
  if (!in) {
    std::cerr << "qv_make_catalogue: cannot read " << argv[2] << "\n";
    return 1;
  }
  std::vector<qv::textengine::CharEntry> chars;
  std::vector<qv::textengine::AbbrevEntry> abbrevs;
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    auto f = Split(ToCp1252(line));
    if (mode == "chars" && f.size() == 4) {
      chars.push_back({f[0], static_cast<unsigned>(std::strtoul(f[1].c_str(), nullptr, 0)), f[2],
                       std::atoi(f[3].c_str())});
    } else if (mode == "abbrevs" && f.size() == 3) {
      abbrevs.push_back({f[0], f[1], f[2]});
    } else {
      std::cerr << argv[2] << ":" << lineNo << ": malformed line\n";
      return 1;
    }
  }
  bool ok = mode == "chars" ? qv::textengine::WriteCharCatalogue(argv[3], chars)
                            : qv::textengine::WriteAbbrevCatalogue(argv[3], abbrevs);
  if (!ok) {
    std::cerr << "qv_make_catalogue: cannot write " << argv[3] << "\n";
    return 1;
  }
  return 0;
}
