#pragma once
// The object behind CLSID_QVZipUnzip.

#include <span>

#include "com/component.h"
#include "com/dispatch.h"
#include "qvzipunzip/IQVZipUnzip.h"

class CQVZipUnzip : public qv::com::DispatchImpl<CQVZipUnzip, IQVZipUnzip> {
 public:
  // Unpacked data larger than this is refused.
  static constexpr size_t kMaxOutput = size_t{256} << 20;

  static std::span<const qv::com::InterfaceEntry> InterfaceTable();
  // Empty: see IQVZipUnzip.h.
  static std::span<const qv::com::DispatchEntry> DispatchTable();

  // Fails while the setting QVZIPUNZIP_FAIL_SETTING is on.
  HRESULT FinalConstruct();

  HRESULT UnzipBuffer(HGLOBAL hIn, DWORD dwInSize, HGLOBAL* phOut, DWORD* pdwOutSize) override;
};
