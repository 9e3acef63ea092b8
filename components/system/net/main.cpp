// net: the service commands of the system's "net" program over the
// prefix's service manager.
//
//   net start                 lists the running services
//   net start NAME            starts a service (its key name or display name)
//   net stop NAME [/Y]        stops it (/Y, the answer to any question, is accepted)
//
// Exit codes: 0 done, 1 bad arguments, 2 the service manager refused (the
// Windows error is printed).

#include <cstdio>
#include <string>
#include <string_view>

#include "base/codepage.h"
#include "registry/services.h"

namespace {

// The key name of a service named by its key or display name.
std::string ServiceName(std::string_view name) {
  if (auto s = qv::services::query(name)) return s->name;
  for (const auto& s : qv::services::list())
    if (qv::cp1252_iequals(s.display_name, name)) return s.name;
  return std::string(name);
}

int Usage() {
  std::fprintf(stderr, "usage: net start [service] | net stop service [/Y]\n");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string_view command = argv[1];
  const bool start = qv::cp1252_iequals(command, "start");
  if (!start && !qv::cp1252_iequals(command, "stop")) return Usage();
  std::string name;
  for (int i = 2; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (qv::cp1252_iequals(arg, "/y") || qv::cp1252_iequals(arg, "/yes")) continue;
    if (!name.empty()) name += ' ';
    name += arg;
  }
  if (name.empty()) {
    if (!start) return Usage();
    std::printf("Les services Windows suivants sont lanc\xE9s :\n\n");
    for (const auto& s : qv::services::list())
      if (s.state == SERVICE_RUNNING) std::printf("   %s\n", s.display_name.c_str());
    return 0;
  }
  const std::string key = ServiceName(name);
  const DWORD rc = start ? qv::services::start(key) : qv::services::stop(key);
  if (rc != 0) {
    std::fprintf(stderr, "Erreur syst\xE8me %u.\n", static_cast<unsigned>(rc));
    return 2;
  }
  const auto s = qv::services::query(key);
  std::printf(start ? "Le service %s a d\xE9marr\xE9.\n" : "Le service %s a \xE9t\xE9 arr\xEAt\xE9.\n",
              s ? s->display_name.c_str() : key.c_str());
  return 0;
}
