// Document markup is outside data (a renderer hands it over): any text
// selects a tag set and builds an outline whose entries keep to their kinds,
// carry an anchor, and number no more than the text's tags allow.
#include <cstddef>
#include <cstdint>
#include <string>

#include "kernel/test_prefix.h"
#include "navcontrols/CQVOutline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The outline reads its first colours from the installation's skin.
  static qv::ScopedTestPrefix* prefix = new qv::ScopedTestPrefix;
  (void)prefix;
  const std::string text(reinterpret_cast<const char*>(data), size);  // read up to its first NUL
  CQVOutline outline;
  if (!outline.SelectTagSet(text.c_str())) __builtin_trap();
  outline.BuildOutline(text.c_str());
  size_t tags = 0;
  for (char c : std::string(text.c_str())) tags += c == '<' || c == '=';
  const int count = outline.GetItemCount();
  // Each heading, title and separator stands on tags of its own; a spacer
  // goes with one of them.
  if (static_cast<size_t>(count) > 4 * tags + 2) __builtin_trap();
  for (int i = 0; i < count; ++i) {
    const CQVOutlineItem* item = outline.GetItem(i);
    if (item->GetKind() < 0 || item->GetKind() > 5 || item->m_nInset != 2) __builtin_trap();
    if (item->GetAnchor().IsEmpty()) __builtin_trap();
  }
  outline.GetHtmlText();
  return 0;
}
