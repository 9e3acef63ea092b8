#include "FileBytes.h"

#include <algorithm>

#include "kernel/winbase.h"

namespace qv::imaging {

bool ReadFileBytes(LPCSTR fileName, std::vector<uint8_t>& out) {
  out.clear();
  if (!fileName) return false;
  HANDLE h = CreateFileA(fileName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size{};
  bool ok = GetFileSizeEx(h, &size) && size.QuadPart >= 0 &&
            uint64_t(size.QuadPart) <= kMaxPictureFileBytes;
  if (ok) {
    out.resize(size_t(size.QuadPart));
    size_t done = 0;
    while (done < out.size()) {
      DWORD got = 0;
      DWORD want = DWORD(std::min<size_t>(out.size() - done, 1u << 24));
      if (!ReadFile(h, out.data() + done, want, &got, nullptr)) {
        ok = false;
        break;
      }
      if (got == 0) break;  // the file shrank meanwhile: keep what is there
      done += got;
    }
    out.resize(done);
  }
  CloseHandle(h);
  if (!ok) out.clear();
  return ok;
}

bool WriteFileBytes(LPCSTR fileName, const void* data, size_t size, bool* opened) {
  if (opened) *opened = false;
  if (!fileName) return false;
  HANDLE h = CreateFileA(fileName, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  if (opened) *opened = true;
  bool ok = true;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  size_t done = 0;
  while (ok && done < size) {
    DWORD want = DWORD(std::min<size_t>(size - done, 32768));
    DWORD wrote = 0;
    ok = WriteFile(h, p + done, want, &wrote, nullptr) && wrote == want;
    done += wrote;
  }
  if (!CloseHandle(h)) ok = false;
  return ok;
}

}  // namespace qv::imaging
