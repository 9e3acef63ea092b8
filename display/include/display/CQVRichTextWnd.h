#pragma once
// The hidden rich-text control the markup goes through on its way to RTF,
// with the members the conversion calls by dispatch id. Calls that the
// control refuses throw COleException (see COleControlWnd).

#include "mfc/COleControlWnd.h"
#include "mfc/CString.h"

class CQVRichTextWnd : public COleControlWnd {
 public:
  // The control as a hidden child "TXText" (0, 0, 1000, 1000) of parent.
  BOOL CreateHidden(CWnd* parent);
  void SetBoolProperty(DISPID id, BOOL value);
  void SetLongProperty(DISPID id, LONG value);
  void SetShortProperty(DISPID id, SHORT value);
  // Loads bytes (a NUL-terminated text) in a format; TRUE when loaded.
  BOOL LoadBytes(const CString& text, LONG format);
  // The position of text from start on, or a negative value.
  LONG Find(const CString& text, LONG start);
  void Select(LONG start, LONG length);
  CString GetSelText();
  void SetSelText(const CString& text);
  // A picture file at a position, scaled in percent; TRUE when inserted.
  BOOL InsertPicture(const CString& file, LONG position, LONG scaleX, LONG scaleY);
  // The content in a format, copied by the array's bounds.
  CString SaveBytes(LONG format);
};
