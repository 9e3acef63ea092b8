// The export object: its life, the job guard, and copying to the clipboard
// with its delayed formats and the Csv table.

#include "display/CQVArticleExport.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/globalmem.h"
#include "com/comptr.h"
#include "dialogs/clipboard.h"
#include "display/IQVExportOwner.h"
#include "gdi/wingdi.h"
#include "imaging/CImage.h"
#include "interfaces/IQVHabilleur.h"
#include "kernel/winbase.h"
#include "layout/base/CQVPopupWnd.h"
#include "mfc/CWaitCursor.h"
#include "mfc/CWnd.h"
#include "scroll/CQVProgressWnd.h"
#include "skinwindows/CQVMessageBox.h"
#include "textengine/CQVTextEngine.h"
#include "textutil/TextUtil.h"
#include "user/winuser.h"

namespace {

// Relative to the data folder: SavePicture puts GetDataPath in front of it, while the kept markup
// names it as it stands and the RTF converter is given the data folder separately.
const char kCopyPicture[] = "cache\\BmpToCollect.bmp";
constexpr UINT kNotice = 61902;
constexpr int kNoticeLength = 40;
// In characters of kept markup. Only the RTF rendering looks at it; the plain text drops its
// legends at any length.
constexpr int kLegendLimit = 200000;

CString LoadText(UINT id) {
  CString s;
  s.LoadString(id);
  return s;
}

// A NUL-terminated copy of text in shareable global memory.
HGLOBAL GlobalText(const CString& text) {
  const size_t n = static_cast<size_t>(text.GetLength());
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, n + 1);
  if (!mem) return nullptr;
  char* p = static_cast<char*>(GlobalLock(mem));
  if (!p) {
    GlobalFree(mem);
    return nullptr;
  }
  std::memcpy(p, static_cast<LPCSTR>(text), n);
  // The block then belongs to the caller, who must free it unless SetClipboardData accepts it.
  // Empty text still gives a valid block of one NUL byte.
  p[n] = '\0';
  GlobalUnlock(mem);
  return mem;
}

// Every line feed not already after a carriage return becomes CR LF.
CString WithCrLf(const CString& text) {
  CString out;
  const int n = text.GetLength();
  LPCSTR s = text;
  for (int i = 0; i < n; ++i) {
    // The test looks at the source, not at the output, so an existing pair stays as it is:
    // "a\nb\r\n" becomes "a\r\nb\r\n".
    if (s[i] == '\n' && (i == 0 || s[i - 1] != '\r')) out += '\r';
    out += s[i];
  }
  return out;
}

}  // namespace

// Registered names keep their number for the installation: asking again
// costs a look-up and survives a change of installation (tests).
UINT GetRtfClipboardFormat() { return RegisterClipboardFormatA("Rich Text Format"); }

CQVArticleExport::CQVArticleExport(IQVExportOwner* owner) : m_pOwner(owner) {}

// The two global blocks can be freed here because SetPageSetup stores copies made for this object,
// not the caller's handles.
CQVArticleExport::~CQVArticleExport() {
  DeleteProgress();
  if (m_hPrinterDC) DeleteDC(m_hPrinterDC);
  if (m_hPrintPage) DeleteObject(m_hPrintPage);
  if (m_psd.hDevMode) GlobalFree(m_psd.hDevMode);
  if (m_psd.hDevNames) GlobalFree(m_psd.hDevNames);
}

// Answers a new movable block that the caller owns, or null when the source is null or cannot be
// locked, or when memory runs out. The source keeps its owner and is unlocked again.
HGLOBAL CopyGlobalBlock(HGLOBAL block) {
  if (!block) return nullptr;
  const size_t n = GlobalSize(block);
  const void* from = GlobalLock(block);
  if (!from) return nullptr;
  HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, n);
  void* to = copy ? GlobalLock(copy) : nullptr;
  if (to) {
    std::memcpy(to, from, n);
    GlobalUnlock(copy);
  } else if (copy) {
    GlobalFree(copy);
    copy = nullptr;
  }
  GlobalUnlock(block);
  return copy;
}

void CQVArticleExport::SetPageSetup(PAGESETUPDLG psd) {
  // The caller's dialog frees its own blocks: the stored set-up keeps copies.
  if (m_psd.hDevMode) GlobalFree(m_psd.hDevMode);
  if (m_psd.hDevNames) GlobalFree(m_psd.hDevNames);
  // This brings in the caller's two handles for a moment; the next two lines replace them with
  // copies. The old blocks are already freed by now, so psd must not carry the stored handles
  // themselves.
  m_psd = psd;
  m_psd.hDevMode = CopyGlobalBlock(psd.hDevMode);
  m_psd.hDevNames = CopyGlobalBlock(psd.hDevNames);
  m_bPageSetupStored = 1;
}

// A window may already be gone while its object remains, since Print destroys the pop-up's window
// at the end of a job. Hence the handle test before DestroyWindow, and the pointers set to null so
// that a second call does nothing.
void CQVArticleExport::DeleteProgress() {
  if (m_pProgress) {
    if (m_pProgress->GetSafeHwnd()) m_pProgress->DestroyWindow();
    delete m_pProgress;
    m_pProgress = nullptr;
  }
  if (m_pPopup) {
    if (m_pPopup->GetSafeHwnd()) m_pPopup->DestroyWindow();
    delete m_pPopup;
    m_pPopup = nullptr;
  }
}

void CQVArticleExport::MakeProgress(UINT caption, int steps, BOOL show) {
  DeleteProgress();
  m_pProgress = new CQVProgressWnd;
  m_pPopup = new CQVPopupWnd;
  CWnd* main = m_pOwner->GetMainWindow();
  // When creation fails both objects stay without a window, so the print loop tests GetSafeHwnd
  // before it uses them.
  if (m_pPopup->Create(main, m_pProgress, m_pSkin, LoadText(caption), 300, 150)) {
    m_pProgress->SetTotal(steps);
    // A print starts hidden and shows the pop-up only once its first page has been drawn.
    if (!show) m_pPopup->ShowWindow(SW_HIDE);
    m_pPopup->EnableWindow(TRUE);
  }
}

void CQVArticleExport::EnableMainWindow(BOOL enable) {
  CWnd* main = m_pOwner->GetMainWindow();
  if (main && ::IsWindow(main->GetSafeHwnd())) main->EnableWindow(enable);
}

// Keeps the program responsive during a long job by handling the messages waiting for this thread.
// FALSE tells the job to stop: a quit request was seen, or a dispatched message has destroyed the
// main window.
BOOL CQVArticleExport::DrainMessages() {
  MSG msg;
  BOOL quit = FALSE;
  WPARAM code = 0;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      quit = TRUE;
      code = msg.wParam;
      // The quit request is posted again only after the loop; posted here, it would be fetched
      // again and the loop would not end.
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  // The program's own loop must still see the quit request.
  if (quit) {
    PostQuitMessage(static_cast<int>(code));
    // Stays set for the rest of the job, so later calls answer FALSE too; Print clears it when the
    // next job starts.
    m_bQuitSeen = TRUE;
  }
  CWnd* main = m_pOwner->GetMainWindow();
  return !m_bQuitSeen && main && ::IsWindow(main->GetSafeHwnd());
}

void CQVArticleExport::Wait(DWORD ms) { Sleep(ms); }

BOOL CQVArticleExport::Confirm(const CString& question) {
  CString none;
  CQVMessageBox box(question, &none, "", "", "", 2, 0, m_pSkin);
  // Any answer other than 2 counts as agreement; PrintJob aborts the document on FALSE.
  return box.DoModal() != 2;
}

BOOL CQVArticleExport::SavePicture(HBITMAP bitmap, const CString& name) {
  const CString path = m_pOwner->GetDataPath() + name;
  // A failed save must not leave an older picture in its place.
  DeleteFileA(path);
  CImage image(bitmap);
  return image.IsValid() && image.SaveAs(path, -1);
}

// Chooses by what the renderer answers: a picture of page 1, a named format for text of the form
// "name|data", or markup. RTF and plain text are only announced here, with null handles;
// RenderClipboardFormat makes them later from m_strKeptMarkup, which must therefore keep its value
// after the copy.
BOOL CQVArticleExport::CopyToClipboard(CString& /*title*/, IQVHabilleur* renderer, BYTE fromLightViewer) {
  if (!renderer || m_bBusy) return FALSE;
  qv::com::ComPtr<IQVHabilleur> held(renderer);
  CWaitCursor wait;
  CRect lightRect;
  CString legend;
  if (fromLightViewer) {
    IQVHabilleur* lightRenderer = nullptr;
    if (!m_pOwner->GetLightViewer(&lightRenderer, &lightRect, &legend)) return FALSE;
  }
  BSTR copy = nullptr;
  const HRESULT r = renderer->GetCopyText(&copy);
  CString text = copy ? CString(copy, static_cast<int>(SysStringLen(copy))) : CString();
  SysFreeString(copy);
  // Tested before the clipboard is opened, so a renderer that answers S_FALSE leaves the user's
  // earlier clipboard content untouched.
  if (r == S_FALSE) return FALSE;
  const CString notice = LoadText(kNotice);
  CWnd* main = m_pOwner->GetMainWindow();
  BOOL result = TRUE;
  if (!OpenClipboard(main ? main->GetSafeHwnd() : nullptr)) {
    // Nothing placed: the copy reports it.
    Wait(2000);
    return FALSE;
  }
  // Emptying also makes the window passed to OpenClipboard the clipboard's owner, the one Windows
  // asks to render the formats placed with a null handle.
  EmptyClipboard();
  // A successful answer with empty text is drawn as a picture too, just like an answer other than
  // S_OK.
  if (r != S_OK || text.IsEmpty()) {
    const CSize size = fromLightViewer ? lightRect.Size() : m_pOwner->GetCentralViewSize();
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = size.cx > 0 && size.cy > 0 ? CreateCompatibleBitmap(screen, size.cx, size.cy) : nullptr;
    HDC mem = bitmap ? CreateCompatibleDC(screen) : nullptr;
    ReleaseDC(nullptr, screen);
    if (!bitmap || !mem) {
      if (bitmap) DeleteObject(bitmap);
      if (mem) DeleteDC(mem);
      result = FALSE;
    } else {
      HGDIOBJ old = SelectObject(mem, bitmap);
      const RECT all = {0, 0, size.cx, size.cy};
      FillRect(mem, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      const HRESULT drawn = renderer->DrawPage(mem, 1, size.cx, size.cy);
      // The bitmap must leave the memory DC before it is saved or handed to the clipboard.
      SelectObject(mem, old);
      DeleteDC(mem);
      if (drawn != S_OK) {
        DeleteObject(bitmap);
        result = FALSE;
      } else {
        SavePicture(bitmap, kCopyPicture);
        // From here the clipboard owns the bitmap, so no DeleteObject follows; the failure
        // branches above still own theirs and delete it. The file is saved first, while the bitmap
        // is still ours.
        SetClipboardData(CF_BITMAP, bitmap);
        m_strKeptMarkup = CString("<IMG SRC=\"") + kCopyPicture + "\"><BR>";
        if (fromLightViewer) {
          m_strKeptMarkup += legend;
        } else if (IQVExportList* paths = m_pOwner->GetMapDocList()) {
          m_strKeptMarkup += paths->GetHtmlText();
        }
        m_strKeptMarkup += "<BR><BR>" + notice;
        SetClipboardData(GetRtfClipboardFormat(), nullptr);
      }
    }
  } else if (int bar = text.Find('|'); bar >= 0) {
    const CString name = text.Left(bar);
    CString data = text.Mid(bar + 1);
    CString tableTitle;
    if (name == "Csv") {
      // A title line, then the data two characters after its line feed.
      const int lf = data.Find('\n');
      if (lf >= 0) {
        tableTitle = data.Left(lf);
        // For "T\n\rA;B" the line feed is at 1, so the title is "T" and the data starts at 3 with
        // "A;B". The minimum keeps the start inside the text when the line feed comes last.
        data = data.Mid(std::min(lf + 2, data.GetLength()));
      }
    }
    if (HGLOBAL mem = GlobalText(data)) {
      // The clipboard takes the block only when the call succeeds; otherwise it is still ours to
      // free.
      if (!SetClipboardData(RegisterClipboardFormatA(name), mem)) GlobalFree(mem);
    }
    if (name == "Csv") {
      // Rewrites data in place, so it must come after the raw table has been copied into its
      // global block. Other names get no delayed format and leave the kept markup alone.
      MakeHtmlTable(data);
      m_strKeptMarkup = "<B><U>" + tableTitle + "</U></B><BR><BR>" + data + "<BR><BR>" + notice;
      SetClipboardData(GetRtfClipboardFormat(), nullptr);
    }
  } else {
    if (text.GetLength() > kNoticeLength && text.Find(notice) < 0) text += "<BR><BR>" + notice;
    m_strKeptMarkup = text;
    SetClipboardData(GetRtfClipboardFormat(), nullptr);
    SetClipboardData(CF_TEXT, nullptr);
  }
  CloseClipboard();
  Wait(2000);
  return result;
}

// Makes a format announced by CopyToClipboard; 0 makes both. It does not open the clipboard, so
// the caller must have it open as Windows requires for the request. TRUE when at least one format
// was placed.
BOOL CQVArticleExport::RenderClipboardFormat(UINT format) {
  BOOL rendered = FALSE;
  if (format == CF_TEXT || format == 0) {
    CString markup = m_strKeptMarkup;
    // Legends are cut until none is left.
    while (!CutBetween(markup, "<LEGENDE-VIGNETTE>", "</LEGENDE-VIGNETTE>").IsEmpty()) {
    }
    CString plain;
    if (!markup.IsEmpty()) {
      CQVTextEngine engine(nullptr, FALSE);
      BSTR text = markup.AllocSysString();
      // The conversion replaces the string through its pointer, so the result is read from, and
      // freed through, the same variable. If it fails, plain stays empty and an empty text is
      // still placed.
      if (text && engine.MarkupToPlainText(&text) == 0) plain = CString(text, static_cast<int>(SysStringLen(text)));
      SysFreeString(text);
    }
    if (HGLOBAL mem = GlobalText(WithCrLf(plain))) {
      if (SetClipboardData(CF_TEXT, mem)) rendered = TRUE;
      else GlobalFree(mem);
    }
  }
  if (format == GetRtfClipboardFormat() || format == 0) {
    CString markup = m_strKeptMarkup;
    if (markup.GetLength() > kLegendLimit) {
      while (!CutBetween(markup, "<LEGENDE-VIGNETTE>", "</LEGENDE-VIGNETTE>").IsEmpty()) {
      }
    }
    // The longer sequences go first: replacing the bare break earlier would leave the spacing tag
    // or the two hard spaces behind at the start of the paragraph.
    markup.Replace("<BR><ESP=12>", "<P>");
    markup.Replace("<BR>&nbsp;&nbsp;", "<P>");
    markup.Replace("<BR>", "<P>");
    CString rtf;
    ConvertHtmlToRtf(markup, rtf, m_pOwner->GetDataPath(), m_pOwner->GetMainWindow(), 0);
    if (!rtf.IsEmpty()) {
      if (HGLOBAL mem = GlobalText(rtf)) {
        if (SetClipboardData(GetRtfClipboardFormat(), mem)) rendered = TRUE;
        else GlobalFree(mem);
      }
    }
  }
  return rendered;
}

// Turns semicolon-separated lines into a table, in place. The first line alone fixes the number of
// columns, and the widest field measured in each sets its width.
void MakeHtmlTable(CString& text) {
  const int lf = text.Find('\n');
  const CString header = lf >= 0 ? text.Left(lf) : text;
  CStringArray titles;
  {
    int from = 0;
    for (;;) {
      const int semi = header.Find(';', from);
      titles.Add(semi < 0 ? header.Mid(from) : header.Mid(from, semi - from));
      // The field after the last semicolon is added before leaving, so "A;B;" gives three titles,
      // the last one empty, and even an empty text gives one column.
      if (semi < 0) break;
      from = semi + 1;
    }
  }
  const int columns = static_cast<int>(titles.GetSize());
  std::vector<int> widths(static_cast<size_t>(columns));
  for (int j = 0; j < columns; ++j) widths[static_cast<size_t>(j)] = titles[j].GetLength();
  CString body = lf >= 0 ? text.Mid(lf + 1) : CString();
  // Lines that end with a line feed widen their columns; fields beyond the
  // header's columns are ignored, missing ones repeat the line's last field.
  {
    int from = 0;
    for (;;) {
      const int end = body.Find('\n', from);
      if (end < 0) break;
      const CString line = body.Mid(from, end - from);
      int at = 0, j = 0, last = 0;
      for (; j < columns; ++j) {
        const int semi = line.Find(';', at);
        const int length = (semi < 0 ? line.GetLength() : semi) - at;
        last = length;
        widths[static_cast<size_t>(j)] = std::max(widths[static_cast<size_t>(j)], length);
        if (semi < 0) {
          // Steps past the column just measured, so the loop below fills only the missing ones.
          // With three columns, "1;wide" measures 1 and 4, and the third column then gets 4 as
          // well.
          ++j;
          break;
        }
        at = semi + 1;
      }
      for (; j < columns; ++j) widths[static_cast<size_t>(j)] = std::max(widths[static_cast<size_t>(j)], last);
      from = end + 1;
    }
  }
  // Without this the final line feed would become an extra empty row.
  if (!body.IsEmpty() && body[body.GetLength() - 1] == '\n') body = body.Left(body.GetLength() - 1);
  body.Replace(";", "</TD><TD>");
  body.Replace("\n", "</TD></TR><TR><TD>");
  text = "</TR><TR><TD>" + body + "</TD></TR></TABLE>";
  // Each title cell is put in front of the text, so going from last to first leaves them in order.
  // At 8 units a character, a width of 10 gives 80, while 38 would give 304 and is held at 300.
  for (int j = columns - 1; j >= 0; --j) {
    const int width = 8 * widths[static_cast<size_t>(j)];
    CString cell;
    cell.Format("<TD WIDTH=\"%d\">%s</TD>", width < 300 ? width : 300, static_cast<LPCSTR>(titles[j]));
    text = cell + text;
  }
  text = "<TABLE><TR>" + text;
}
