// Compound file reader: opens the input as a storage and reads every element
// it can reach. Damaged input must fail with an error, never crash or hang.
#include <cstddef>
#include <cstdint>

#include "com/objbase.h"
#include "com/storage.h"

namespace {

void walk(IStorage* stg, int depth) {
  IEnumSTATSTG* en = nullptr;
  if (FAILED(stg->EnumElements(0, nullptr, 0, &en))) return;
  STATSTG st;
  ULONG got = 0;
  while (en->Next(1, &st, &got) == S_OK && got == 1) {
    if (st.type == STGTY_STORAGE && depth < 32) {
      IStorage* child = nullptr;
      if (SUCCEEDED(stg->OpenStorage(st.pwcsName, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &child))) {
        walk(child, depth + 1);
        child->Release();
      }
    } else if (st.type == STGTY_STREAM) {
      IStream* stm = nullptr;
      if (SUCCEEDED(stg->OpenStream(st.pwcsName, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stm))) {
        uint8_t buf[4096];
        ULONG n = 0;
        while (SUCCEEDED(stm->Read(buf, sizeof buf, &n)) && n > 0) {
        }
        STATSTG s2;
        if (SUCCEEDED(stm->Stat(&s2, STATFLAG_NONAME))) (void)s2;
        stm->Release();
      }
    }
    CoTaskMemFree(st.pwcsName);
  }
  en->Release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  IStorage* stg = nullptr;
  if (SUCCEEDED(qv::storage::OpenStorageOnMemory(data, size, &stg))) {
    walk(stg, 0);
    stg->Release();
  }
  return 0;
}
