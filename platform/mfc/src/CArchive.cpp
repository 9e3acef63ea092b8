// CArchive: buffering, scalars, counts and strings.

#include "mfc/CArchive.h"

#include <bit>
#include <climits>
#include <cstring>
#include <string>

#include "base/codepage.h"
#include "mfc/CFile.h"

static_assert(std::endian::native == std::endian::little, "archives are little-endian, as is the host");

CArchive::CArchive(CFile* pFile, UINT nMode, int nBufSize, void* lpBuf)
    : m_pFile(pFile), m_nMode(nMode) {
  if (nBufSize < 16) nBufSize = 16;
  m_nBufSize = static_cast<UINT>(nBufSize);
  if (lpBuf) {
    m_lpBufStart = static_cast<BYTE*>(lpBuf);
  } else {
    m_ownedBuf.reset(new BYTE[m_nBufSize]);
    m_lpBufStart = m_ownedBuf.get();
  }
  m_lpBufCur = m_lpBufStart;
  // Loading starts with an empty buffer; storing with all of it free.
  m_lpBufMax = IsLoading() ? m_lpBufStart : m_lpBufStart + m_nBufSize;
  if (m_pFile) m_strFileName = m_pFile->GetFilePath();
}

CArchive::~CArchive() {
  if (m_pFile != nullptr && !(m_nMode & bNoFlushOnDelete)) {
    try {
      Close();
    } catch (CException* e) {
      e->Delete();
    }
  }
  Abort();
}

UINT CArchive::GetObjectSchema() {
  UINT nResult = m_nObjectSchema;
  m_nObjectSchema = static_cast<UINT>(-1);
  return nResult;
}

void CArchive::Throw(int cause) const { AfxThrowArchiveException(cause, m_strFileName); }

// ---------------------------------------------------------------------------
// Buffer

void CArchive::FillBuffer(UINT nBytesNeeded) {
  if (!IsLoading()) Throw(CArchiveException::writeOnly);
  if (!m_pFile) Throw(CArchiveException::generic);
  // Keep the unread bytes, then read as much as the buffer takes.
  UINT nUnused = static_cast<UINT>(m_lpBufMax - m_lpBufCur);
  if (nUnused != 0 && m_lpBufCur != m_lpBufStart) std::memmove(m_lpBufStart, m_lpBufCur, nUnused);
  m_lpBufCur = m_lpBufStart;
  m_lpBufMax = m_lpBufStart + nUnused;
  UINT nTotal = nUnused + nBytesNeeded;
  if (nTotal > m_nBufSize) Throw(CArchiveException::generic);
  while (static_cast<UINT>(m_lpBufMax - m_lpBufStart) < nTotal) {
    UINT nRead = m_pFile->Read(m_lpBufMax, m_nBufSize - static_cast<UINT>(m_lpBufMax - m_lpBufStart));
    if (nRead == 0) break;
    m_lpBufMax += nRead;
  }
  if (static_cast<UINT>(m_lpBufMax - m_lpBufStart) < nTotal) Throw(CArchiveException::endOfFile);
}

UINT CArchive::Read(void* lpBuf, UINT nMax) {
  if (nMax == 0) return 0;
  if (!IsLoading()) Throw(CArchiveException::writeOnly);
  auto* out = static_cast<BYTE*>(lpBuf);
  UINT nLeft = nMax;
  // From the buffer first.
  UINT nTemp = static_cast<UINT>(m_lpBufMax - m_lpBufCur);
  if (nTemp > nLeft) nTemp = nLeft;
  std::memcpy(out, m_lpBufCur, nTemp);
  m_lpBufCur += nTemp;
  out += nTemp;
  nLeft -= nTemp;
  if (nLeft == 0 || !m_pFile) return nMax - nLeft;
  // Large remainders go straight from the file; the rest through the buffer.
  while (nLeft >= m_nBufSize) {
    UINT nRead = m_pFile->Read(out, nLeft - nLeft % m_nBufSize);
    if (nRead == 0) return nMax - nLeft;
    out += nRead;
    nLeft -= nRead;
  }
  while (nLeft > 0) {
    m_lpBufCur = m_lpBufMax = m_lpBufStart;
    UINT nRead = m_pFile->Read(m_lpBufStart, m_nBufSize);
    if (nRead == 0) break;
    m_lpBufMax = m_lpBufStart + nRead;
    nTemp = nRead < nLeft ? nRead : nLeft;
    std::memcpy(out, m_lpBufCur, nTemp);
    m_lpBufCur += nTemp;
    out += nTemp;
    nLeft -= nTemp;
  }
  return nMax - nLeft;
}

void CArchive::Write(const void* lpBuf, UINT nMax) {
  if (nMax == 0) return;
  if (!IsStoring()) Throw(CArchiveException::readOnly);
  if (!m_pFile) Throw(CArchiveException::generic);
  const auto* in = static_cast<const BYTE*>(lpBuf);
  UINT nTemp = static_cast<UINT>(m_lpBufMax - m_lpBufCur);
  if (nTemp > nMax) nTemp = nMax;
  std::memcpy(m_lpBufCur, in, nTemp);
  m_lpBufCur += nTemp;
  in += nTemp;
  nMax -= nTemp;
  if (nMax == 0) return;
  Flush();
  if (nMax >= m_nBufSize) {
    UINT nDirect = nMax - nMax % m_nBufSize;
    m_pFile->Write(in, nDirect);
    in += nDirect;
    nMax -= nDirect;
  }
  std::memcpy(m_lpBufCur, in, nMax);
  m_lpBufCur += nMax;
}

void CArchive::Flush() {
  if (!m_pFile) return;
  if (IsLoading()) {
    if (m_lpBufMax != m_lpBufCur) m_pFile->Seek(-static_cast<LONG>(m_lpBufMax - m_lpBufCur), CFile::current);
    m_lpBufCur = m_lpBufMax;
  } else {
    if (m_lpBufCur != m_lpBufStart) m_pFile->Write(m_lpBufStart, static_cast<UINT>(m_lpBufCur - m_lpBufStart));
    m_lpBufCur = m_lpBufStart;
  }
}

void CArchive::Close() {
  Flush();
  m_pFile = nullptr;
}

void CArchive::Abort() {
  m_pFile = nullptr;
  m_lpBufCur = m_lpBufStart;
  m_lpBufMax = IsLoading() ? m_lpBufStart : m_lpBufStart + m_nBufSize;
}

ULONGLONG CArchive::RemainingBytes() {
  ULONGLONG nBuffered = static_cast<ULONGLONG>(m_lpBufMax - m_lpBufCur);
  if (!m_pFile) return nBuffered;
  try {
    DWORD nLength = m_pFile->GetLength();
    DWORD nPos = m_pFile->GetPosition();
    return nBuffered + (nLength > nPos ? nLength - nPos : 0);
  } catch (CException* e) {
    // A file that cannot tell its length: no bound from here.
    e->Delete();
    return ULLONG_MAX;
  }
}

void CArchive::CheckReadCount(DWORD nCount, UINT nMinElementSize) {
  ULONGLONG nNeeded = static_cast<ULONGLONG>(nCount) * (nMinElementSize ? nMinElementSize : 1);
  if (nNeeded <= static_cast<ULONGLONG>(m_lpBufMax - m_lpBufCur)) return;
  if (nNeeded > RemainingBytes()) Throw(CArchiveException::endOfFile);
}

// ---------------------------------------------------------------------------
// Scalars

template <class T>
void CArchive::WriteScalar(T value) {
  if (!IsStoring()) Throw(CArchiveException::readOnly);
  if (m_lpBufCur + sizeof(T) > m_lpBufMax) Flush();
  std::memcpy(m_lpBufCur, &value, sizeof(T));
  m_lpBufCur += sizeof(T);
}

template <class T>
T CArchive::ReadScalar() {
  if (!IsLoading()) Throw(CArchiveException::writeOnly);
  if (m_lpBufCur + sizeof(T) > m_lpBufMax) FillBuffer(static_cast<UINT>(sizeof(T) - (m_lpBufMax - m_lpBufCur)));
  T value;
  std::memcpy(&value, m_lpBufCur, sizeof(T));
  m_lpBufCur += sizeof(T);
  return value;
}

CArchive& CArchive::operator<<(BYTE by) { WriteScalar(by); return *this; }
CArchive& CArchive::operator<<(WORD w) { WriteScalar(w); return *this; }
CArchive& CArchive::operator<<(LONG l) { WriteScalar(l); return *this; }
CArchive& CArchive::operator<<(DWORD dw) { WriteScalar(dw); return *this; }
CArchive& CArchive::operator<<(float f) { WriteScalar(f); return *this; }
CArchive& CArchive::operator<<(double d) { WriteScalar(d); return *this; }

CArchive& CArchive::operator>>(BYTE& by) { by = ReadScalar<BYTE>(); return *this; }
CArchive& CArchive::operator>>(WORD& w) { w = ReadScalar<WORD>(); return *this; }
CArchive& CArchive::operator>>(LONG& l) { l = ReadScalar<LONG>(); return *this; }
CArchive& CArchive::operator>>(DWORD& dw) { dw = ReadScalar<DWORD>(); return *this; }
CArchive& CArchive::operator>>(float& f) { f = ReadScalar<float>(); return *this; }
CArchive& CArchive::operator>>(double& d) { d = ReadScalar<double>(); return *this; }

// ---------------------------------------------------------------------------
// Counts

void CArchive::WriteCount(DWORD dwCount) {
  if (dwCount < 0xFFFF) {
    *this << static_cast<WORD>(dwCount);
  } else {
    *this << static_cast<WORD>(0xFFFF);
    *this << dwCount;
  }
}

DWORD CArchive::ReadCount() {
  WORD wCount;
  *this >> wCount;
  if (wCount != 0xFFFF) return wCount;
  DWORD dwCount;
  *this >> dwCount;
  return dwCount;
}

// ---------------------------------------------------------------------------
// Strings

CArchive& AFXAPI operator<<(CArchive& ar, const CString& string) {
  DWORD nLen = static_cast<DWORD>(string.GetLength());
  if (nLen < 255) {
    ar << static_cast<BYTE>(nLen);
  } else if (nLen < 0xFFFE) {
    ar << static_cast<BYTE>(0xFF);
    ar << static_cast<WORD>(nLen);
  } else {
    ar << static_cast<BYTE>(0xFF);
    ar << static_cast<WORD>(0xFFFF);
    ar << nLen;
  }
  ar.Write(static_cast<LPCSTR>(string), nLen);
  return ar;
}

namespace {

constexpr DWORD kUnicodeMarker = 0xFFFFFFFEu;

// The length prefix; kUnicodeMarker for the marker of Unicode text.
DWORD read_string_length(CArchive& ar) {
  BYTE bLen;
  ar >> bLen;
  if (bLen < 0xFF) return bLen;
  WORD wLen;
  ar >> wLen;
  if (wLen == 0xFFFE) return kUnicodeMarker;
  if (wLen < 0xFFFF) return wLen;
  DWORD dwLen;
  ar >> dwLen;
  return dwLen;
}

}  // namespace

CArchive& AFXAPI operator>>(CArchive& ar, CString& string) {
  DWORD nLen = read_string_length(ar);
  if (nLen == kUnicodeMarker) {
    nLen = read_string_length(ar);
    if (nLen == kUnicodeMarker || nLen > static_cast<DWORD>(INT_MAX / 2))
      AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    ar.CheckReadCount(nLen, 2);
    std::u16string wide(nLen, u'\0');
    UINT nBytes = nLen * 2;
    if (ar.Read(wide.data(), nBytes) != nBytes)
      AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
    std::string narrow = qv::utf16_to_cp1252(wide);
    string = CString(narrow.data(), static_cast<int>(narrow.size()));
    return ar;
  }
  if (nLen > static_cast<DWORD>(INT_MAX - 64)) AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
  if (nLen == 0) {
    string.Empty();
    return ar;
  }
  ar.CheckReadCount(nLen, 1);
  LPSTR p = string.GetBufferSetLength(static_cast<int>(nLen));
  if (ar.Read(p, nLen) != nLen) {
    string.Empty();
    AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
  }
  string.ReleaseBuffer(static_cast<int>(nLen));
  return ar;
}
