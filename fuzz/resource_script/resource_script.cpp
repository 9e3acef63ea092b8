// The resource script compiler on arbitrary text. Icon, cursor and bitmap
// files named by the script read as the input itself; includes find nothing.
// Besides not crashing, a script that compiles must give a container whose
// dialogs, menus, accelerators and icon groups all read back.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "rc/compiler.h"
#include "resource/container.h"
#include "resource/templates.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  qv::rc::Options options;
  options.read_file = [&](const std::filesystem::path& p) -> std::optional<std::string> {
    std::string ext = p.extension().string();
    if (ext == ".ico" || ext == ".cur" || ext == ".bmp") return text;
    return std::nullopt;
  };
  std::vector<uint8_t> blob;
  try {
    blob = qv::rc::compile(text, "fuzz.rc", options);
  } catch (const qv::rc::CompileError&) {
    return 0;
  }
  using namespace qv::resource;
  auto view = ContainerView::parse(blob);
  if (!view) std::abort();
  for (const ResourceEntry& e : view->entries()) {
    if (e.type.ordinal == 5 && !parse_dialog_template(e.data)) std::abort();
    if (e.type.ordinal == 4 && !parse_menu_template(e.data)) std::abort();
    if (e.type.ordinal == 9 && !parse_accelerators(e.data)) std::abort();
    if (e.type.ordinal == 14 && !parse_icon_group(e.data, false)) std::abort();
    if (e.type.ordinal == 12 && !parse_icon_group(e.data, true)) std::abort();
    if (e.type.ordinal == 6)
      for (unsigned i = 0; i < 16; ++i)
        if (!string_in_block(e.data, i)) std::abort();
  }
  return 0;
}
