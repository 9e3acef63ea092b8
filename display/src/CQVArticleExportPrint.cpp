// Printing: each page of a document or a list drawn on a fixed virtual
// page with its header and footer, stretched onto the printer page by a
// whole factor.

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <optional>

#include "com/comptr.h"
#include "display/CQVArticleExport.h"
#include "display/IQVExportOwner.h"
#include "scroll/QVCancelPrint.h"
#include "gdi/font.h"
#include "gdi/gdi.h"
#include "gdi/wingdi.h"
#include "imaging/DibHelpers.h"
#include "interfaces/IQVHabilleur.h"
#include "kernel/winbase.h"
#include "layout/base/CQVPopupWnd.h"
#include "mfc/CPageSetupDialog.h"
#include "scroll/CQVProgressWnd.h"
#include "shell/common/QVConstants.h"
#include "shell/common/QVRegistry.h"
#include "textengine/CQVTextEngine.h"
#include "user/winuser.h"

namespace {

constexpr UINT kHeaderRight = 61901;
constexpr UINT kNotice = 61902;
constexpr UINT kPageFooter = 61903;
constexpr UINT kResultsTitle = 61904;
constexpr UINT kOutlineTitle = 61905;
constexpr UINT kPrintCaption = 61906;
constexpr UINT kPageCountQuestion = 61907;

CString LoadText(UINT id) {
  CString s;
  s.LoadString(id);
  return s;
}

CString PlainText(const CString& markup) {
  if (markup.IsEmpty()) return markup;
  CQVTextEngine engine(nullptr, FALSE);
  BSTR text = markup.AllocSysString();
  CString plain = markup;
  if (text && engine.MarkupToPlainText(&text) == 0) plain = CString(text, static_cast<int>(SysStringLen(text)));
  SysFreeString(text);
  return plain;
}

// One header or footer: a tagged-text engine in a rectangle of the page.
struct Band {
  CQVTextEngine engine{nullptr, FALSE};
  CRect rect;
  // A rectangle that clamping empties gives its place to the fallback.
  void Set(const CString& markup, CRect r, CRect fallback, int vw, int vh) {
    engine.SetText(markup);
    // The page bitmap holds the band, whatever the printer's size.
    r.left = std::clamp(r.left, 0, vw);
    r.right = std::clamp(r.right, 0, vw);
    r.top = std::clamp(r.top, 0, vh);
    r.bottom = std::clamp(r.bottom, 0, vh);
    rect = r.IsRectEmpty() ? fallback : r;
  }
  void Draw(HDC dc) {
    if (rect.IsRectEmpty()) return;
    if (engine.SetRect(rect.left, rect.top, rect.right, rect.bottom) == 0 && engine.Layout(dc) == 0) engine.Draw(dc);
  }
};

// Paints a rectangle of a top-down 32-bit page white (0x00FFFFFF, what a
// white brush stores there), a row at a time: a print fills megabytes per
// page, and a row store beats the brush's general path twofold.
void PaintWhite(BYTE* bits, int width, const RECT& r) {
  static_assert(sizeof(wchar_t) == sizeof(DWORD), "one wide character per pixel");
  if (r.right <= r.left) return;
  for (int y = r.top; y < r.bottom; ++y)
    std::wmemset(reinterpret_cast<wchar_t*>(bits + (static_cast<size_t>(y) * width + r.left) * 4), 0x00FFFFFF,
                 static_cast<size_t>(r.right - r.left));
}

}  // namespace

CQVArticleExport::PageGeometry CQVArticleExport::GeometryOf(int W, int H) {
  PageGeometry g{};
  g.landscape = H < W;
  const int L = g.landscape ? W : H;
  g.vw = g.landscape ? 1224 : 950;
  g.vh = g.landscape ? 968 : 1354;
  g.scale = L == 600 ? 1.0 : L < 600 ? 3000.0 / std::max(L, 1) : 6000.0 / L;
  g.margin = static_cast<int>(240 / g.scale);
  // A long side under 1,200 units (other than 600) would give no factor.
  g.factor = std::max(1, static_cast<int>(5 / g.scale));
  g.m = g.margin / g.factor;
  return g;
}

short CQVArticleExport::PrintDib(HGLOBAL dib, int mode, double xScale, double yScale, HDC printer, WORD x, WORD y) {
  if (!dib) return -1;
  BITMAPINFOHEADER header;
  if (!GetDibHeader(dib, &header)) return -1;
  const BYTE* block = static_cast<const BYTE*>(GlobalLock(dib));
  if (!block) return -1;
  const DWORD colours = header.biClrUsed ? header.biClrUsed : header.biBitCount <= 8 ? (1u << header.biBitCount) : 0;
  const BYTE* bits = block + header.biSize + colours * sizeof(RGBQUAD);
  const short result =
      StretchDib(reinterpret_cast<const BITMAPINFO*>(block), bits, mode, xScale, yScale, printer, x, y);
  GlobalUnlock(dib);
  return result;
}

short CQVArticleExport::StretchDib(const BITMAPINFO* info, const BYTE* bits, int mode, double xScale, double yScale,
                                   HDC printer, WORD x, WORD y) {
  const int width = info->bmiHeader.biWidth, height = std::abs(info->bmiHeader.biHeight);
  int outWidth, outHeight;
  if (mode == 1) {
    outWidth = GetDeviceCaps(printer, HORZRES);
    const double aspect = static_cast<double>(GetDeviceCaps(printer, LOGPIXELSY)) /
                          std::max(1, GetDeviceCaps(printer, LOGPIXELSX));
    outHeight = static_cast<int>(static_cast<double>(height) * outWidth / std::max(1, width) * aspect);
  } else {
    outWidth = static_cast<int>(width * xScale);
    outHeight = static_cast<int>(height * yScale);
  }
  SetStretchBltMode(printer, COLORONCOLOR);
  const int lines = StretchDIBits(printer, x, y, outWidth, outHeight, 0, 0, width, height, bits, info, DIB_RGB_COLORS,
                                  SRCCOPY);
  return lines == 0 || lines == static_cast<int>(GDI_ERROR) ? -1 : 0;
}

BOOL CQVArticleExport::Print(BYTE kind, const CString& title, IQVHabilleur* renderer, const CString& text) {
  if (m_bBusy) return FALSE;
  qv::com::ComPtr<IQVHabilleur> held(renderer);
  m_bBusy = TRUE;
  m_bQuitSeen = FALSE;
  const BOOL result = PrintJob(kind, title, renderer, text);
  // Every exit gives the main window back.
  EnableMainWindow(TRUE);
  if (m_pPopup && m_pPopup->GetSafeHwnd()) m_pPopup->DestroyWindow();
  m_bBusy = FALSE;
  return result;
}

BOOL CQVArticleExport::PrintJob(BYTE kind, const CString& title, IQVHabilleur* renderer, const CString& text) {
  g_bCancelPrint = 0;
  IQVExportList* list = kind == QV_PRINT_RESULTS   ? m_pOwner->GetResultsList()
                        : kind == QV_PRINT_MAPDOC  ? m_pOwner->GetMapDocList()
                        : kind == QV_PRINT_OUTLINE ? m_pOwner->GetOutline()
                                                   : nullptr;
  if (kind == QV_PRINT_DOCUMENT ? !renderer : !list) return FALSE;

  // Page set-up and the printer.
  CWnd* main = m_pOwner->GetMainWindow();
  HDC dc = nullptr;
  {
    CPageSetupDialog dlg(PSD_DISABLEMARGINS, main);
    if (m_bPageSetupStored) {
      const DWORD flags = dlg.m_psd.Flags;
      dlg.m_psd = m_psd;
      dlg.m_psd.Flags = flags;
      dlg.m_psd.hwndOwner = main ? main->GetSafeHwnd() : nullptr;
      dlg.m_psd.hDevMode = CopyGlobalBlock(m_psd.hDevMode);
      dlg.m_psd.hDevNames = CopyGlobalBlock(m_psd.hDevNames);
    }
    if (m_bAskPageSetup) {
      if (dlg.DoModal() != IDOK) return FALSE;
      dc = dlg.CreatePrinterDC();
    } else if (m_bPageSetupStored) {
      dc = dlg.CreatePrinterDC();
    }
  }
  if (!dc) return FALSE;
  // The previous printer DC goes with the new one.
  if (m_hPrinterDC) DeleteDC(m_hPrinterDC);
  m_hPrinterDC = dc;

  // The job.
  const CString name = PlainText(title);
  DOCINFO info{};
  info.cbSize = sizeof info;
  info.lpszDocName = name;
  if (StartDoc(dc, &info) <= 0) return FALSE;
  if (renderer) renderer->UpdateLayout();

  const int W = GetDeviceCaps(dc, HORZRES), H = GetDeviceCaps(dc, VERTRES);
  const PageGeometry g = GeometryOf(W, H);
  const int vw = g.vw, vh = g.vh, m = g.m, k = g.factor;

  // Pagination.
  int pages = 0;
  if (kind == QV_PRINT_DOCUMENT) {
    LONG count = 0;
    const HRESULT hr = renderer->GetPageCount(vw - 2 * m, vh - 3 * m, &count);
    if (hr != S_OK || count <= 0) {
      AbortDoc(dc);
      if (hr == S_OK && count < 0) renderer->DrawPage(dc, 0, 0, 0);
      return FALSE;
    }
    pages = static_cast<int>(count);
  } else {
    CString head = "<FONT SIZE=5><B>" + text + "</B></FONT><BR>";
    if (kind == QV_PRINT_RESULTS) head = "<FONT SIZE=4><B>" + LoadText(kResultsTitle) + "</B></FONT>" + head;
    if (kind == QV_PRINT_OUTLINE) head = "<FONT SIZE=4><B>" + LoadText(kOutlineTitle) + "</B></FONT>" + head;
    list->PreparePrint(vw - 2 * m, vh - 2 * m, &pages, head + list->GetHtmlText());
    if (pages <= 0) {
      AbortDoc(dc);
      return FALSE;
    }
  }
  MakeProgress(kPrintCaption, pages, FALSE);
  EnableMainWindow(FALSE);

  // Long prints are confirmed; without a threshold nothing is asked.
  {
    const std::optional<DWORD> threshold = qv::shell::ReadMachineDword(QV_KEY_OPTIONS, "MIN_IMPRIM");
    if (threshold && static_cast<DWORD>(pages) > *threshold) {
      CString question;
      question.Format(LoadText(kPageCountQuestion), pages);
      if (!Confirm(question)) {
        AbortDoc(dc);
        return FALSE;
      }
    }
  }

  HFONT font = CreateFont(-80, 0, 0, 0, 400, 0, 0, 0, 0, 3, 2, 1, 18, "News Gothic MT");
  HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
  Band headerRight, footerLeft, titleBand, footerPage;
  const int Wk = W / k, Hk = H / k;
  const CString headerMarkup = "<DIV ALIGN=RIGHT>" + LoadText(kHeaderRight) + "</DIV>";
  if (g.landscape) {
    headerRight.Set(headerMarkup, CRect(vw - 260, 0, vw, 100), CRect(vw - 260, 0, vw, 100), vw, vh);
    footerLeft.Set(LoadText(kNotice), CRect(10, Hk - 20, 200, Hk), CRect(10, vh - 20, 200, vh), vw, vh);
  } else {
    headerRight.Set(headerMarkup, CRect(Wk - 280, 0, Wk, 100), CRect(vw - 280, 0, vw, 100), vw, vh);
    footerLeft.Set(LoadText(kNotice), CRect(20, vh - 20, Wk, H), CRect(20, vh - 20, vw, vh), vw, vh);
  }
  titleBand.Set(text, CRect(10, 0, Wk, 100), CRect(10, 0, vw, 100), vw, vh);
  const CString footerFormat = LoadText(kPageFooter);

  BOOL ok = TRUE;
  // The page bitmap serves every page, and the next print of the same size:
  // each page paints it white first, and making megabytes of bitmap per
  // page cost more than drawing it. The content is drawn straight into it
  // through a DC of its own, whose state the renderer keeps from page to
  // page. It is a DIB section in the screen's pixel format: the printer
  // reads the page from the bits drawn, with no copy into a packed DIB.
  HDC screen = GetDC(nullptr);
  HDC pageDC = CreateCompatibleDC(screen);
  HDC contentDC = CreateCompatibleDC(screen);
  const BITMAPINFO pageInfo = qv::gdi::dib_info_32bpp(vw, vh);
  if (m_sizePrintPage.cx != vw || m_sizePrintPage.cy != vh || !m_hPrintPage) {
    if (m_hPrintPage) DeleteObject(m_hPrintPage);
    void* bits = nullptr;
    m_hPrintPage = CreateDIBSection(screen, &pageInfo, DIB_RGB_COLORS, &bits, nullptr, 0);
    m_pPrintBits = m_hPrintPage ? static_cast<BYTE*>(bits) : nullptr;
    m_sizePrintPage = {vw, vh};
  }
  HBITMAP pageBitmap = m_hPrintPage;
  ReleaseDC(nullptr, screen);
  const BOOL drawable = pageDC && contentDC && pageBitmap && m_pPrintBits;
  HGDIOBJ oldPage = drawable ? SelectObject(pageDC, pageBitmap) : nullptr;
  for (int page = 1; page <= pages && ok; ++page) {
    if (!DrainMessages() || g_bCancelPrint) {
      ok = FALSE;
      break;
    }
    if (StartPage(dc) <= 0) {
      ok = FALSE;
      break;
    }
    CString footer;
    footer.Format(footerFormat, page, pages);
    footerPage.Set(footer, g.landscape ? CRect(vw - 200, Hk - 20, vw, Hk) : CRect(Wk - 180, vh - 20, Wk, H),
                   CRect(vw - 200, vh - 20, vw, vh), vw, vh);

    WORD titleLines = 1;
    if (drawable) {
      // The content covers (m, m) to (vw, vh - m), over whatever the bands
      // drew there; the rest of the page is white under the bands. White is
      // stored straight into the page's bits, as FillRect would store it.
      const RECT strips[] = {{0, 0, vw, m}, {0, m, m, vh - m}, {0, vh - m, vw, vh}};
      for (const RECT& strip : strips) PaintWhite(m_pPrintBits, vw, strip);
      headerRight.Draw(pageDC);
      footerLeft.Draw(pageDC);
      titleBand.Draw(pageDC);
      titleBand.engine.GetLineCount(&titleLines);
      if (titleLines == 0) titleLines = 1;
      footerPage.Draw(pageDC);
      SelectObject(pageDC, oldPage);
      HGDIOBJ oldContent = SelectObject(contentDC, pageBitmap);
      const RECT area = {m, m, vw, vh - m};
      GdiFlush();
      PaintWhite(m_pPrintBits, vw, area);
      // The renderer sees its page at the origin, clipped to its area.
      IntersectClipRect(contentDC, area.left, area.top, area.right, area.bottom);
      SetViewportOrgEx(contentDC, m, m, nullptr);
      if (kind == QV_PRINT_DOCUMENT) renderer->DrawPage(contentDC, page, vw - m, vh - 2 * m);
      else list->DrawPrintPage(contentDC, page, vw - m, vh - 2 * m);
      SetViewportOrgEx(contentDC, 0, 0, nullptr);
      SelectClipRgn(contentDC, nullptr);
      SelectObject(contentDC, oldContent);
      SelectObject(pageDC, pageBitmap);
      GdiFlush();
    }
    if (page == 1 && m_pPopup && m_pPopup->GetSafeHwnd()) m_pPopup->ShowWindow(SW_SHOW);
    if (!drawable || StretchDib(&pageInfo, m_pPrintBits, 3, k, k, dc, 0, 0) != 0) ok = FALSE;
    if (ok) {
      MoveToEx(dc, 50, 130 * titleLines, nullptr);
      LineTo(dc, W - 50, 130 * titleLines);
      MoveToEx(dc, 50, H - 130, nullptr);
      LineTo(dc, W, H - 130);
    }
    if (!DrainMessages()) ok = FALSE;
    if (m_pProgress && m_pProgress->GetSafeHwnd()) m_pProgress->StepIt();
    if (EndPage(dc) <= 0) ok = FALSE;
  }
  if (oldPage) SelectObject(pageDC, oldPage);
  if (contentDC) DeleteDC(contentDC);
  if (pageDC) DeleteDC(pageDC);
  if (oldFont) SelectObject(dc, oldFont);
  if (font) DeleteObject(font);
  if (!ok) {
    AbortDoc(dc);
    return FALSE;
  }
  const BOOL ended = EndDoc(dc) > 0;
  Wait(1000);
  return ended;
}
