// Reference texts from the content server and the entry files.
#include <cstddef>
#include <cstdint>

#include "docref/QVDocRef.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const CString text(reinterpret_cast<const char*>(data), static_cast<int>(size));
  CQVDocRef ref(text);
  ref.m_strTitle = text;
  ref.SetLabelFromTitle();
  ref.IsGhost();
  CQVDocRef copy(ref);
  copy.Parse(ref.m_strRef);
  return 0;
}
