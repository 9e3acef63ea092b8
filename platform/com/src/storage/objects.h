#pragma once
// The interface objects over a Document: storages, streams and enumerators.

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "com/storage.h"
#include "document.h"

namespace qv::storage {

// Fills a STATSTG for a node (the name unless STATFLAG_NONAME).
HRESULT fill_stat(const cfb::Node& node, const std::u16string& name, DWORD mode, DWORD flag, STATSTG* out);

// Checks grfMode bits: one access value, one sharing value, no unknown bits.
HRESULT check_mode(DWORD mode);

class StorageObject final : public IStorage {
 public:
  // node null: the document's root (followed through reverts).
  StorageObject(std::shared_ptr<Document> doc, std::shared_ptr<cfb::Node> node, DWORD mode);

  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override;
  ULONG Release() override;

  HRESULT CreateStream(const OLECHAR* pwcsName, DWORD grfMode, DWORD reserved1, DWORD reserved2,
                       IStream** ppstm) override;
  HRESULT OpenStream(const OLECHAR* pwcsName, void* reserved1, DWORD grfMode, DWORD reserved2,
                     IStream** ppstm) override;
  HRESULT CreateStorage(const OLECHAR* pwcsName, DWORD grfMode, DWORD reserved1, DWORD reserved2,
                        IStorage** ppstg) override;
  HRESULT OpenStorage(const OLECHAR* pwcsName, IStorage* pstgPriority, DWORD grfMode, SNB snbExclude,
                      DWORD reserved, IStorage** ppstg) override;
  HRESULT CopyTo(DWORD ciidExclude, const IID* rgiidExclude, SNB snbExclude, IStorage* pstgDest) override;
  HRESULT MoveElementTo(const OLECHAR* pwcsName, IStorage* pstgDest, const OLECHAR* pwcsNewName,
                        DWORD grfFlags) override;
  HRESULT Commit(DWORD grfCommitFlags) override;
  HRESULT Revert() override;
  HRESULT EnumElements(DWORD reserved1, void* reserved2, DWORD reserved3, IEnumSTATSTG** ppenum) override;
  HRESULT DestroyElement(const OLECHAR* pwcsName) override;
  HRESULT RenameElement(const OLECHAR* pwcsOldName, const OLECHAR* pwcsNewName) override;
  HRESULT SetElementTimes(const OLECHAR* pwcsName, const FILETIME* pctime, const FILETIME* patime,
                          const FILETIME* pmtime) override;
  HRESULT SetClass(REFCLSID clsid) override;
  HRESULT SetStateBits(DWORD grfStateBits, DWORD grfMask) override;
  HRESULT Stat(STATSTG* pstatstg, DWORD grfStatFlag) override;

 private:
  ~StorageObject();
  cfb::Node* node() const;
  HRESULT alive() const;
  bool can_write() const;
  HRESULT child_mode(DWORD grfMode, bool stream) const;
  HRESULT create_element(const OLECHAR* name, DWORD grfMode, uint8_t type, std::shared_ptr<cfb::Node>& out);

  std::atomic<ULONG> m_ref{1};
  std::shared_ptr<Document> m_doc;
  std::shared_ptr<cfb::Node> m_node;
  DWORD m_mode;
  uint32_t m_generation;
};

class StreamObject final : public IStream {
 public:
  StreamObject(std::shared_ptr<Document> doc, std::shared_ptr<cfb::Node> node, DWORD mode, uint64_t pos = 0);

  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override;
  ULONG Release() override;

  HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override;
  HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) override;
  HRESULT Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) override;
  HRESULT SetSize(ULARGE_INTEGER libNewSize) override;
  HRESULT CopyTo(IStream* pstm, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead, ULARGE_INTEGER* pcbWritten) override;
  HRESULT Commit(DWORD grfCommitFlags) override;
  HRESULT Revert() override;
  HRESULT LockRegion(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) override;
  HRESULT UnlockRegion(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) override;
  HRESULT Stat(STATSTG* pstatstg, DWORD grfStatFlag) override;
  HRESULT Clone(IStream** ppstm) override;

 private:
  ~StreamObject();
  HRESULT alive() const;
  HRESULT writable() const;

  std::atomic<ULONG> m_ref{1};
  std::shared_ptr<Document> m_doc;
  std::shared_ptr<cfb::Node> m_node;
  DWORD m_mode;
  uint32_t m_generation;
  uint64_t m_pos;
};

// A snapshot of a storage's elements at the time EnumElements was called.
class EnumObject final : public IEnumSTATSTG {
 public:
  struct Item {
    std::u16string name;
    STATSTG stat;  // without its name
  };
  EnumObject(std::shared_ptr<const std::vector<Item>> items, size_t pos);

  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT Next(ULONG celt, STATSTG* rgelt, ULONG* pceltFetched) override;
  HRESULT Skip(ULONG celt) override;
  HRESULT Reset() override;
  HRESULT Clone(IEnumSTATSTG** ppenum) override;

 private:
  ~EnumObject() = default;

  std::atomic<ULONG> m_ref{1};
  std::shared_ptr<const std::vector<Item>> m_items;
  size_t m_pos;
};

}  // namespace qv::storage
