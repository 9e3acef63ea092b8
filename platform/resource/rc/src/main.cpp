// qvrc: compiles a resource script into the C++ source of a resource library
// (or the raw container with --blob).
//
//   qvrc [-I dir]... [-d depfile] -o out.cpp script.rc
//   qvrc [-I dir]... --blob out.bin script.rc

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "rc/compiler.h"

namespace {

int usage() {
  std::cerr << "usage: qvrc [-I dir]... [-d depfile] (-o out.cpp | --blob out.bin) script.rc\n";
  return 2;
}

bool write_file(const std::string& path, const std::string& data) {
  std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out.write(data.data(), static_cast<std::streamsize>(data.size()))) return false;
  }
  return std::rename(tmp.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string out_cpp, out_blob, depfile, script;
  qv::rc::Options options;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if ((a == "-I" || a == "-o" || a == "-d" || a == "--blob") && i + 1 < argc) {
      std::string v = argv[++i];
      if (a == "-I") options.include_dirs.emplace_back(v);
      else if (a == "-o") out_cpp = v;
      else if (a == "-d") depfile = v;
      else out_blob = v;
    } else if (!a.empty() && a[0] != '-' && script.empty()) {
      script = a;
    } else {
      return usage();
    }
  }
  if (script.empty() || (out_cpp.empty() && out_blob.empty())) return usage();
  std::ifstream in(script, std::ios::binary);
  if (!in) {
    std::cerr << script << ": cannot open\n";
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  std::vector<std::filesystem::path> deps;
  options.dependencies = &deps;
  std::vector<uint8_t> blob;
  try {
    blob = qv::rc::compile(text.str(), script, options);
  } catch (const qv::rc::CompileError& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  if (!out_blob.empty() && !write_file(out_blob, std::string(blob.begin(), blob.end()))) {
    std::cerr << out_blob << ": cannot write\n";
    return 1;
  }
  if (!out_cpp.empty() && !write_file(out_cpp, qv::rc::emit_cpp(blob))) {
    std::cerr << out_cpp << ": cannot write\n";
    return 1;
  }
  if (!depfile.empty()) {
    std::string d = (out_cpp.empty() ? out_blob : out_cpp) + ":";
    for (const auto& p : deps) {
      std::string s = p.string();
      std::string escaped;
      for (char c : s) {
        if (c == ' ') escaped += '\\';
        escaped += c;
      }
      d += " " + escaped;
    }
    d += "\n";
    if (!write_file(depfile, d)) {
      std::cerr << depfile << ": cannot write\n";
      return 1;
    }
  }
  return 0;
}
