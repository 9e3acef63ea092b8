#pragma once
// The compression component QVZipUnzip: unpacks zip data held in global
// memory blocks.
//
// Callers create it in-process by its class id, which is a setting of the
// installation; the sample installation registers the class under
// CLSID_QVZipUnzip_Sample below (library QVZipUnzip.dll, self-registering
// through DllRegisterServer).
//
// IQVZipUnzip derives from IDispatch like the maker's other interfaces;
// UnzipBuffer is its first method after those of IDispatch and is reached
// through the interface only (a fixed block's handle is an address, which
// no automation type carries): GetIDsOfNames knows no names and Invoke no ids.

#include "com/oaidl.h"

// {32558283-2F94-4911-A109-2081D4F474EF}
QV_DEFINE_GUID(IID_IQVZipUnzip, 0x32558283, 0x2F94, 0x4911, 0xA1, 0x09, 0x20, 0x81, 0xD4, 0xF4, 0x74, 0xEF);
// {DBCBFD9D-FDE7-4C86-8B36-CD20CCD70FC6}
QV_DEFINE_GUID(CLSID_QVZipUnzip_Sample, 0xDBCBFD9D, 0xFDE7, 0x4C86, 0x8B, 0x36, 0xCD, 0x20, 0xCC, 0xD7, 0x0F,
               0xC6);

// Setting (qv::settings) that makes the creation of the object fail, so that
// callers' failure paths can be tested.
#define QVZIPUNZIP_FAIL_SETTING "FailQVZipUnzip"

struct IQVZipUnzip : public IDispatch {
  // Unpacks the zip data in the first dwInSize bytes of hIn (a global block,
  // fixed or moveable; it is left as it is). The data is the first entry of
  // a zip archive ("PK\3\4" local header), stored or deflated; its CRC-32 is
  // checked. On success *phOut is a new moveable global block, not locked,
  // that the caller frees with GlobalFree, and *pdwOutSize the number of
  // unpacked bytes in it (the block may be larger). On failure *phOut is
  // null and *pdwOutSize 0:
  //   E_POINTER        phOut or pdwOutSize null
  //   E_HANDLE         hIn is not a live global block
  //   E_INVALIDARG     dwInSize is larger than the block
  //   HRESULT_FROM_WIN32(ERROR_INVALID_DATA)   not zip data, or damaged
  //   HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED)  encrypted, or neither stored nor deflated
  //   E_OUTOFMEMORY    the unpacked data would pass 256 MiB, or no memory
  virtual HRESULT UnzipBuffer(HGLOBAL hIn, DWORD dwInSize, HGLOBAL* phOut, DWORD* pdwOutSize) = 0;

 protected:
  ~IQVZipUnzip() = default;
};
