#pragma once
// Handle tables. Every Windows handle the layer gives out is a small 32-bit
// value: bit 31 clear, bits 26-30 the kind, bits 18-25 a generation, bits
// 0-17 the slot. A value of another kind, or of a slot that was freed and
// reused since, is refused, so stale and wrong handles are detected.
// A table made with tag bits gives the low ones of the generation field to a
// tag fixed when the handle is made (windows carry their process's slot in
// the installation, so that handles of two processes never coincide).

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <typeinfo>
#include <vector>

#include "base/windef.h"

namespace qv {

enum class HandleKind : uint8_t {
  None = 0,
  Window, DC, Bitmap, Brush, Pen, Font, Region, Palette, Menu, Icon, Cursor,
  Accel, Key, Module, File, Find, Global, Event, Thread, Process, ImageList,
  DeferPos, Resource, EventSource, Mutex, Other, Snapshot, Token,
  Count_
};
static_assert(static_cast<int>(HandleKind::Count_) <= 32);

// Base of every object a handle refers to.
struct HandleObject {
  virtual ~HandleObject() = default;
};

class HandleTable {
 public:
  explicit HandleTable(HandleKind kind, unsigned tag_bits = 0) : m_kind(kind), m_tag_bits(tag_bits) {}
  HandleTable(const HandleTable&) = delete;
  HandleTable& operator=(const HandleTable&) = delete;

  // Stores obj and returns its handle value (never 0). Returns 0 when the
  // table is full.
  uint32_t add(std::shared_ptr<HandleObject> obj);
  // The object of a live handle of this table's kind, else null.
  std::shared_ptr<HandleObject> get(uint32_t value) const;
  // The object as a T, else null. The reference get() took is handed on, and
  // an object whose own type is T needs no dynamic_cast.
  template <class T>
  std::shared_ptr<T> get_as(uint32_t value) const {
    std::shared_ptr<HandleObject> obj = get(value);
    if (!obj) return nullptr;
    HandleObject* raw = obj.get();
    T* typed = typeid(*raw) == typeid(T) ? static_cast<T*>(raw) : dynamic_cast<T*>(raw);
    if (!typed) return nullptr;
    return std::shared_ptr<T>(std::move(obj), typed);
  }
  // Frees the slot and returns the object it held (null for a bad handle).
  std::shared_ptr<HandleObject> remove(uint32_t value);
  // Every live handle value, in slot order.
  std::vector<uint32_t> handles() const;
  size_t size() const;
  HandleKind kind() const { return m_kind; }
  // The tag of the handles made from now on (masked to the tag bits).
  void set_tag(uint32_t tag);
  // The tag a value of this table carries.
  uint32_t tag_of(uint32_t value) const;

  static constexpr uint32_t kMaxSlots = (1u << 18) - 1;

 private:
  struct Slot {
    std::shared_ptr<HandleObject> obj;
    uint8_t generation = 0;
    uint8_t tag = 0;
  };
  bool decode(uint32_t value, size_t& slot) const;

  uint32_t encode(const Slot& s, size_t slot) const;

  // Guards the slots. Every hold is a few loads and stores (a look-up copies
  // one reference), far shorter than a mutex's own bookkeeping, so a waiter
  // spins a little and then yields its time.
  class SlotLock {
   public:
    void lock() {
      for (unsigned spins = 0; m_held.exchange(true, std::memory_order_acquire);) {
        while (m_held.load(std::memory_order_relaxed)) {
          if (++spins < 64) {
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
          } else {
            std::this_thread::yield();
          }
        }
      }
    }
    void unlock() { m_held.store(false, std::memory_order_release); }

   private:
    std::atomic<bool> m_held{false};
  };

  HandleKind m_kind;
  unsigned m_tag_bits = 0;
  uint8_t m_tag = 0;
  mutable SlotLock m_lock;
  std::vector<Slot> m_slots;  // slot i holds handle index i + 1
  std::vector<uint32_t> m_free;
  size_t m_live = 0;
};

HandleKind handle_kind(uint32_t value);

inline uint32_t handle_value(const void* h) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(h));
}
template <class H>
inline H make_handle(uint32_t value) {
  return reinterpret_cast<H>(static_cast<uintptr_t>(value));
}

}  // namespace qv
