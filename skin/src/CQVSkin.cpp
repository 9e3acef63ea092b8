#include "skin/CQVSkin.h"

#include <cstdint>
#include <cstring>

#include "base/crt.h"
#include "gdi/wingdi.h"
#include "kernel/winbase.h"
#include "mfc/CDC.h"
#include "registry/COXRegistry.h"
#include "shell/common/QVConstants.h"

namespace {

// Profile values are read into buffers of this size, so at most 254
// characters of a value are kept.
constexpr DWORD kValueSize = 255;

const char kColorFile[] = "color.txt";
const char kSkinsFolder[] = "skins\\";
// Where skins are looked for when the registry has no GUI_PATH.
const char kFallbackSkinsFolder[] = "c:\\skins\\";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// One "%d" field: blanks, an optional sign, at least one digit. The digits
// wrap modulo 2^32 as a 32-bit conversion does, so any length of hostile
// digits stays defined. False (nothing read, p unchanged) without a digit.
bool ScanInt(const char*& p, int& value) {
  const char* q = p;
  while (IsBlank(*q)) ++q;
  bool negative = false;
  if (*q == '+' || *q == '-') negative = *q++ == '-';
  if (*q < '0' || *q > '9') return false;
  uint32_t n = 0;
  while (*q >= '0' && *q <= '9') n = n * 10u + static_cast<uint32_t>(*q++ - '0');
  if (negative) n = 0u - n;
  value = static_cast<int>(n);
  p = q;
  return true;
}

// LOGPIXELSY of the screen, the resolution a point size is converted for.
int ScreenPixelsPerInchY() {
  int dpi = 0;
  if (HDC dc = CreateIC("DISPLAY", nullptr, nullptr, nullptr)) {
    dpi = GetDeviceCaps(dc, LOGPIXELSY);
    DeleteDC(dc);
  }
  return dpi > 0 ? dpi : 96;
}

}  // namespace

const char* const CQVSkin::s_colorKeys[QV_SKIN_COLOR_COUNT] = {
    "SKIN_BORDER1_COLOR",
    "SKIN_BORDER2_COLOR",
    "SKIN_BORDER3_COLOR",
    "SKIN_BORDER4_COLOR",
    "SKIN_BORDER5_COLOR",
    "SKIN_BORDER6_COLOR",
    "SKIN_BORDER7_COLOR",
    "SKIN_BKG_CAPTION_COLOR",
    "SKIN_DISABLE_BKG_CAPTION_COLOR",
    "SKIN_TEXT_CAPTION_COLOR",
    "SKIN_DISABLE_TEXT_CAPTION_COLOR",
    "SKIN_BKG_MENU_COLOR",
    "SKIN_TEXT_MENU_COLOR",
    "SKIN_DISABLE_TEXT_MENU_COLOR",
    "SKIN_SELECTED_TEXT_MENU_COLOR",
    "SKIN_SELECTED_BKG_MENU_COLOR",
    "SKIN_LINE1_MENU_COLOR",
    "SKIN_LINE2_MENU_COLOR",
    "SKIN_BKG_TOOLBAR_COLOR",
    "SKIN_BKG_SCROLL_COLOR",
    "SKIN_TEXT_TAB_COLOR",
    "SKIN_SELECTED_TEXT_TAB_COLOR",
    "SKIN_DISABLE_TEXT_TAB_COLOR",
    "SKIN_LINE_TAB_COLOR",
    "SKIN_BKG_TAB_COLOR",
    "SKIN_SELECTED_BKG_TAB_COLOR",
    "SKIN_TEXT_TITLE_CONTROL_COLOR",
    "SKIN_DISABLE_TEXT_TITLE_CONTROL_COLOR",
    "SKIN_TEXT_CONTROL_COLOR",
    "SKIN_SELECTED_TEXT_CONTROL_COLOR",
    "SKIN_DISABLE_TEXT_CONTROL_COLOR",
    "SKIN_LINE_CONTROL_COLOR",
    "SKIN_BKG_CONTROL_COLOR",
    "SKIN_SELECTED_BKG_CONTROL_COLOR",
    "SKIN_BKG_SEARCH_COLOR",
    "SKIN_BKG_TITLE_COLOR",
    "SKIN_TEXT_TITLE_COLOR",
    "SKIN_WORLD_TITLE_COLOR",
    "SKIN_TEXT_HAB_COLOR",
    "SKIN_SELECTED_TEXT_HAB_COLOR",
    "SKIN_DISABLE_TEXT_HAB_COLOR",
    "SKIN_LINE_HAB_COLOR",
    "SKIN_BKG_HAB_COLOR",
    "SKIN_SELECTED_BKG_HAB_COLOR",
    "SKIN_BKG_DIALOG_COLOR",
    "SKIN_BTN_3D_COLOR",
    "SKIN_BKG_MEDIA_HAB_COLOR",
    "SKIN_TEXT_TITLE_HAB_COLOR",
};

CQVSkin::CQVSkin() : m_strDescription("Description du thème") {
  m_colors.SetSize(QV_SKIN_COLOR_COUNT);
  Load(CString());
}

CQVSkin::CQVSkin(const CString& folder) : m_strDescription("Description du thème") {
  m_colors.SetSize(QV_SKIN_COLOR_COUNT);
  Load(folder);
}

CQVSkin::CQVSkin(const CQVSkin& other) : CObject() { CopyFrom(other); }

CQVSkin& CQVSkin::operator=(const CQVSkin& other) {
  if (this != &other) CopyFrom(other);
  return *this;
}

CQVSkin::~CQVSkin() = default;

void CQVSkin::CopyFrom(const CQVSkin& other) {
  m_strFace = other.m_strFace;
  m_nHeight = other.m_nHeight;
  m_nWeight = other.m_nWeight;
  m_strFolder = other.m_strFolder;
  m_strName = other.m_strName;
  m_strDescription = other.m_strDescription;
  m_colors.SetSize(other.m_colors.GetSize());
  for (int i = 0; i < other.m_colors.GetSize(); ++i) m_colors[i] = other.m_colors[i];
}

void CQVSkin::Load(const CString& folder) {
  CString path = folder;
  if (path.IsEmpty()) path = GetDefaultFolder();

  // The name is taken before the separator is added, so "...\bleu\" has none.
  int slash = path.ReverseFind('\\');
  m_strName = slash < 0 ? CString() : path.Mid(slash + 1);

  if (path.IsEmpty() || path[path.GetLength() - 1] != '\\') path += '\\';
  SetFolder(path);

  CString file = m_strFolder + kColorFile;
  WIN32_FIND_DATA found;
  HANDLE search = FindFirstFile(file, &found);
  if (search == INVALID_HANDLE_VALUE) return;  // no color.txt: keep what we have
  FindClose(search);

  char value[kValueSize];
  GetPrivateProfileString("Title", "Description", "nom du skin", value, kValueSize, file);
  SetDescription(value);
  ReadFont(file);
  for (int i = 0; i < QV_SKIN_COLOR_COUNT; ++i) ReadColor(file, s_colorKeys[i], i);
}

void CQVSkin::ReadFont(const CString& file) {
  char value[kValueSize];
  GetPrivateProfileString("Font", "SKIN_WORLD_FONT", "Arial", value, kValueSize, file);

  // "face,points,weight": the face runs up to the first comma; a field the
  // value lacks (or that does not parse) ends the reading and keeps the
  // previous value of that field and the ones after it.
  const char* p = value;
  const char* comma = std::strchr(p, ',');
  size_t length = comma ? static_cast<size_t>(comma - p) : std::strlen(p);
  if (length > 0) {
    // Callers copy the face into LOGFONT::lfFaceName.
    if (length > LF_FACESIZE - 1) length = LF_FACESIZE - 1;
    m_strFace = CString(p, static_cast<int>(length));
    if (comma) {
      p = comma + 1;
      int number = 0;
      if (ScanInt(p, number)) {
        m_nHeight = number;
        if (*p == ',') {
          ++p;
          if (ScanInt(p, number)) m_nWeight = number;
        }
      }
    }
  }

  // A positive height is a point size; 0 and negative heights are kept.
  if (m_nHeight > 0) m_nHeight = -MulDiv(m_nHeight, ScreenPixelsPerInchY(), 72);
}

void CQVSkin::ReadColor(const CString& file, LPCSTR key, int index) {
  char value[kValueSize];
  GetPrivateProfileString("Color", key, "255,255,255", value, kValueSize, file);

  int rgb[3] = {255, 255, 255};
  const char* p = value;
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      if (*p != ',') break;
      ++p;
    }
    if (!ScanInt(p, rgb[i])) break;
  }
  SetColor(index, RGB(rgb[0] & 0xFF, rgb[1] & 0xFF, rgb[2] & 0xFF));
}

CString CQVSkin::GetDefaultFolder() {
  COXRegistry registry;
  CString gui;
  if (registry.Open(HKEY_LOCAL_MACHINE, QV_KEY_PRODUCT, KEY_READ)) registry.GetStringValue(QV_VAL_GUI_PATH, gui);

  CString skins;
  if (gui.IsEmpty()) {
    skins = kFallbackSkinsFolder;
  } else {
    skins = gui;
    char last = gui[gui.GetLength() - 1];
    if (last != '\\' && last != '/') skins += '\\';
    skins += kSkinsFolder;
  }

  CString skin;
  if (registry.Open(HKEY_LOCAL_MACHINE, QV_KEY_OPTIONS, KEY_READ)) registry.GetStringValue(QV_VAL_SKIN, skin);
  if (skin.IsEmpty()) skin = QV_DEFAULT_SKIN;
  return skins + skin;
}

void CQVSkin::GetFont(CString& face, int& height, int& weight) const {
  face = m_strFace;
  height = m_nHeight;
  weight = m_nWeight;
}

COLORREF CQVSkin::GetColor(int index) const {
  if (index < 0 || index >= m_colors.GetSize()) return 0;
  return m_colors[index];
}

void CQVSkin::SetColor(int index, COLORREF colour) {
  if (index < 0 || index >= m_colors.GetSize()) return;
  m_colors[index] = colour;
}

RECT CQVSkin::DrawFrame(HDC hdc, RECT rect, int rings) const {
  CDC dc;
  dc.Attach(hdc);
  CRect ring(rect);
  for (int i = 0; i < rings; ++i) {
    const int topLeft = i == 0 ? SKIN_BORDER1_COLOR : i == 1 ? SKIN_BORDER2_COLOR : SKIN_BORDER5_COLOR;
    const int bottomRight = i == 0 ? SKIN_BORDER3_COLOR : i == 1 ? SKIN_BORDER4_COLOR : SKIN_BORDER5_COLOR;
    dc.Draw3dRect(&ring, GetColor(topLeft), GetColor(bottomRight));
    ring.DeflateRect(1, 1);
  }
  dc.Detach();
  return ring;
}
