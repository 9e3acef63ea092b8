// The readers of binary resources on arbitrary bytes: dialog templates
// (classic and extended), menu templates, accelerator tables, string blocks,
// icon groups and the resource container. Besides not crashing, a template
// that reads must write out as one that reads back the same.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "resource/container.h"
#include "resource/templates.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> bytes(data, size);
  using namespace qv::resource;

  if (auto t = parse_dialog_template(bytes)) {
    auto again = parse_dialog_template(write_dialog_template(*t));
    if (!again || !(*again == *t)) std::abort();
  }
  if (auto m = parse_menu_template(bytes)) {
    auto again = parse_menu_template(write_menu_template(*m));
    if (!again || !(*again == *m)) std::abort();
  }
  if (auto a = parse_accelerators(bytes)) {
    auto again = parse_accelerators(write_accelerators(*a));
    if (!again || !(*again == *a)) std::abort();
  }
  for (unsigned i = 0; i < 16; ++i) string_in_block(bytes, i);
  for (bool cursor : {false, true}) {
    if (auto g = parse_icon_group(bytes, cursor)) {
      if (parse_icon_group(write_icon_group(*g, cursor), cursor) != g) std::abort();
    }
  }
  if (auto view = ContainerView::parse(bytes)) {
    for (const ResourceEntry& e : view->entries()) {
      if (e.data.data() < data || e.data.data() + e.data.size() > data + size) std::abort();
      view->find(e.type, e.name, e.language);
    }
  }
  return 0;
}
