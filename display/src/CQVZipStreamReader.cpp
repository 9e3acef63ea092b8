// A stream read whole, unpacked when it is zip data.

#include "display/CQVZipStreamReader.h"

#include <cstring>

#include "base/globalmem.h"
#include "com/objbase.h"
#include "dialogs/msgbox.h"
#include "mfc/CException.h"
#include "qvzipunzip/IQVZipUnzip.h"

CQVZipStreamReader::~CQVZipStreamReader() { Close(); }

// Takes things down from the user to the used: the archive reads through the memory file, and the
// memory file reads the block. It can be called again at any time, since each member is tested and
// then reset.
void CQVZipStreamReader::Close() {
  if (m_pArchive) {
    try {
      m_pArchive->Close();
    } catch (CException* e) {
      e->Delete();
    }
    m_pArchive.reset();
  }
  if (m_pMemFile) {
    m_pMemFile->Detach();  // the bytes are the block's
    m_pMemFile.reset();
  }
  if (m_stream.GetStream()) m_stream.Close();
  if (m_hBlock) {
    GlobalUnlock(m_hBlock);
    GlobalFree(m_hBlock);
  }
  m_hBlock = nullptr;
  m_pBytes = nullptr;
  m_nSize = 0;
}

BOOL CQVZipStreamReader::Open(LPSTORAGE storage, LPCSTR streamName, BOOL bArchive) {
  Close();
  if (!storage || !m_stream.OpenStream(storage, streamName, CFile::modeRead | CFile::shareExclusive)) return FALSE;
  const DWORD length = m_stream.GetLength();
  if (length > kMaxStream) {
    Close();
    return FALSE;
  }
  // An empty stream still gets a block of one byte, so Open succeeds with a size of 0.
  HGLOBAL block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, length ? length : 1);
  if (!block) {
    Close();
    return FALSE;
  }
  auto* bytes = static_cast<BYTE*>(GlobalLock(block));
  if (m_stream.Read(bytes, length) != length) {
    GlobalUnlock(block);
    GlobalFree(block);
    Close();
    return FALSE;
  }
  m_hBlock = block;
  m_pBytes = bytes;
  m_nSize = length;
  // Zip data begins with the letters PK; other data is kept as read.
  if (length >= 2 && bytes[0] == 'P' && bytes[1] == 'K') {
    IQVZipUnzip* zip = nullptr;
    if (FAILED(CoCreateInstance(CLSID_QVZipUnzip_Sample, nullptr, CLSCTX_INPROC_SERVER, IID_IQVZipUnzip,
                                reinterpret_cast<void**>(&zip))) ||
        !zip) {
      ::MessageBoxA(nullptr, "CoCreateInstance fail on CLSID_QVZipUnzip", "", MB_OK);
      Close();
      return FALSE;
    }
    HGLOBAL out = nullptr;
    DWORD outSize = 0;
    GlobalUnlock(block);
    const HRESULT hr = zip->UnzipBuffer(block, length, &out, &outSize);
    zip->Release();
    GlobalFree(block);
    // The packed block is freed by now, so the members are cleared before the failure test;
    // otherwise Close would free it a second time.
    m_hBlock = nullptr;
    m_pBytes = nullptr;
    m_nSize = 0;
    if (FAILED(hr) || !out) {
      Close();
      return FALSE;
    }
    m_hBlock = out;
    m_pBytes = static_cast<BYTE*>(GlobalLock(out));
    m_nSize = outSize;
  }
  if (bArchive && m_nSize > 0) {
    // The memory file works on the block itself, without a copy, so the block has to outlive it.
    m_pMemFile = std::make_unique<CMemFile>(m_pBytes, static_cast<UINT>(m_nSize));
    m_pArchive = std::make_unique<CArchive>(m_pMemFile.get(), CArchive::load, 4096);
  }
  return TRUE;
}
