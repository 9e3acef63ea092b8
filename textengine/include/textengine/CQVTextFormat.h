#pragma once
// The character format of a tagged-text walk: stacks and counters that the
// tags push, pop and count as a walk passes them, so that nested FONT, SPAN,
// SUB, SUP, B, I, U, CITE and DIV tags unwind correctly. A format never owns a
// GDI object: the font lives in the caller's slot and in the device context.

#include "base/windef.h"
#include "gdi/wingdi.h"
#include "mfc/afxcoll.h"
#include "mfc/CString.h"
#include "textengine/QVInlineStack.h"

class CQVFontCache;

class CQVTextFormat : public CObject {
 public:
  CQVTextFormat();
  CQVTextFormat(const CQVTextFormat& src);
  CQVTextFormat& operator=(const CQVTextFormat& src);
  ~CQVTextFormat() override;

  // The parts of a format, for walks that copy only what a tag changed: the
  // counters and colours, and the stacks by the tags that change them.
  enum Part : unsigned {
    kCounters = 1,    // bold, italic, underline, cite, cite background, previous descent
    kScript = 2,      // SUB, SUP
    kAlign = 4,       // DIV
    kFontStacks = 8,  // face, size, colour (FONT, SPAN)
    kCharset = 16,    // entities
    kAllParts = 31,
  };
  void CopyParts(const CQVTextFormat& src, unsigned parts) {
    if (parts & ~kCounters) CopyStacks(src, parts);
    if (parts & kCounters) {
      m_nBold = src.m_nBold;
      m_nItalic = src.m_nItalic;
      m_nUnderline = src.m_nUnderline;
      m_nCite = src.m_nCite;
      m_crCiteBack = src.m_crCiteBack;
      m_nPrevDescent = src.m_nPrevDescent;
    }
  }

  // Makes the format the base format of that font.
  void Reset(const LOGFONT& lf, COLORREF crText, COLORREF crCiteBack);
  // Creates and selects the font of the format, sets the text colour and the
  // background mode. *pSlot keeps, between calls of one walk, the font the DC
  // had before the first call; *pShift receives how far superscript text is
  // raised. With a cache, the fonts come from it and stay its own; the caller
  // selects *pSlot back at the end of the walk and deletes only a font the
  // cache does not own. Returns 0.
  int SelectInto(HDC hdc, HFONT* pSlot, int* pShift, CQVFontCache* pCache = nullptr);

  // Tag effects shared by every walk.
  void PopFontStacks();  // face, size and colour, each when not empty
  void PopScript();
  void PopAlign();

  // The stacks hold their first entries inline (QVInlineStack.h).
  static constexpr int kInlineDepth = 4;
  QVInlineStack<short, kInlineDepth> m_arrSize;
  QVInlineStack<WORD, kInlineDepth> m_arrScript;
  QVInlineStack<WORD, kInlineDepth> m_arrAlign;
  int m_nBold;
  int m_nItalic;
  int m_nUnderline;
  QVInlineStack<CString, kInlineDepth> m_arrFace;
  QVInlineStack<WORD, kInlineDepth> m_arrCharset;
  QVInlineStack<DWORD, kInlineDepth> m_arrColor;
  int m_nCite;
  COLORREF m_crCiteBack;
  int m_nPrevDescent;

 private:
  void CopyStacks(const CQVTextFormat& src, unsigned parts);
};

// Copies at most 31 characters of a face into a LOGFONT face (always ends it).
void QVCopyFaceName(LOGFONT& lf, LPCSTR face);
