// Builds the help container of the sample installation from its context
// list and its pages: make_help <contexts.txt> <pages folder> <output>.
// The list holds "contents <page>" (the contents page) and "<id> <page>"
// lines; "#" starts a comment line.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include "user/htmlhelp.h"

namespace {

bool ReadFile(const std::filesystem::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

int Fail(const std::string& why) {
  std::fprintf(stderr, "make_help: %s\n", why.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return Fail("usage: make_help <contexts.txt> <pages folder> <output>");
  std::string list;
  if (!ReadFile(argv[1], list)) return Fail(std::string("cannot read ") + argv[1]);
  qv::help::HelpContainer container;
  std::map<std::string, DWORD> pageIndex;
  auto page = [&](const std::string& name, DWORD& index) {
    const auto it = pageIndex.find(name);
    if (it != pageIndex.end()) {
      index = it->second;
      return true;
    }
    qv::help::HelpPage p;
    p.name = name;
    if (!ReadFile(std::filesystem::path(argv[2]) / name, p.data)) return false;
    index = static_cast<DWORD>(container.pages.size());
    container.pages.push_back(std::move(p));
    pageIndex[name] = index;
    return true;
  };
  std::istringstream lines(list);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    std::istringstream words(line);
    std::string key, name;
    if (!(words >> key) || key[0] == '#') continue;
    if (!(words >> name)) return Fail("line " + std::to_string(number) + ": a page is missing");
    DWORD index = 0;
    if (key == "contents") {
      if (!container.pages.empty()) return Fail("the contents page must come first");
      if (!page(name, index)) return Fail("cannot read page " + name);
      continue;
    }
    char* end = nullptr;
    const unsigned long id = std::strtoul(key.c_str(), &end, 10);
    if (*end || key.size() > 9) return Fail("line " + std::to_string(number) + ": no context id");
    if (container.pages.empty()) return Fail("the contents page must come first");
    if (!page(name, index)) return Fail("cannot read page " + name);
    container.contexts.emplace_back(static_cast<DWORD>(id), index);
  }
  std::string bytes;
  if (!qv::help::BuildContainer(container, bytes)) return Fail("the pages do not make a help container");
  std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return out ? 0 : Fail(std::string("cannot write ") + argv[3]);
}
