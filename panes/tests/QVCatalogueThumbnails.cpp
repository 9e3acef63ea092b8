#include "QVCatalogueThumbnails.h"

#include <vector>

#include "archive/CQVArchiveFile.h"
#include "kernel/winbase.h"
#include "mfc/CArchive.h"

HRESULT QVCatalogueThumbnails::GetThumbnail(LONG pictureId, BSTR* text) {
  m_asked.push_back(pictureId);
  if (text) *text = nullptr;
  if (m_hrFail != S_OK) return m_hrFail;
  CQVArchiveFile catalogue;
  if (catalogue.Open(m_strDataFolder + "vignette.cat", QV_ARCHIVE_READ) != 1) return S_FALSE;
  CString name;
  name.Format("%ld", static_cast<long>(pictureId));
  if (catalogue.OpenStream(name) < 0) return S_FALSE;
  CString cache;
  cache.Format("%sCache\\~vignette%ld.jpg", static_cast<LPCSTR>(m_strDataFolder), static_cast<long>(pictureId));
  CString answer;
  {
    CArchive ar(&catalogue, CArchive::load, 4096);
    DWORD size = 0;
    ar >> size;
    std::vector<char> jpeg(size);
    if (size && ar.Read(jpeg.data(), size) != size) return S_FALSE;
    if (::GetFileAttributesA(cache) == INVALID_FILE_ATTRIBUTES) {
      ::CreateDirectoryA(m_strDataFolder + "Cache", nullptr);
      HANDLE file = ::CreateFileA(cache, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (file == INVALID_HANDLE_VALUE) return S_FALSE;
      DWORD written = 0;
      ::WriteFile(file, jpeg.data(), size, &written, nullptr);
      ::CloseHandle(file);
    }
    WORD width = 0, height = 0;
    CString title, media;
    ar >> width >> height >> title >> media;
    ar.Close();
    answer.Format("%s|%d|%d|%s", static_cast<LPCSTR>(title), width, height, static_cast<LPCSTR>(media));
  }
  catalogue.CloseStream(name);
  catalogue.CloseArchive();
  if (text) *text = answer.AllocSysString();
  return S_OK;
}
