#pragma once
// A copying enumerator over a snapshot of items, shared by its clones.

#include <memory>
#include <new>
#include <vector>

#include "single_interface.h"

namespace qv::com::detail {

// Copy(dest, src) makes an owned copy for the caller; Destroy releases one
// the snapshot owns.
template <class Interface, class Item, const IID& Iid, class Traits>
class Enumerator final : public SingleInterface<Interface, Iid> {
 public:
  // Takes over the items (already owned copies).
  static HRESULT Create(std::vector<Item> items, Interface** out) {
    if (!out) return E_POINTER;
    Items* raw = new (std::nothrow) Items;
    if (!raw) {
      for (Item& item : items) Traits::Destroy(&item);
      return E_OUTOFMEMORY;
    }
    raw->list = std::move(items);
    std::shared_ptr<Items> shared(raw);
    auto* e = new (std::nothrow) Enumerator(std::move(shared), 0);
    if (!e) return E_OUTOFMEMORY;
    *out = e;
    return S_OK;
  }

  HRESULT Next(ULONG celt, Item* out, ULONG* fetched) override {
    if (fetched) *fetched = 0;
    if (!out || (celt > 1 && !fetched)) return E_POINTER;
    ULONG n = 0;
    while (n < celt && pos_ < items_->list.size()) {
      HRESULT hr = Traits::Copy(&out[n], items_->list[pos_]);
      if (FAILED(hr)) {
        for (ULONG k = 0; k < n; ++k) Traits::Destroy(&out[k]);
        return hr;
      }
      ++n;
      ++pos_;
    }
    if (fetched) *fetched = n;
    return n == celt ? S_OK : S_FALSE;
  }
  HRESULT Skip(ULONG celt) override {
    size_t left = items_->list.size() - pos_;
    if (celt > left) {
      pos_ = items_->list.size();
      return S_FALSE;
    }
    pos_ += celt;
    return S_OK;
  }
  HRESULT Reset() override {
    pos_ = 0;
    return S_OK;
  }
  HRESULT Clone(Interface** out) override {
    if (!out) return E_POINTER;
    auto* e = new (std::nothrow) Enumerator(items_, pos_);
    if (!e) return E_OUTOFMEMORY;
    *out = e;
    return S_OK;
  }

 private:
  struct Items {
    std::vector<Item> list;
    ~Items() {
      for (Item& item : list) Traits::Destroy(&item);
    }
  };

  Enumerator(std::shared_ptr<Items> items, size_t pos) : items_(std::move(items)), pos_(pos) {}
  ~Enumerator() override = default;

  std::shared_ptr<Items> items_;
  size_t pos_;
};

}  // namespace qv::com::detail
