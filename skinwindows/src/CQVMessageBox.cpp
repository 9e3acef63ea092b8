/*
 * Asks the reader a question in a skinned modal box and returns the answer. The constructor stores
 * the text and picks a skin; DoModal lays the text out before there is a window, because the
 * height of the box comes from the measured text. OnInitDialog then creates the buttons that the
 * kind asks for, and OnPaint draws the layout DoModal left in m_engine. Frame, background, text
 * and buttons all take their look from m_pSkin.
 */
#include "skinwindows/CQVMessageBox.h"

#include "kernel/winbase.h"
#include "mfc/CPaintDC.h"
#include "shell/common/QVConstants.h"
#include "shell/common/QVRegistry.h"
#include "skin/CQVSkin.h"

namespace {

constexpr int kWidth = 400;           // pixels, before the conversion to dialog units
constexpr int kMinHeight = 35;
constexpr DWORD kBoxStyle = WS_POPUP | WS_VISIBLE | WS_BORDER | DS_MODALFRAME;

// The skin folder "gui\skins\ZOR 2002" of the installation a candidate path
// belongs to: the path's folder when it names a file, one level up unless
// that folder is the "data" folder.
CString SkinFolderNear(const CString& path1) {
  // C:\Vorna\Movies\a.avi loses its file name, then Movies, and gives c:\vorna\gui\skins\ZOR 2002;
  // C:\Vorna\Data\a.avi stops at the data folder and gives c:\vorna\data\gui\skins\ZOR 2002. A
  // path ending in a backslash is used as it stands; an empty one gives a path relative to the
  // current directory.
  CString f = path1;
  f.MakeLower();
  if (!f.IsEmpty() && f.Right(1) != "\\") {
    if (f.ReverseFind('.') > f.ReverseFind('\\')) f = f.Left(f.ReverseFind('\\') < 0 ? 0 : f.ReverseFind('\\'));
    if (f.Right(4) != "data") f = f.Left(f.ReverseFind('\\') < 0 ? 0 : f.ReverseFind('\\'));
    f += "\\";
  }
  return f + "gui\\skins\\ZOR 2002";
}

// An existing folder below the root holds at least the "." entry, so in effect this tests whether
// the folder exists.
bool FolderHasEntries(const CString& folder) {
  WIN32_FIND_DATAA data{};
  HANDLE h = ::FindFirstFileA(folder + "\\*.*", &data);
  if (h == INVALID_HANDLE_VALUE) return false;
  ::FindClose(h);
  return true;
}

QV_FONTDESC DescribeFont(CFont& font, BSTR face) {
  LOGFONT lf{};
  font.GetLogFont(&lf);
  return QV_FONTDESC{lf.lfHeight,    lf.lfWidth,         lf.lfEscapement,   lf.lfOrientation, lf.lfWeight,
                     lf.lfItalic,    lf.lfUnderline,     lf.lfStrikeOut,    lf.lfCharSet,     lf.lfOutPrecision,
                     lf.lfClipPrecision, lf.lfQuality,   lf.lfPitchAndFamily, face};
}

}  // namespace

CQVMessageBox::CQVMessageBox(const CString& text, CString* result, const CString& path1, const CString& path2,
                             const CString& path3, int kind, int /*reserved*/, const CQVSkin* skin)
    : CQVRetryPrompt(result, path1, path2, path3), m_engine(nullptr, FALSE), m_nKind(kind) {
  SetText(text);
  if (skin) {
    m_pSkin = new CQVSkin(*skin);
  } else {
    CString folder = SkinFolderNear(path1);
    m_pSkin = FolderHasEntries(folder) ? new CQVSkin(folder) : new CQVSkin();
  }
  m_bFrameDirty = 1;
  m_font.CreateFont(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_STROKE_PRECIS,
                    CLIP_STROKE_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH | FF_SWISS, "News Gothic MT");
}

CQVMessageBox::~CQVMessageBox() {
  delete m_pSkin;
  m_pSkin = nullptr;
}

CString CQVMessageBox::CaptionPath(const CString& caption) {
  if (caption.IsEmpty() || caption[0] == '/') return CString();
  for (int i = 0; i < caption.GetLength(); ++i) {
    // Where char is signed, accented letters would be negative without the cast and pass for
    // control characters.
    const unsigned char c = static_cast<unsigned char>(caption[i]);
    // In "Disque : 2" the colon stands at index 7, so the caption is returned; in "C:\a" it stands
    // at index 1 and the result is empty.
    if (c < 0x20 || c == '<' || c == '>' || c == '"' || c == '|' || c == '?' || c == '*' || (c == ':' && i != 1))
      return caption;
  }
  return CString();
}

BOOL CQVMessageBox::IsUnattended() { return qv::shell::ReadMachineDword(QV_KEY_SHARED, QV_VAL_WEB).value_or(0) != 0; }

INT_PTR CQVMessageBox::DoModal() {
  HDC hdc = ::GetDC(nullptr);
  LOGFONT lf{};
  m_font.GetLogFont(&lf);
  BSTR face = CString(lf.lfFaceName).AllocSysString();
  m_engine.SetFont(DescribeFont(m_font, face));
  ::SysFreeString(face);

  m_engine.SetText(m_strText);
  // First pass at the origin, 360 pixels wide: with the top at 0, bottom is the height of the text
  // itself. The second pass keeps that width, from 20 to 380, so the height measured here still
  // serves.
  m_engine.SetRect(0, 0, kWidth - 40, kMinHeight);
  m_engine.Layout(hdc);
  int left = 0, top = 0, right = 0, bottom = 0;
  m_engine.GetTextExtent(&left, &top, &right, &bottom);
  // A short message is centred; a longer one keeps its own alignment.
  if (bottom <= kMinHeight) m_engine.SetText("<DIV ALIGN=\"CENTER\">" + m_engine.GetText() + "</DIV>");
  m_engine.SetRect(20, 20, kWidth - 20, bottom + 20);
  m_engine.Layout(hdc);
  ::ReleaseDC(nullptr, hdc);

  // Returns before any window is made and leaves the caller's result string untouched.
  if (IsUnattended()) return 1;

  // Dialog units of the template's system font.
  const int cx = static_cast<int>(kWidth / 1.5);
  // A text 100 pixels high gives 100 / 1.62 + 45, cut to 106 units; the fixed 45 leave room for
  // the margins and the button row.
  const int cy = static_cast<int>(bottom / 1.62 + 45);
  return RunModal(CPoint(0, 0), CSize(cx, cy), kBoxStyle);
}

BOOL CQVMessageBox::OnInitDialog() {
  CQVRetryPrompt::OnInitDialog();

  CString language;
  if (!qv::shell::ReadMachineStrings(QV_KEY_PRODUCT, {{QV_VAL_LANGUAGE, &language}}) &&
      !qv::shell::ReadMachineStrings(QV_KEY_MEDIA, {{QV_VAL_LANGUAGE, &language}}))
    language = "040c";
  // Both 040a and 0c0a select Spanish; a value without "0a", such as 040c, selects French.
  const bool spanish = language.Find("0a") >= 0;
  const char* yes = spanish ? "Sí" : "Oui";
  const char* no = spanish ? "No" : "Non";
  const char* cancel = spanish ? "Cancelar" : "Annuler";
  const char* retry = spanish ? "Reintentar" : "Recommencer";

  CRect rc;
  GetClientRect(&rc);
  const int w = rc.Width();
  const int bc = rc.bottom;
  // With a client area 390 pixels wide, t is 130: the Retry button spans 85 to 175 and Cancel 215
  // to 305, centred on the two thirds of the width.
  const int t = w / 3;
  const DWORD style = WS_CHILD | WS_VISIBLE | BS_OWNERDRAW;

  bool first = false, second = false;
  switch (m_nKind) {
    case QV_MSGBOX_OK:
      first = m_btnFirst.Create("Ok", style, CRect((w - 40) / 2, bc - 30, (w - 40) / 2 + 40, bc - 10), this, IDOK);
      break;
    case QV_MSGBOX_RETRYCANCEL:
      second = m_btnSecond.Create(cancel, style, CRect(w - t - 45, bc - 30, w - t + 45, bc - 10), this, IDCANCEL);
      first = m_btnFirst.Create(retry, style, CRect(t - 45, bc - 30, t + 45, bc - 10), this, IDOK);
      break;
    case QV_MSGBOX_YESNO:
      second = m_btnSecond.Create(no, style, CRect(w - t - 40, bc - 30, w - t + 40, bc - 10), this, IDCANCEL);
      first = m_btnFirst.Create(yes, style, CRect(t - 40, bc - 30, t + 40, bc - 10), this, IDOK);
      break;
    case QV_MSGBOX_OKCANCEL:
      second = m_btnSecond.Create(cancel, style, CRect(w - 90, bc - 30, w - 20, bc - 10), this, IDCANCEL);
      // As wide as the Cancel button and placed as its mirror: a 20-pixel
      // button would not hold its caption.
      first = m_btnFirst.Create("Ok", style, CRect(20, bc - 30, 90, bc - 10), this, IDOK);
      break;
    default:
      break;  // no button; Enter and Escape still answer
  }
  for (auto [made, button] : {std::pair{first, &m_btnFirst}, std::pair{second, &m_btnSecond}}) {
    if (!made) continue;
    button->SetTextFont(&m_font);
    button->SetSkin(m_pSkin);
    button->UpdateSkin(0, "", "", "", "", 0x797979, 0);
  }
  // The buttons take no focus: the box keeps it, so that Enter and Escape
  // reach its dialog keys.
  if (!::GetFocus()) SetFocus();
  return TRUE;
}

void CQVMessageBox::OnPaint() {
  // Runs at each paint, so the box returns to the centre whenever it is redrawn.
  CenterWindow();
  CPaintDC dc(this);
  CRect rc;
  GetClientRect(&rc);
  dc.FillSolidRect(&rc, m_pSkin->GetColor(SKIN_BKG_DIALOG_COLOR));
  // The first paint draws the frame itself; after that it is left to the non-client paint
  // messages.
  if (m_bFrameDirty) {
    OnNcPaint();
    m_bFrameDirty = 0;
  }
  int oldMode = dc.SetBkMode(TRANSPARENT);
  COLORREF oldColor = dc.SetTextColor(m_pSkin->GetColor(SKIN_TEXT_CONTROL_COLOR));
  m_engine.Draw(dc.GetSafeHdc());
  dc.SetTextColor(oldColor);
  dc.SetBkMode(oldMode);
}

void CQVMessageBox::OnNcPaint() {
  // Three rings over the whole window; the default frame is not drawn.
  CWindowDC dc(this);
  CFont* pOldFont = dc.SelectObject(&m_fontBold);
  CRect rcWindow;
  GetWindowRect(&rcWindow);
  // A window DC has its origin at the window's corner, so the screen rectangle serves only for its
  // width and height.
  m_pSkin->DrawFrame(dc.GetSafeHdc(), CRect(0, 0, rcWindow.Width(), rcWindow.Height()), 3);
  dc.SelectObject(pOldFont);
}
