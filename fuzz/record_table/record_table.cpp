// A stored record table is outside data: any bytes load or are refused, and
// a loaded table's strings all end inside it.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "display/CQVRecordTable.h"
#include "mfc/CArchive.h"
#include "mfc/CException.h"
#include "mfc/CMemFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  // The first byte chooses the fields: a string alone (the quotation table),
  // or a string and 3 bytes, copied or not.
  const uint8_t shape = size ? data[0] : 0;
  CMemFile file(const_cast<BYTE*>(size > 1 ? data + 1 : data), static_cast<UINT>(size > 1 ? size - 1 : 0));
  CQVRecordTable table((shape & 2) != 0);
  table.AddField(4, 4, CQVFieldDesc::kString);
  if (shape & 1) table.AddField(12, 3, CQVFieldDesc::kBytes);
  try {
    CArchive ar(&file, CArchive::load);
    table.Serialize(ar);
  } catch (CException* e) {
    e->Delete();
  }
  file.Detach();
  if (!table.IsLoaded() && table.GetCount() != 0) __builtin_trap();
  size_t total = 0;
  for (int i = 0; i < table.GetCount(); ++i) {
    const char* text = table.GetString(i, 0);
    if (!text) __builtin_trap();
    total += std::strlen(text);
  }
  if (table.GetAt(table.GetCount()) != nullptr || table.GetAt(-1) != nullptr) __builtin_trap();
  return static_cast<int>(total & 0);
}
