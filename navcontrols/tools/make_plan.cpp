// qv_make_plan: builds a plan file (".PLA") from an indented outline.
//   qv_make_plan <outline> <plan>
// On a malformed outline it prints "<outline>:<line>: <message>", writes
// nothing and exits with 1.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "navcontrols/tools/QVPlanOutline.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: qv_make_plan <outline> <plan>\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: cannot be read\n", argv[1]);
    return 1;
  }
  const std::string outline((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string plan;
  qv::navtools::OutlineError error;
  if (!qv::navtools::OutlineToPlan(outline, plan, error)) {
    std::fprintf(stderr, "%s:%d: %s\n", argv[1], error.line, error.message.c_str());
    return 1;
  }
  // Written beside the target first, so that a failed write leaves no half plan.
  const std::string temporary = std::string(argv[2]) + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(plan.data(), static_cast<std::streamsize>(plan.size()));
    if (!out) {
      std::fprintf(stderr, "%s: cannot be written\n", temporary.c_str());
      std::remove(temporary.c_str());
      return 1;
    }
  }
  if (std::rename(temporary.c_str(), argv[2]) != 0) {
    std::fprintf(stderr, "%s: cannot be written\n", argv[2]);
    std::remove(temporary.c_str());
    return 1;
  }
  return 0;
}
