#include "imaging/CImagePalette.h"

#include <vector>

CImagePalette::~CImagePalette() {
  HGDIOBJ h = Detach();
  if (h) ::DeleteObject(h);
}

BOOL CImagePalette::CreateFromArrays(int count, const BYTE* reds, const BYTE* greens,
                                     const BYTE* blues) {
  if (m_hObject || count <= 0 || count > 256 || !reds || !greens || !blues) return FALSE;
  std::vector<BYTE> block(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * size_t(count));
  auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = WORD(count);
  for (int i = 0; i < count; ++i) lp->palPalEntry[i] = PALETTEENTRY{reds[i], greens[i], blues[i], 0};
  HPALETTE h = ::CreatePalette(lp);
  if (!h) return FALSE;
  return Attach(h);
}

UINT CImagePalette::GetNearestIndex(BYTE red, BYTE green, BYTE blue) const {
  return ::GetNearestPaletteIndex(GetHandle(), RGB(red, green, blue));
}

BOOL CImagePalette::GetEntryColor(int index, BYTE* red, BYTE* green, BYTE* blue) const {
  if (index < 0 || index > 255) return FALSE;
  PALETTEENTRY e{};
  if (::GetPaletteEntries(GetHandle(), UINT(index), 1, &e) != 1) return FALSE;
  if (red) *red = e.peRed;
  if (green) *green = e.peGreen;
  if (blue) *blue = e.peBlue;
  return TRUE;
}
