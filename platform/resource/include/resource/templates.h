#pragma once
// The binary forms of resources, byte-exact with Windows' layouts, and their
// bounds-checked readers: dialog templates (DLGTEMPLATE and DLGTEMPLATEEX),
// menu templates (MENUITEMTEMPLATE), accelerator tables, string table blocks
// and icon/cursor groups. Texts are UTF-16 in the binary forms and cp1252 in
// the structures here.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qv::resource {

// A "sz_Or_Ord" field: absent, an ordinal (0xFFFF + WORD) or a string.
struct NameOrOrdinal {
  enum class Kind { None, Ordinal, String };
  Kind kind = Kind::None;
  uint16_t ordinal = 0;
  std::string text;

  static NameOrOrdinal none() { return {}; }
  static NameOrOrdinal of(uint16_t id) { return {Kind::Ordinal, id, {}}; }
  static NameOrOrdinal of(std::string s) { return {Kind::String, 0, std::move(s)}; }
  bool operator==(const NameOrOrdinal&) const = default;
};

// Predefined control classes of dialog items (ordinal class atoms).
inline constexpr uint16_t kClassButton = 0x0080;
inline constexpr uint16_t kClassEdit = 0x0081;
inline constexpr uint16_t kClassStatic = 0x0082;
inline constexpr uint16_t kClassListBox = 0x0083;
inline constexpr uint16_t kClassScrollBar = 0x0084;
inline constexpr uint16_t kClassComboBox = 0x0085;

struct DialogItem {
  uint32_t help_id = 0;  // DLGITEMTEMPLATEEX only
  uint32_t style = 0;
  uint32_t ex_style = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  uint32_t id = 0;  // a WORD in DLGITEMTEMPLATE
  NameOrOrdinal window_class;
  NameOrOrdinal title;  // read back as a string ("" for a zero word) or an ordinal
  std::vector<uint8_t> creation_data;
  bool operator==(const DialogItem&) const = default;
};

struct DialogTemplate {
  bool extended = false;  // DLGTEMPLATEEX
  uint32_t help_id = 0;
  uint32_t style = 0;
  uint32_t ex_style = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  NameOrOrdinal menu;
  NameOrOrdinal window_class;
  std::string title;
  // Present when style has DS_SETFONT (or DS_SHELLFONT).
  uint16_t point_size = 0;
  uint16_t weight = 0;  // EX only
  uint8_t italic = 0;   // EX only
  uint8_t charset = 0;  // EX only
  std::string face;
  std::vector<DialogItem> items;
  bool operator==(const DialogTemplate&) const = default;
};

inline constexpr uint32_t kDsSetFont = 0x40;
inline constexpr uint32_t kDsShellFont = 0x48;

// nullopt when the bytes are not a complete template (truncated, more items
// than data, unterminated strings). Trailing bytes after the last item are
// allowed.
std::optional<DialogTemplate> parse_dialog_template(std::span<const uint8_t> bytes);
// The binary template; the font block follows the DS_SETFONT bit of style.
std::vector<uint8_t> write_dialog_template(const DialogTemplate& t);

// Menu item flags of the template (MF_*).
inline constexpr uint16_t kMenuGrayed = 0x0001;
inline constexpr uint16_t kMenuInactive = 0x0002;
inline constexpr uint16_t kMenuChecked = 0x0008;
inline constexpr uint16_t kMenuPopup = 0x0010;
inline constexpr uint16_t kMenuBarBreak = 0x0020;
inline constexpr uint16_t kMenuBreak = 0x0040;
inline constexpr uint16_t kMenuEnd = 0x0080;
inline constexpr uint16_t kMenuHelp = 0x4000;

struct MenuItem {
  uint16_t flags = 0;  // without kMenuEnd and kMenuPopup
  uint16_t id = 0;     // 0 for popups
  std::string text;    // empty with id 0: a separator
  bool popup = false;
  std::vector<MenuItem> children;
  bool is_separator() const { return !popup && id == 0 && text.empty(); }
  bool operator==(const MenuItem&) const = default;
};

struct MenuTemplate {
  std::vector<MenuItem> items;
  bool operator==(const MenuTemplate&) const = default;
};

// MENUITEMTEMPLATEHEADER version 0 only. Nesting is limited (kMaxMenuDepth).
inline constexpr int kMaxMenuDepth = 16;
std::optional<MenuTemplate> parse_menu_template(std::span<const uint8_t> bytes);
std::vector<uint8_t> write_menu_template(const MenuTemplate& m);

// Accelerator entries (the fVirt bits are FVIRTKEY, FNOINVERT, FSHIFT,
// FCONTROL, FALT). The resource form is 8 bytes per entry, the last flagged
// with 0x80.
struct Accelerator {
  uint8_t flags = 0;
  uint16_t key = 0;
  uint16_t cmd = 0;
  bool operator==(const Accelerator&) const = default;
};
std::optional<std::vector<Accelerator>> parse_accelerators(std::span<const uint8_t> bytes);
std::vector<uint8_t> write_accelerators(const std::vector<Accelerator>& table);

// A string table block: 16 counted UTF-16 strings, string id = (block - 1) * 16 + index.
inline uint16_t string_block_of(uint32_t id) { return static_cast<uint16_t>((id >> 4) + 1); }
std::vector<uint8_t> write_string_block(const std::u16string (&strings)[16]);
// The UTF-16 text of string `index` (0..15) of a block; nullopt when the
// block is damaged before it.
std::optional<std::u16string_view> string_in_block(std::span<const uint8_t> block, unsigned index);

// Icon and cursor groups (RT_GROUP_ICON / RT_GROUP_CURSOR). For cursors the
// width/height fields are WORDs and the image carries a hotspot first.
struct IconGroupEntry {
  uint16_t width = 0, height = 0;  // icons: 0 in the directory means 256
  uint8_t color_count = 0;
  uint16_t planes = 0, bit_count = 0;
  uint32_t bytes = 0;
  uint16_t id = 0;  // RT_ICON / RT_CURSOR ordinal of the image
  bool operator==(const IconGroupEntry&) const = default;
};
std::optional<std::vector<IconGroupEntry>> parse_icon_group(std::span<const uint8_t> bytes, bool cursor);
std::vector<uint8_t> write_icon_group(const std::vector<IconGroupEntry>& entries, bool cursor);

}  // namespace qv::resource
