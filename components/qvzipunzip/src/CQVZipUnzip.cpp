#include "CQVZipUnzip.h"

#include <cstring>

#include "base/globalmem.h"
#include "kernel/settings.h"
#include "zip_reader.h"

std::span<const qv::com::InterfaceEntry> CQVZipUnzip::InterfaceTable() {
  static constexpr qv::com::InterfaceEntry table[] = {
      qv::com::Interface<CQVZipUnzip, IQVZipUnzip>(IID_IQVZipUnzip),
      qv::com::Interface<CQVZipUnzip, IDispatch>(IID_IDispatch)};
  return table;
}

std::span<const qv::com::DispatchEntry> CQVZipUnzip::DispatchTable() { return {}; }

HRESULT CQVZipUnzip::FinalConstruct() {
  return qv::settings::get_bool(QVZIPUNZIP_FAIL_SETTING) ? E_FAIL : S_OK;
}

HRESULT CQVZipUnzip::UnzipBuffer(HGLOBAL hIn, DWORD dwInSize, HGLOBAL* phOut, DWORD* pdwOutSize) {
  if (phOut) *phOut = nullptr;
  if (pdwOutSize) *pdwOutSize = 0;
  if (!phOut || !pdwOutSize) return E_POINTER;
  if (!hIn) return E_HANDLE;
  SIZE_T blockSize = GlobalSize(hIn);
  if (blockSize == 0 && dwInSize > 0) return E_HANDLE;
  if (dwInSize > blockSize) return E_INVALIDARG;
  const auto* in = static_cast<const uint8_t*>(GlobalLock(hIn));
  if (!in && dwInSize > 0) return E_HANDLE;

  std::vector<uint8_t> out;
  qv::zip::Status status = qv::zip::unzip_first(in, in ? dwInSize : 0, kMaxOutput, out);
  if (in) GlobalUnlock(hIn);
  switch (status) {
    case qv::zip::Status::Ok:
      break;
    case qv::zip::Status::NotZip:
    case qv::zip::Status::Damaged:
      return HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
    case qv::zip::Status::Unsupported:
      return HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED);
    case qv::zip::Status::TooLarge:
      return E_OUTOFMEMORY;
  }

  // A moveable block of 0 bytes would be a discarded one; an empty result
  // still gets a usable block.
  HGLOBAL hOut = GlobalAlloc(GMEM_MOVEABLE, out.empty() ? 1 : out.size());
  if (!hOut) return E_OUTOFMEMORY;
  void* p = GlobalLock(hOut);
  if (!p) {
    GlobalFree(hOut);
    return E_OUTOFMEMORY;
  }
  if (!out.empty()) std::memcpy(p, out.data(), out.size());
  GlobalUnlock(hOut);
  *phOut = hOut;
  *pdwOutSize = static_cast<DWORD>(out.size());
  return S_OK;
}
