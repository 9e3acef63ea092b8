#include "mfc/COleStreamFile.h"

#include "base/codepage.h"
#include "com/objbase.h"

IMPLEMENT_DYNAMIC(COleStreamFile, CFile)

COleStreamFile::COleStreamFile(LPSTREAM lpStream) : m_lpStream(nullptr) {
  if (lpStream) Attach(lpStream);
}

COleStreamFile::~COleStreamFile() {
  // The base destructor cannot reach this class's Close.
  if (m_lpStream && m_bCloseOnDelete) Abort();
}

int COleStreamFile::CauseOf(HRESULT hr) {
  switch (hr) {
    case S_OK:
      return CFileException::none;
    case STG_E_FILENOTFOUND:
      return CFileException::fileNotFound;
    case STG_E_PATHNOTFOUND:
    case STG_E_INVALIDNAME:
      return CFileException::badPath;
    case STG_E_TOOMANYOPENFILES:
      return CFileException::tooManyOpenFiles;
    case STG_E_ACCESSDENIED:
    case STG_E_INVALIDFLAG:
      return CFileException::accessDenied;
    case STG_E_SHAREVIOLATION:
      return CFileException::sharingViolation;
    case STG_E_LOCKVIOLATION:
      return CFileException::lockViolation;
    case STG_E_MEDIUMFULL:
      return CFileException::diskFull;
    case STG_E_READFAULT:
    case STG_E_WRITEFAULT:
      return CFileException::hardIO;
    case STG_E_INVALIDHANDLE:
    case STG_E_REVERTED:
    case STG_E_INVALIDHEADER:
    case STG_E_DOCFILECORRUPT:
      return CFileException::invalidFile;
    case STG_E_INVALIDFUNCTION:
      return CFileException::badSeek;
    default:
      return CFileException::generic;
  }
}

void COleStreamFile::ThrowFailure(HRESULT hr) const { AfxThrowFileException(CauseOf(hr), hr, m_strFileName); }

BOOL COleStreamFile::OpenOrCreate(LPSTORAGE lpStorage, LPCSTR lpszStreamName, DWORD nOpenFlags, bool create,
                                  CFileException* pError) {
  if (m_lpStream) Close();
  HRESULT hr = STG_E_INVALIDPOINTER;
  IStream* stream = nullptr;
  if (lpStorage && lpszStreamName) {
    std::u16string name = qv::cp1252_to_utf16(lpszStreamName);
    // The CFile text and binary flags mean nothing to a stream.
    DWORD mode = nOpenFlags & ~static_cast<DWORD>(typeText | typeBinary);
    hr = create ? lpStorage->CreateStream(name.c_str(), mode, 0, 0, &stream)
                : lpStorage->OpenStream(name.c_str(), nullptr, mode, 0, &stream);
  }
  if (FAILED(hr)) {
    if (pError) {
      pError->m_cause = CauseOf(hr);
      pError->m_lOsError = hr;
      pError->m_strFileName = lpszStreamName;
    }
    return FALSE;
  }
  m_lpStream = stream;
  m_bCloseOnDelete = TRUE;
  m_strFileName = lpszStreamName;
  return TRUE;
}

BOOL COleStreamFile::OpenStream(LPSTORAGE lpStorage, LPCSTR lpszStreamName, DWORD nOpenFlags,
                                CFileException* pError) {
  return OpenOrCreate(lpStorage, lpszStreamName, nOpenFlags, false, pError);
}

BOOL COleStreamFile::CreateStream(LPSTORAGE lpStorage, LPCSTR lpszStreamName, DWORD nOpenFlags,
                                  CFileException* pError) {
  return OpenOrCreate(lpStorage, lpszStreamName, nOpenFlags, true, pError);
}

void COleStreamFile::Attach(LPSTREAM lpStream) {
  m_lpStream = lpStream;
  m_bCloseOnDelete = FALSE;
  m_strFileName.Empty();
  STATSTG st;
  if (lpStream && SUCCEEDED(lpStream->Stat(&st, STATFLAG_DEFAULT)) && st.pwcsName) {
    m_strFileName = qv::utf16_to_cp1252(st.pwcsName).c_str();
    CoTaskMemFree(st.pwcsName);
  }
}

LPSTREAM COleStreamFile::Detach() {
  LPSTREAM stream = m_lpStream;
  m_lpStream = nullptr;
  m_bCloseOnDelete = FALSE;
  m_strFileName.Empty();
  return stream;
}

BOOL COleStreamFile::Open(LPCSTR lpszFileName, UINT, CFileException* pError) {
  if (pError) {
    pError->m_cause = CFileException::generic;
    pError->m_lOsError = E_NOTIMPL;
    pError->m_strFileName = lpszFileName;
  }
  return FALSE;
}

UINT COleStreamFile::Read(void* lpBuf, UINT nCount) {
  if (!m_lpStream) AfxThrowFileException(CFileException::invalidFile, STG_E_INVALIDHANDLE, m_strFileName);
  if (nCount == 0) return 0;
  ULONG got = 0;
  HRESULT hr = m_lpStream->Read(lpBuf, nCount, &got);
  if (FAILED(hr)) ThrowFailure(hr);
  return got;
}

void COleStreamFile::Write(const void* lpBuf, UINT nCount) {
  if (!m_lpStream) AfxThrowFileException(CFileException::invalidFile, STG_E_INVALIDHANDLE, m_strFileName);
  if (nCount == 0) return;
  ULONG put = 0;
  HRESULT hr = m_lpStream->Write(lpBuf, nCount, &put);
  if (FAILED(hr)) ThrowFailure(hr);
  if (put != nCount) AfxThrowFileException(CFileException::diskFull, STG_E_MEDIUMFULL, m_strFileName);
}

LONG COleStreamFile::Seek(LONG lOff, UINT nFrom) {
  if (!m_lpStream) AfxThrowFileException(CFileException::invalidFile, STG_E_INVALIDHANDLE, m_strFileName);
  if (nFrom > end) AfxThrowFileException(CFileException::badSeek, STG_E_INVALIDFUNCTION, m_strFileName);
  LARGE_INTEGER move{};
  move.QuadPart = lOff;
  ULARGE_INTEGER pos{};
  // From the start a negative offset would count as a huge unsigned one.
  HRESULT hr = (nFrom == begin && lOff < 0) ? STG_E_INVALIDFUNCTION : m_lpStream->Seek(move, nFrom, &pos);
  if (FAILED(hr)) ThrowFailure(hr);
  return static_cast<LONG>(pos.QuadPart);
}

DWORD COleStreamFile::GetPosition() const {
  if (!m_lpStream) AfxThrowFileException(CFileException::invalidFile, STG_E_INVALIDHANDLE, m_strFileName);
  LARGE_INTEGER zero{};
  ULARGE_INTEGER pos{};
  HRESULT hr = m_lpStream->Seek(zero, STREAM_SEEK_CUR, &pos);
  if (FAILED(hr)) ThrowFailure(hr);
  return static_cast<DWORD>(pos.QuadPart);
}

DWORD COleStreamFile::GetLength() const {
  if (!m_lpStream) AfxThrowFileException(CFileException::invalidFile, STG_E_INVALIDHANDLE, m_strFileName);
  STATSTG st;
  HRESULT hr = m_lpStream->Stat(&st, STATFLAG_NONAME);
  if (FAILED(hr)) ThrowFailure(hr);
  return static_cast<DWORD>(st.cbSize.QuadPart);
}

void COleStreamFile::SetLength(DWORD dwNewLen) {
  if (!m_lpStream) AfxThrowFileException(CFileException::invalidFile, STG_E_INVALIDHANDLE, m_strFileName);
  ULARGE_INTEGER size{};
  size.QuadPart = dwNewLen;
  HRESULT hr = m_lpStream->SetSize(size);
  if (FAILED(hr)) ThrowFailure(hr);
}

void COleStreamFile::Flush() {
  if (!m_lpStream) return;
  HRESULT hr = m_lpStream->Commit(STGC_DEFAULT);
  if (FAILED(hr)) ThrowFailure(hr);
}

void COleStreamFile::Close() {
  if (m_lpStream) m_lpStream->Release();
  m_lpStream = nullptr;
  m_bCloseOnDelete = FALSE;
  m_strFileName.Empty();
}

void COleStreamFile::Abort() { Close(); }
