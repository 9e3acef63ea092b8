// The engine's picture list: the formula pictures taken out of the formula
// container when a text is set, the pictures (GIF, JPEG, BMP) its markup
// names, their display size and the placeholder of a missing picture.

#include <cstdlib>
#include <cstring>

#include "archive/CQVArchiveFile.h"
#include "base/bytes.h"
#include "base/globalmem.h"
#include "com/objbase.h"
#include "imaging/CImage.h"
#include "kernel/winbase.h"
#include "mfc/CException.h"
#include "qvzipunzip/IQVZipUnzip.h"
#include "textengine/CQVTextEngine.h"
#include "textengine/QVTagCatalogues.h"
#include "textengine/QVTextEngineHost.h"
#include "user/winuser.h"

using qv::textengine::Shared;

namespace {

// The formula pictures live in this folder of the data folder, in the
// container of the same folder.
const char kFormulaFolder[] = "gui\\formules\\";
const char kFormulaContainer[] = "gui\\formules\\formules.qv";
const char kZipFailText[] = "CoCreateInstance fail on CLSID_QVZipUnzip";

bool HasPrefixNoCase(const CString& s, const CString& prefix) {
  return s.GetLength() >= prefix.GetLength() && s.Left(prefix.GetLength()).CompareNoCase(prefix) == 0;
}

// A formula name from markup names one file of the formula folder and one
// stream of the container: bounded by the container's name field, and never
// a path (no separator, drive colon or parent reference).
bool IsFormulaName(const CString& name) {
  const int n = name.GetLength();
  if (n < 1 || n >= QV_ARCHIVE_NAME_SIZE) return false;
  if (name.Find("..") >= 0) return false;
  for (int i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c < 0x20 || c == '\\' || c == '/' || c == ':' || c == '"' || c == '*' || c == '?' || c == '<' ||
        c == '>' || c == '|')
      return false;
  }
  return true;
}

// The "SRC=" at nAt belongs to a "<FLASH " tag.
bool IsFlashSource(const char* t, int nAt) {
  static const char kFlash[] = "<FLASH ";
  if (nAt < 7) return false;
  for (int i = 0; i < 7; ++i) {
    char c = t[nAt - 7 + i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != kFlash[i]) return false;
  }
  return true;
}

bool FileExists(const CString& path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

// Writes the bytes to a new file; FALSE (and no file left) on any failure.
bool WriteWholeFile(const CString& path, const void* data, DWORD size) {
  HANDLE h = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = WriteFile(h, data, size, &written, nullptr) && written == size;
  const bool closed = CloseHandle(h) != FALSE;
  if (!ok || !closed) {
    DeleteFileA(path);
    return false;
  }
  return true;
}

// Reads the compressed bytes of a formula stream: a 32-bit length, then that
// many bytes, all inside the stream. Null when the stream is not readable.
HGLOBAL ReadFormulaStream(CQVArchiveFile& file, int nStreamSize, DWORD* pnSize) {
  *pnSize = 0;
  if (nStreamSize < 4) return nullptr;
  HGLOBAL block = nullptr;
  try {
    BYTE len[4];
    if (file.Read(len, 4) != 4) return nullptr;
    const DWORD n = qv::ByteReader(len, 4).u32();
    if (n == 0 || n > static_cast<DWORD>(nStreamSize - 4)) return nullptr;
    block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, n);
    if (!block) return nullptr;
    void* p = GlobalLock(block);
    const UINT got = p ? file.Read(p, n) : 0;
    GlobalUnlock(block);
    if (got != n) {
      GlobalFree(block);
      return nullptr;
    }
    *pnSize = n;
    return block;
  } catch (CException* e) {
    e->Delete();
    if (block) GlobalFree(block);
    return nullptr;
  }
}

}  // namespace

int CQVTextEngine::ExtractFormulaPicture(const CString& strName) {
  if (!IsFormulaName(strName)) return 13;
  CString upper = strName;
  upper.MakeUpper();
  const CString target = m_strDataPath + kFormulaFolder + upper;
  // A picture already extracted is never written again.
  if (FileExists(target)) return 0;

  CQVArchiveFile file;
  if (file.Open(m_strDataPath + kFormulaContainer, QV_ARCHIVE_READ) != 1) return 1;
  const int size = file.OpenStream(upper);
  if (size < 0) {
    file.CloseArchive();
    return 1;
  }
  DWORD n = 0;
  HGLOBAL in = ReadFormulaStream(file, size, &n);
  file.CloseArchive();
  if (!in) return 13;

  IQVZipUnzip* zip = nullptr;
  HRESULT hr = CoCreateInstance(CLSID_QVZipUnzip_Sample, nullptr, CLSCTX_INPROC_SERVER, IID_IQVZipUnzip,
                                reinterpret_cast<void**>(&zip));
  if (FAILED(hr) || !zip) {
    qv::textengine::Host().ReportError(kZipFailText, nullptr, MB_OK);
    GlobalFree(in);
    // Nothing is written: the next text that names the picture tries again.
    return 1;
  }
  HGLOBAL out = nullptr;
  DWORD outSize = 0;
  hr = zip->UnzipBuffer(in, n, &out, &outSize);
  zip->Release();
  GlobalFree(in);
  int status = 13;
  if (SUCCEEDED(hr) && out) {
    // Written under a temporary name and renamed once complete, so that an
    // interrupted write never leaves a file that passes for the picture.
    const CString temp = m_strDataPath + kFormulaFolder + "~" + upper + ".tmp";
    const void* bytes = GlobalLock(out);
    if (bytes && WriteWholeFile(temp, bytes, outSize)) {
      if (MoveFileExA(temp, target, MOVEFILE_REPLACE_EXISTING))
        status = 0;
      else
        DeleteFileA(temp);
    }
    GlobalUnlock(out);
  }
  if (out) GlobalFree(out);
  return status;
}

int CQVTextEngine::ExtractFormulas(const CString& strText) {
  // Both spellings of the folder, each searched through the whole text.
  static const char* const kPrefixes[2] = {"<IMG SRC=\"gui\\formules\\", "<IMG SRC=\"gui/formules/"};
  const int len = strText.GetLength();
  for (const char* prefix : kPrefixes) {
    const int plen = static_cast<int>(std::strlen(prefix));
    for (int p = strText.Find(prefix); p >= 0 && p < len; p = strText.Find(prefix, p + plen)) {
      const int s = p + plen;
      const int e = strText.Find("\">", s);
      if (e < 0) break;
      ExtractFormulaPicture(strText.Mid(s, e - s));
    }
  }
  return 0;
}

int CQVTextEngine::LoadPictures() {
  FreePictures();
  const char* t = m_pszText;
  const int len = m_nTextLen;
  if (!t) return 0;
  for (int p = 0; p + 5 <= len;) {
    const char* hit = nullptr;
    for (int i = p; i + 5 <= len; ++i)
      if (t[i] == 'S' && std::memcmp(t + i, "SRC=\"", 5) == 0) {
        hit = t + i;
        break;
      }
    if (!hit) break;
    const int s = static_cast<int>(hit - t) + 5;
    p = s;
    if (IsFlashSource(t, static_cast<int>(hit - t))) {
      // A Flash movie shows its poster: the picture the tag reader names,
      // the source with "jpg" for its last three characters.
      const char* q = static_cast<const char*>(std::memchr(t + s, '"', static_cast<size_t>(len - s)));
      if (!q || q - (t + s) > 999) continue;
      CString path = m_strDataPath + CString(t + s, static_cast<int>(q - (t + s)));
      if (path.GetLength() < 3 || path.GetLength() > 999) continue;
      path = path.Left(path.GetLength() - 3) + "jpg";
      AddPicture(path, std::atoi(CString(t + s, static_cast<int>(q - (t + s)))), CIMAGE_JPEG);
      continue;
    }
    int dot = -1;
    for (int i = s; i < len && t[i] != '>'; ++i)
      if (t[i] == '.') {
        dot = i;
        break;
      }
    if (dot < 0 || dot - s > 999) continue;
    CString name(t + s, dot - s);
    // The extension: the four characters from the ".", as far as the text goes.
    CString ext(t + dot, len - dot < 4 ? len - dot : 4);
    CString path = m_strDataPath + name + ext;
    if (path.GetLength() > 999) continue;
    int type;
    if (ext.CompareNoCase(".GIF") == 0)
      type = CIMAGE_GIF;
    else if (ext.CompareNoCase(".JPG") == 0)
      type = CIMAGE_JPEG;
    else if (ext.CompareNoCase(".BMP") == 0 || ext.CompareNoCase(".wmf") == 0)
      type = CIMAGE_BMP;
    else
      continue;
    AddPicture(path, std::atoi(name), type);
  }
  return 0;
}

void CQVTextEngine::AddPicture(const CString& strPath, int nNumber, int nType) {
  for (int i = 0; i < m_arrPictures.GetSize(); ++i)
    if (static_cast<QV_PICTURE_ENTRY*>(m_arrPictures[i])->pPicture->GetFileName().CompareNoCase(strPath) == 0) return;
  if (m_bNoThumbnails && HasPrefixNoCase(strPath, m_strThumbPrefix)) return;
  // A file that cannot be read still gives an entry (width 0): layout then
  // gives it the default picture's size and drawing the placeholder.
  auto* e = new QV_PICTURE_ENTRY;
  e->nNumber = nNumber;
  e->pPicture = new CImage(strPath, nType);
  m_arrPictures.Add(e);
}

namespace {

CImage* FindPicture(const CPtrArray& pictures, const char* path, int len) {
  for (int i = 0; i < pictures.GetSize(); ++i) {
    auto* e = static_cast<QV_PICTURE_ENTRY*>(pictures[i]);
    const CString& name = e->pPicture->GetFileName();
    if (name.GetLength() == len && std::memcmp(static_cast<LPCSTR>(name), path, static_cast<size_t>(len)) == 0)
      return e->pPicture;
  }
  return nullptr;
}

}  // namespace

int CQVTextEngine::GetPictureSize(LPCSTR pszPath, int* pnWidth, int* pnHeight) const {
  // Layout asks at every picture tag: the path is looked up as it is.
  if (m_bNoThumbnails && HasPrefixNoCase(CString(pszPath), m_strThumbPrefix)) {
    *pnWidth = *pnHeight = 0;
    return 0;
  }
  CImage* pic = FindPicture(m_arrPictures, pszPath, static_cast<int>(std::strlen(pszPath)));
  if (!pic) return 13;
  const int pw = pic->IsValid() ? pic->GetWidth() : 0;
  const int ph = pic->IsValid() ? pic->GetHeight() : 0;
  if (pw <= 0) return 1;
  const int W = m_nMaxX - m_nMinX;
  if (pw >= W && pw != 1500 && m_nMaxX != 0 && m_nMinX < m_nMaxX) {
    *pnWidth = W - 1;
    *pnHeight = static_cast<int>(static_cast<long long>(W - 1) * ph / pw);
  } else {
    *pnWidth = pw;
    *pnHeight = ph;
  }
  return 0;
}

int CQVTextEngine::DrawPicture(HDC hdc, LPCSTR pszPath, int x, int y, int nHeight, int nWidth, int nLineHeight) {
  if (!pszPath) return 1;
  CString path(pszPath);
  if (m_bNoThumbnails && HasPrefixNoCase(path, m_strThumbPrefix)) return 0;
  if (path.IsEmpty()) return 1;
  CImage* pic = FindPicture(m_arrPictures, path, path.GetLength());
  if (!pic || !pic->IsValid() || pic->GetWidth() < 1) {
    DrawPicturePlaceholder(hdc, pszPath, x, y, nHeight, nWidth);
    return pic ? 0 : 13;
  }
  CImagePalette* pal = pic->GetPalette();
  HPALETTE oldPal = nullptr;
  if (pal && pal->GetHandle()) {
    oldPal = SelectPalette(hdc, pal->GetHandle(), TRUE);
    RealizePalette(hdc);
  }
  int lo = m_nSelAnchor < m_nSelEnd ? m_nSelAnchor : m_nSelEnd;
  int hi = m_nSelAnchor < m_nSelEnd ? m_nSelEnd : m_nSelAnchor;
  if (lo != -1 && m_nPos > lo && m_nPos < hi) {
    RECT rc{x, y, x + nWidth, y + nLineHeight};
    HBRUSH br = CreateSolidBrush(m_crSelBack);
    FillRect(hdc, &rc, br);
    DeleteObject(br);
  }
  // Drawn in the box layout reserved for it (a picture wider than the area
  // is scaled down there), so that it never spills over its neighbours.
  pic->GetImpl()->StretchDrawDC(hdc, x, y, nWidth, nHeight, 0, 0, pic->GetWidth(), pic->GetHeight());
  if (oldPal) SelectPalette(hdc, oldPal, TRUE);
  return 0;
}

int CQVTextEngine::DrawPicturePlaceholder(HDC hdc, LPCSTR pszPath, int x, int y, int nHeight, int nWidth) {
  const CQVEnginePicture* def = Shared().defaultPicture;
  if (def && def->GetWidth() > 0) {
    def->StretchDraw(hdc, x, y, def->GetWidth(), def->GetHeight());
    return 0;
  }
  Rectangle(hdc, x, y, x + nWidth, y + nHeight);
  RECT rc{x + 1, y + 1, x + nWidth - 1, y + nHeight - 1};
  if (pszPath) ExtTextOut(hdc, x + 1, y + 1, ETO_CLIPPED, &rc, pszPath, static_cast<UINT>(std::strlen(pszPath)), nullptr);
  return 0;
}
