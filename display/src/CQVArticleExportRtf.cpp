// The basket export: the document's markup as an RTF file, through the
// hidden rich-text control with its pictures.

#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "com/comptr.h"
#include "dialogs/clipboard.h"
#include "display/CQVArticleExport.h"
#include "display/CQVRichTextWnd.h"
#include "display/IQVExportOwner.h"
#include "gdi/wingdi.h"
#include "imaging/CImage.h"
#include "imaging/CImagePalette.h"
#include "interfaces/IQVHabilleur.h"
#include "kernel/prefix.h"
#include "kernel/winbase.h"
#include "layout/base/CQVPopupWnd.h"
#include "mfc/CWaitCursor.h"
#include "mfc/COleException.h"
#include "mfc/afxdisp.h"
#include "richtext/QVRichTextIds.h"
#include "scroll/CQVProgressWnd.h"
#include "shell/common/QVConstants.h"
#include "shell/common/QVRegistry.h"
#include "textutil/TextUtil.h"
#include "user/winuser.h"

namespace {

const char kBasketPicture[] = "cache\\BmpToBasket.bmp";
const char kGifBuffer[] = "cache\\GifBuffer.bmp";
constexpr UINT kNotice = 61902;
constexpr UINT kBasketCaption = 61908;
constexpr int kLongText = 200000;

CString LoadText(UINT id) {
  CString s;
  s.LoadString(id);
  return s;
}

// The normalised form of a path, empty when it cannot be mapped.
CString FullPath(const CString& path) {
  std::string full;
  if (!qv::prefix::full_path(static_cast<LPCSTR>(path), full)) return CString();
  return CString(full.c_str());
}

BOOL FileExists(const CString& path) {
  const DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Writes bytes to a file as they are; FALSE when the file is not written whole.
BOOL WriteBytes(const CString& path, const CString& bytes) {
  std::filesystem::path host;
  if (!qv::prefix::to_host(static_cast<LPCSTR>(path), host)) return FALSE;
  std::ofstream out(host, std::ios::binary | std::ios::trunc);
  out.write(static_cast<LPCSTR>(bytes), bytes.GetLength());
  out.close();
  return out.good() ? TRUE : FALSE;
}

// The raised position stands for a superscript: each control word "\\up6"
// becomes "\\super"; a longer raise ("\\up60") and an escaped backslash
// before it stay. Widened in the string's own buffer, from its end, so a
// long RTF is neither copied into a second one nor rebuilt piece by piece.
void RaiseToSuper(CString& rtf) {
  const int n = rtf.GetLength();
  std::vector<int> found;
  {
    LPCSTR s = rtf;
    for (int at = rtf.Find("\\up6"); at >= 0; at = rtf.Find("\\up6", at + 4)) {
      if (at + 4 < n && s[at + 4] >= '0' && s[at + 4] <= '9') continue;
      if (at > 0 && s[at - 1] == '\\') continue;
      found.push_back(at);
    }
  }
  if (found.empty()) return;
  const int grown = n + 2 * static_cast<int>(found.size());
  char* s = rtf.GetBuffer(grown);
  int end = n;       // the end of the part not yet moved
  int to = grown;    // where that part ends once moved
  for (size_t k = found.size(); k-- > 0;) {
    const int after = found[k] + 4;
    to -= end - after;
    std::memmove(s + to, s + after, static_cast<size_t>(end - after));
    to -= 6;
    std::memcpy(s + to, "\\super", 6);
    end = found[k];
  }
  rtf.ReleaseBuffer(grown);
}

}  // namespace

int MaskImageTags(char* text) {
  if (!text) return 0;
  const size_t length = std::strlen(text);
  const bool longText = length >= static_cast<size_t>(kLongText);
  int masked = 0;
  size_t at = 0;
  // The next "<IMG" and the next "<img", each looked for again only once
  // the scan has passed it: masking changes nothing after the scan.
  constexpr size_t kNone = static_cast<size_t>(-1);
  auto next = [&](const char* word) {
    const char* found = std::strstr(text + at, word);
    return found ? static_cast<size_t>(found - text) : kNone;
  };
  size_t upper = next("<IMG"), lower = next("<img");
  while (at < length) {
    if (upper != kNone && upper < at) upper = next("<IMG");
    if (lower != kNone && lower < at) lower = next("<img");
    const size_t start = std::min(upper, lower);
    if (start == kNone) break;
    if (start != at) {
      at = start;
      continue;
    }
    const char* close = static_cast<const char*>(std::memchr(text + start, '>', length - start));
    if (!close) break;
    const size_t end = static_cast<size_t>(close - text);
    // In long texts only quoted ".gif" sources are masked.
    if (!longText || (end >= start + 2 && text[end - 2] == 'f')) {
      text[start] = '|';
      text[end] = '|';
      ++masked;
    }
    at = end + 1;
  }
  return masked;
}

void InsertPictures(CQVRichTextWnd& control, const CString& pictureFolder) {
  HMODULE filter = nullptr;
  bool filterReady = false;
  const CString sharedBin = qv::shell::ReadMachineString(QV_KEY_SHARED, QV_VAL_BIN_PATH);
  // The installation: the picture folder's parent.
  CString root = FullPath(pictureFolder);
  if (!root.IsEmpty() && (root[root.GetLength() - 1] == '\\' || root[root.GetLength() - 1] == '/'))
    root = root.Left(root.GetLength() - 1);
  const int cut = std::max(root.ReverseFind('\\'), root.ReverseFind('/'));
  root = cut > 0 ? root.Left(cut + 1) : CString();
  std::set<std::string> unusable;
  // Each source's normalised form, found once a pass: articles name the
  // same pictures many times, and nothing in the pass moves the current
  // directory relative sources depend on.
  std::unordered_map<std::string, CString> fullPaths;
  LONG position = -1;
  for (;;) {
    position = control.Find("|IMG", position + 1);
    if (position < 0) break;
    const LONG close = control.Find("|", position + 1);
    // A tag without its closing mark ends the pictures.
    if (close < 0) break;
    control.Select(position, close - position + 1);
    CString tag = control.GetSelText();
    control.SetSelText("");
    tag.MakeLower();
    CString source = GetAttributeValue(tag, "src=", '"', '"');
    if (source.IsEmpty()) continue;
    if (source.Left(8) == "file:///") source = source.Mid(8);
    else source = pictureFolder + source;
    auto [known, fresh] = fullPaths.try_emplace(static_cast<LPCSTR>(source));
    if (fresh) known->second = FullPath(source);
    const CString& full = known->second;
    if (root.IsEmpty() || full.IsEmpty() || full.GetLength() <= root.GetLength() ||
        full.Left(root.GetLength()).CompareNoCase(root) != 0)
      continue;
    // A source found missing or unreadable once in this pass is not looked
    // up again (articles name the same picture many times).
    const std::string key(static_cast<LPCSTR>(full));
    if (unusable.count(key)) continue;
    if (full.Right(4) == ".gif") {
      const CString buffer = pictureFolder + kGifBuffer;
      // A failed conversion must not insert the previous picture.
      DeleteFileA(buffer);
      CImage gif(full, CIMAGE_GIF);
      if (!gif.IsValid()) {
        unusable.insert(key);
        continue;
      }
      if (CImagePalette* palette = gif.GetPalette()) {
        const int index = gif.GetPixelIndex(0, 0);
        PALETTEENTRY entry{255, 255, 255, 0};
        // An index outside the palette is left alone.
        if (index >= 0 && index < palette->GetEntryCount()) {
          palette->SetPaletteEntries(static_cast<UINT>(index), 1, &entry);
          gif.SetPalette(palette);
        }
      }
      gif.SaveAs(buffer, CIMAGE_BMP);
      if (FileExists(buffer)) control.InsertPicture(buffer, position, 125, 125);
    } else {
      if (!filterReady && !sharedBin.IsEmpty()) {
        filterReady = true;
        const CString module = sharedBin + QV_RICHTEXT_JPEG_FILTER;
        // One more reference, never released, keeps the filter mapped
        // between conversions: mapping it again costs more than converting,
        // and a filter already held needs no look-up of its file.
        static std::string kept;
        if (kept != static_cast<LPCSTR>(module)) {
          filter = LoadLibraryA(module);
          if (filter && LoadLibraryA(module)) kept = static_cast<LPCSTR>(module);
        }
      }
      // The control reads the file itself: a missing or unreadable one is
      // not inserted, without a look-up of its own first.
      if (!control.InsertPicture(full, position, 100, 100)) unusable.insert(key);
    }
  }
  if (filter) FreeLibrary(filter);
}

void ConvertHtmlToRtf(const CString& markup, CString& rtf, const CString& pictureFolder, CWnd* parent, int option) {
  rtf.Empty();
  if (markup.IsEmpty() || !parent || !parent->GetSafeHwnd()) return;
  CQVRichTextWnd control;
  try {
    AfxEnableControlContainer();
    if (!control.CreateHidden(parent)) return;
    // The document's frame where it lacks one, put around the markup in one
    // copy (the opening cannot complete a closing "</HTML>" with the text).
    CString text = markup;
    {
      // Both marks end in "HTML>": one pass over the text finds either.
      bool opened = false, closed = false;
      const char* const start = markup;
      for (const char* at = std::strstr(start, "HTML>"); at && !(opened && closed); at = std::strstr(at + 5, "HTML>")) {
        if (at - start >= 1 && at[-1] == '<') opened = true;
        if (at - start >= 2 && at[-1] == '/' && at[-2] == '<') closed = true;
      }
      static const char kOpen[] = "<HTML><BODY>", kClose[] = "</BODY></HTML>";
      const int n = markup.GetLength(), before = opened ? 0 : 12, after = closed ? 0 : 14;
      if (before + after > 0) {
        char* out = text.GetBufferSetLength(n + before + after);
        std::memcpy(out + before, static_cast<LPCSTR>(markup), static_cast<size_t>(n));
        std::memcpy(out, kOpen, static_cast<size_t>(before));
        std::memcpy(out + before + n, kClose, static_cast<size_t>(after));
        text.ReleaseBuffer(n + before + after);
      }
    }
    // Markup from the basket has its breaks made paragraphs already: one
    // look for a break spares the three passes over a long text.
    if (text.Find("<BR>") >= 0) {
      text.Replace("\n<BR>", "<BR>");
      text.Replace("\r<BR>", "<BR>");
      text.Replace("<BR>\n", "<BR>");
    }
    using namespace qv::richtext;
    control.SetBoolProperty(kDispAutoExpand, FALSE);
    control.SetLongProperty(kDispPageHeight, 14000);
    control.SetLongProperty(kDispPageWidth, 14000);
    {
      const int length = text.GetLength();
      MaskImageTags(text.GetBuffer(length));
      text.ReleaseBuffer(length);
    }
    if (control.LoadBytes(text, kFormatHtml)) {
      InsertPictures(control, pictureFolder);
      control.SetBoolProperty(kDispEnabled, FALSE);
      control.SetShortProperty(kDispZoomFactor, 150);
      control.SetShortProperty(kDispPageMargin, 10);
      control.SetShortProperty(kDispScrollBars, 3);
      if (option != 0) control.SetShortProperty(kDispViewMode, static_cast<SHORT>(option));
      rtf = control.SaveBytes(kFormatRtf);
      RaiseToSuper(rtf);
    }
  } catch (CException* e) {
    e->Delete();
    rtf.Empty();
  }
  if (control.GetSafeHwnd()) control.DestroyWindow();
}

BOOL CQVArticleExport::WriteRtfFile(const CString& path, IQVHabilleur* renderer) {
  if (path.IsEmpty() || !renderer || m_bBusy) return FALSE;
  qv::com::ComPtr<IQVHabilleur> held(renderer);
  m_bBusy = TRUE;
  m_bQuitSeen = FALSE;
  CWaitCursor wait;
  BOOL result = FALSE;
  BOOL alive = TRUE;
  // 1. The progress, hidden until the end in the media world.
  MakeProgress(kBasketCaption, 3, m_pOwner->GetWorld() != 1);
  EnableMainWindow(FALSE);
  alive = DrainMessages();
  Wait(1000);
  if (m_pProgress && m_pProgress->GetSafeHwnd()) m_pProgress->GetCancelButton().ShowWindow(SW_HIDE);
  CString markup;
  BOOL composed = FALSE;
  if (alive) {
    // 2. The copy text.
    BSTR copy = nullptr;
    const HRESULT r = renderer->GetCopyText(&copy);
    CString text = copy ? CString(copy, static_cast<int>(SysStringLen(copy))) : CString();
    SysFreeString(copy);
    alive = DrainMessages();
    if (m_pProgress && m_pProgress->GetSafeHwnd()) m_pProgress->StepIt();
    // 3. The markup, as the copy composes it.
    const CString notice = LoadText(kNotice);
    if (!alive || r == S_FALSE) {
    } else if (r != S_OK || text.IsEmpty()) {
      const CSize size = m_pOwner->GetCentralViewSize();
      HDC screen = GetDC(nullptr);
      HBITMAP bitmap = size.cx > 0 && size.cy > 0 ? CreateCompatibleBitmap(screen, size.cx, size.cy) : nullptr;
      HDC mem = bitmap ? CreateCompatibleDC(screen) : nullptr;
      ReleaseDC(nullptr, screen);
      if (bitmap && mem) {
        HGDIOBJ old = SelectObject(mem, bitmap);
        const RECT all = {0, 0, size.cx, size.cy};
        FillRect(mem, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        const HRESULT drawn = renderer->DrawPage(mem, 1, size.cx, size.cy);
        SelectObject(mem, old);
        if (drawn == S_OK && SavePicture(bitmap, kBasketPicture)) {
          markup = CString("<IMG SRC=\"") + kBasketPicture + "\"><BR>";
          if (IQVExportList* paths = m_pOwner->GetMapDocList()) markup += paths->GetHtmlText();
          markup += "<BR><BR>" + notice;
          composed = TRUE;
        }
      }
      if (mem) DeleteDC(mem);
      if (bitmap) DeleteObject(bitmap);
    } else if (int bar = text.Find('|'); bar >= 0) {
      if (text.Left(bar) == "Csv") {
        CString data = text.Mid(bar + 1);
        CString tableTitle;
        const int lf = data.Find('\n');
        if (lf >= 0) {
          tableTitle = data.Left(lf);
          data = data.Mid(std::min(lf + 2, data.GetLength()));
        }
        MakeHtmlTable(data);
        markup = "<B><U>" + tableTitle + "</U></B><BR><BR>" + data + "<BR><BR>" + notice;
        composed = TRUE;
      }
    } else {
      if (text.Find(notice) < 0) text += "<BR><BR>" + notice;
      markup = text;
      composed = TRUE;
    }
  }
  if (composed && alive) {
    // 4. The progress shows.
    if (m_pPopup && m_pPopup->GetSafeHwnd()) m_pPopup->ShowWindow(SW_SHOW);
    alive = DrainMessages();
    if (m_pProgress && m_pProgress->GetSafeHwnd()) m_pProgress->StepIt();
  }
  if (composed && alive && !markup.IsEmpty()) {
    // 5. The RTF file.
    markup.Replace("<BR><ESP=12>", "<P>");
    markup.Replace("<BR>&nbsp;&nbsp;", "<P>");
    markup.Replace("<BR>", "<P>");
    CString rtf;
    ConvertHtmlToRtf(markup, rtf, m_pOwner->GetDataPath(), m_pOwner->GetMainWindow(), 0);
    result = !rtf.IsEmpty() && WriteBytes(path, rtf);
    if (!result) DeleteFileA(path);
    alive = DrainMessages();
    Wait(1000);
    if (m_pProgress && m_pProgress->GetSafeHwnd()) m_pProgress->StepIt();
  }
  // 6. The end.
  DrainMessages();
  Wait(1000);
  EnableMainWindow(TRUE);
  if (m_pPopup && m_pPopup->GetSafeHwnd()) m_pPopup->DestroyWindow();
  m_bBusy = FALSE;
  return result;
}
