#pragma once
// COleStreamFile: a CFile over a stream of a structured storage, so that a
// CArchive reads and writes it. Failures of the stream throw CFileException
// (its m_lOsError holds the stream's HRESULT); OpenStream and CreateStream
// report them through their optional exception object instead.

#include "com/storage.h"
#include "mfc/CFile.h"

class COleStreamFile : public CFile {
  DECLARE_DYNAMIC(COleStreamFile)
 public:
  // A given stream is attached as with Attach.
  explicit COleStreamFile(LPSTREAM lpStream = nullptr);
  ~COleStreamFile() override;

  // Opens (or creates) the named stream of a storage; the CFile mode flags
  // are the STGM flags of the same values. The stream belongs to this object
  // and is released by Close or the destructor.
  BOOL OpenStream(LPSTORAGE lpStorage, LPCSTR lpszStreamName, DWORD nOpenFlags = modeReadWrite | shareExclusive,
                  CFileException* pError = nullptr);
  BOOL CreateStream(LPSTORAGE lpStorage, LPCSTR lpszStreamName,
                    DWORD nOpenFlags = modeReadWrite | shareExclusive | modeCreate, CFileException* pError = nullptr);

  // Uses a stream the caller holds: the destructor leaves it alone (Close
  // still releases it), Detach hands it back.
  void Attach(LPSTREAM lpStream);
  LPSTREAM Detach();
  IStream* GetStream() const { return m_lpStream; }

  // A stream file has no disk file to open: fails with cause generic.
  BOOL Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr) override;
  UINT Read(void* lpBuf, UINT nCount) override;
  void Write(const void* lpBuf, UINT nCount) override;
  LONG Seek(LONG lOff, UINT nFrom) override;
  DWORD GetPosition() const override;
  DWORD GetLength() const override;
  void SetLength(DWORD dwNewLen) override;
  void Flush() override;
  void Close() override;
  void Abort() override;

  // The CFileException cause of a storage HRESULT.
  static int CauseOf(HRESULT hr);

 protected:
  [[noreturn]] void ThrowFailure(HRESULT hr) const;
  BOOL OpenOrCreate(LPSTORAGE lpStorage, LPCSTR lpszStreamName, DWORD nOpenFlags, bool create,
                    CFileException* pError);

  LPSTREAM m_lpStream;
};
