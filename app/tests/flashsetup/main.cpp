// A Flash set-up for the start-up tests, run as "FlashPlayer\Setup.Exe /Q":
// it registers a control of the version its first argument after "/Q"
// gives (default 9,0,47,0), or nothing with "/Q none".

#include <cstdio>
#include <cstring>
#include <string>

#include "registry/COXRegistry.h"

int main(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "/Q") != 0) {
    std::fprintf(stderr, "usage: Setup /Q\n");
    return 1;
  }
  const char* clsid = "{8CC16CAE-F6FC-4768-B476-E7F0A2ECE378}";
  COXRegistry reg;
  if (!reg.Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\ShockwaveFlash.ShockwaveFlash\\CLSID") ||
      !reg.SetStringValue("", clsid))
    return 2;
  std::string key = std::string("SOFTWARE\\Microsoft\\Active Setup\\Installed Components\\") + clsid;
  if (!reg.Create(HKEY_LOCAL_MACHINE, key.c_str()) || !reg.SetStringValue("Version", "9,0,47,0")) return 2;
  key = std::string("SOFTWARE\\Classes\\CLSID\\") + clsid + "\\InprocServer32";
  if (!reg.Create(HKEY_LOCAL_MACHINE, key.c_str()) ||
      !reg.SetStringValue("", "C:\\Program Files\\Dalvigne Multim\xE9" "dia\\Vorna2\\bin\\FlashPlayer\\QVFlash.dll"))
    return 2;
  return 0;
}
