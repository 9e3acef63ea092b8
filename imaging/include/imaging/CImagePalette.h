#pragma once
// The palette a picture body owns (it answers to CPalette's run-time
// class). Its destructor deletes the handle.

#include "base/windef.h"
#include "gdi/wingdi.h"
#include "mfc/CGdiObject.h"

class CImagePalette : public CPalette {
 public:
  CImagePalette() = default;
  ~CImagePalette() override;

  // FALSE when the object already holds a palette or count is not 1..256.
  BOOL CreateFromArrays(int count, const BYTE* reds, const BYTE* greens, const BYTE* blues);
  UINT GetNearestIndex(BYTE red, BYTE green, BYTE blue) const;
  // FALSE for an index outside 0-255 or outside the palette.
  BOOL GetEntryColor(int index, BYTE* red, BYTE* green, BYTE* blue) const;
  HPALETTE GetHandle() const { return static_cast<HPALETTE>(m_hObject); }
};
