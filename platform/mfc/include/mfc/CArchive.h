#pragma once
// CArchive: the binary serialisation stream of MFC 4.2, byte for byte.
// Scalars are little-endian; counts take a WORD, or 0xFFFF and a DWORD;
// strings take a length prefix of one byte, or 0xFF and a WORD, or 0xFF,
// 0xFFFF and a DWORD; objects are written with class tags and schemas and
// written only once per archive (later writes refer back by index).
//
// Loading treats the data as outside input: a short file, an index that
// refers to nothing, a class that is unknown or not of the expected kind
// throw CArchiveException, and nothing is allocated for a count or length
// that the rest of the data cannot hold. Objects nested more than
// qv::mfc::kMaxObjectDepth deep (each read from inside the previous one's
// Serialize) throw CArchiveException::generic rather than exhaust the stack.

#include <memory>
#include <unordered_map>
#include <vector>

#include "mfc/CException.h"
#include "mfc/CObject.h"
#include "mfc/CString.h"

class CFile;
class CDocument;

class CArchive {
 public:
  enum Mode { store = 0, load = 1, bNoFlushOnDelete = 2, bNoByteSwap = 4 };

  // lpBuf, when given, is used as the buffer (nBufSize bytes) and not freed.
  CArchive(CFile* pFile, UINT nMode, int nBufSize = 4096, void* lpBuf = nullptr);
  // Closes the archive (flushing a storing one) unless bNoFlushOnDelete.
  ~CArchive();
  CArchive(const CArchive&) = delete;
  CArchive& operator=(const CArchive&) = delete;

  BOOL IsLoading() const { return (m_nMode & load) != 0; }
  BOOL IsStoring() const { return (m_nMode & load) == 0; }
  BOOL IsByteSwapping() const { return FALSE; }
  BOOL IsBufferEmpty() const { return m_lpBufCur == m_lpBufMax; }
  CFile* GetFile() const { return m_pFile; }
  // The schema of the object being loaded; reading it resets it to -1.
  UINT GetObjectSchema();
  void SetObjectSchema(UINT nSchema) { m_nObjectSchema = nSchema; }

  // Raw bytes. Read returns the count read, short at the end of the data.
  UINT Read(void* lpBuf, UINT nMax);
  void Write(const void* lpBuf, UINT nMax);
  // Storing: writes the buffer to the file. Loading: gives the unread part
  // of the buffer back to the file (seeks back).
  void Flush();
  void Close();
  // Closes without writing the buffer.
  void Abort();

  CObject* ReadObject(const CRuntimeClass* pClass);
  void WriteObject(const CObject* pOb);
  CRuntimeClass* ReadClass(const CRuntimeClass* pClassRefRequested = nullptr, UINT* pSchema = nullptr,
                           DWORD* pObTag = nullptr);
  void WriteClass(const CRuntimeClass* pClassRef);
  void SerializeClass(const CRuntimeClass* pClassRef);
  // Records an object as written/read without writing or reading it, so
  // that later references to it resolve.
  void MapObject(const CObject* pOb);
  void SetStoreParams(UINT /*nHashSize*/ = 2053, UINT /*nBlockSize*/ = 128) {}
  void SetLoadParams(UINT /*nGrowBy*/ = 1024) {}

  DWORD ReadCount();
  void WriteCount(DWORD dwCount);
  // Throws CArchiveException::endOfFile when the rest of the data is too
  // short for nCount elements of at least nMinElementSize bytes each; the
  // loaders call it before allocating for a count read from the data.
  void CheckReadCount(DWORD nCount, UINT nMinElementSize);

  CArchive& operator<<(BYTE by);
  CArchive& operator<<(WORD w);
  CArchive& operator<<(LONG l);
  CArchive& operator<<(DWORD dw);
  CArchive& operator<<(float f);
  CArchive& operator<<(double d);
  // int is LONG and unsigned is DWORD here, as on Windows. There is no
  // operator for the 64-bit long of this platform, so that a Windows long
  // (32 bits) cannot silently be written as 8 bytes.
  CArchive& operator<<(short w) { return *this << static_cast<WORD>(w); }
  CArchive& operator<<(char ch) { return *this << static_cast<BYTE>(ch); }

  CArchive& operator>>(BYTE& by);
  CArchive& operator>>(WORD& w);
  CArchive& operator>>(LONG& l);
  CArchive& operator>>(DWORD& dw);
  CArchive& operator>>(float& f);
  CArchive& operator>>(double& d);
  CArchive& operator>>(short& w) { return *this >> reinterpret_cast<WORD&>(w); }
  CArchive& operator>>(char& ch) { return *this >> reinterpret_cast<BYTE&>(ch); }

  CDocument* m_pDocument = nullptr;
  CString m_strFileName;

 private:
  // What a slot of the load map holds.
  enum class Slot : BYTE { Null, Class, Object, Dead };
  struct LoadEntry {
    Slot kind;
    void* p;
  };

  void FillBuffer(UINT nBytesNeeded);
  void CheckMapCount();
  [[noreturn]] void Throw(int cause) const;
  void EnsureLoadMap();
  void EnsureStoreMap();
  ULONGLONG RemainingBytes();
  template <class T>
  void WriteScalar(T value);
  template <class T>
  T ReadScalar();

  CFile* m_pFile;
  UINT m_nMode;
  UINT m_nBufSize;
  std::unique_ptr<BYTE[]> m_ownedBuf;
  BYTE* m_lpBufStart;
  BYTE* m_lpBufCur;
  BYTE* m_lpBufMax;
  UINT m_nObjectSchema = static_cast<UINT>(-1);
  int m_nObjectDepth = 0;  // objects being read inside one another
  DWORD m_nMapCount = 0;
  bool m_bMapReady = false;
  std::vector<LoadEntry> m_loadMap;
  std::unordered_map<const void*, DWORD> m_storeMap;
  std::unordered_map<const CRuntimeClass*, UINT> m_schemaMap;
};

CArchive& AFXAPI operator<<(CArchive& ar, const CObject* pOb);
CArchive& AFXAPI operator>>(CArchive& ar, CObject*& pOb);
CArchive& AFXAPI operator>>(CArchive& ar, const CObject*& pOb);

// Strings: the length prefix and the bytes. Reading also accepts the
// Unicode form (0xFF 0xFFFE, then a length and UTF-16 text), converted to
// cp1252.
CArchive& AFXAPI operator<<(CArchive& ar, const CString& string);
CArchive& AFXAPI operator>>(CArchive& ar, CString& string);

namespace qv::mfc {
constexpr int kMaxObjectDepth = 1000;

// Bytes of the archive forms, for callers that size or check archive data.
// The number of bytes a string of nLength characters takes in an archive.
inline ULONGLONG archived_string_size(ULONGLONG nLength) {
  return nLength + (nLength < 255 ? 1 : nLength < 0xFFFE ? 3 : 7);
}
}  // namespace qv::mfc
