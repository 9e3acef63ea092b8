#include "base/handles.h"

namespace qv {

namespace {
constexpr uint32_t kSlotBits = 18;
constexpr uint32_t kGenBits = 8;
constexpr uint32_t kSlotMask = (1u << kSlotBits) - 1;
constexpr uint32_t kGenMask = (1u << kGenBits) - 1;
constexpr uint32_t kKindShift = kSlotBits + kGenBits;

}  // namespace

uint32_t HandleTable::encode(const Slot& s, size_t slot) const {
  uint32_t mid = (uint32_t{s.generation} << m_tag_bits | s.tag) & kGenMask;
  return (static_cast<uint32_t>(m_kind) << kKindShift) | (mid << kSlotBits) | static_cast<uint32_t>(slot + 1);
}

void HandleTable::set_tag(uint32_t tag) {
  std::lock_guard lock(m_lock);
  m_tag = static_cast<uint8_t>(tag & ((1u << m_tag_bits) - 1));
}

uint32_t HandleTable::tag_of(uint32_t value) const {
  return (value >> kSlotBits) & ((1u << m_tag_bits) - 1);
}

HandleKind handle_kind(uint32_t value) {
  if (value & 0x80000000u) return HandleKind::None;
  uint32_t k = value >> kKindShift;
  return k < static_cast<uint32_t>(HandleKind::Count_) ? static_cast<HandleKind>(k) : HandleKind::None;
}

bool HandleTable::decode(uint32_t value, size_t& slot) const {
  if (handle_kind(value) != m_kind) return false;
  uint32_t index = value & kSlotMask;
  if (index == 0 || index > m_slots.size()) return false;
  slot = index - 1;
  const Slot& s = m_slots[slot];
  return s.obj && encode(s, slot) == value;
}

uint32_t HandleTable::add(std::shared_ptr<HandleObject> obj) {
  if (!obj) return 0;
  std::lock_guard lock(m_lock);
  size_t slot;
  if (!m_free.empty()) {
    slot = m_free.back();
    m_free.pop_back();
  } else {
    if (m_slots.size() >= kMaxSlots) return 0;
    slot = m_slots.size();
    m_slots.emplace_back();
  }
  m_slots[slot].obj = std::move(obj);
  m_slots[slot].tag = m_tag;
  ++m_live;
  return encode(m_slots[slot], slot);
}

std::shared_ptr<HandleObject> HandleTable::get(uint32_t value) const {
  std::lock_guard lock(m_lock);
  size_t slot;
  if (!decode(value, slot)) return nullptr;
  return m_slots[slot].obj;
}

std::shared_ptr<HandleObject> HandleTable::remove(uint32_t value) {
  std::lock_guard lock(m_lock);
  size_t slot;
  if (!decode(value, slot)) return nullptr;
  Slot& s = m_slots[slot];
  auto obj = std::move(s.obj);
  s.obj.reset();
  s.generation = static_cast<uint8_t>((s.generation + 1) & (kGenMask >> m_tag_bits));
  m_free.push_back(static_cast<uint32_t>(slot));
  --m_live;
  return obj;
}

std::vector<uint32_t> HandleTable::handles() const {
  std::lock_guard lock(m_lock);
  std::vector<uint32_t> out;
  out.reserve(m_live);
  for (size_t i = 0; i < m_slots.size(); ++i)
    if (m_slots[i].obj) out.push_back(encode(m_slots[i], i));
  return out;
}

size_t HandleTable::size() const {
  std::lock_guard lock(m_lock);
  return m_live;
}

}  // namespace qv
