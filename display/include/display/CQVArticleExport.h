#pragma once
// CQVArticleExport: the main frame's one object for what leaves the screen:
// copying the shown document to the clipboard (text, rich text rendered on
// demand, a picture, or the renderer's own named format), writing it into
// the basket as an RTF file, and printing it or one of the navigation
// lists.
//
// One job at a time: while an export or a print runs (it empties the
// message queue between its steps) a second one is refused, the renderer
// is held for the whole job, the main window is checked after each drain,
// and a WM_QUIT taken from the queue is posted again.

#include "base/windef.h"
#include "dialogs/commdlg.h"
#include "mfc/CString.h"

struct IQVHabilleur;
class CQVSkin;
class CQVPopupWnd;
class CQVProgressWnd;
class CQVRichTextWnd;
class CWnd;
class IQVExportOwner;

// Print kinds.
enum : BYTE { QV_PRINT_DOCUMENT = 1, QV_PRINT_RESULTS = 2, QV_PRINT_MAPDOC = 3, QV_PRINT_OUTLINE = 4 };

class CQVArticleExport {
 public:
  explicit CQVArticleExport(IQVExportOwner* owner);
  virtual ~CQVArticleExport();
  CQVArticleExport(const CQVArticleExport&) = delete;
  CQVArticleExport& operator=(const CQVArticleExport&) = delete;

  void SetSkin(CQVSkin* skin) { m_pSkin = skin; }
  // Keeps its own copies of the set-up's device-mode and device-name blocks.
  void SetPageSetup(PAGESETUPDLG psd);

  // ---- Copy ----
  BOOL CopyToClipboard(CString& title, IQVHabilleur* renderer, BYTE fromLightViewer);
  // Renders CF_TEXT (1), "Rich Text Format" or both (0) from the kept
  // markup into the open clipboard; TRUE when a format was rendered.
  BOOL RenderClipboardFormat(UINT format);

  // ---- Basket ----
  BOOL WriteRtfFile(const CString& path, IQVHabilleur* renderer);

  // ---- Printing ----
  BOOL Print(BYTE kind, const CString& title, IQVHabilleur* renderer, const CString& text);
  // Stretches a packed DIB onto the printer: mode 3 scales it by the two
  // factors; mode 1 fills the printer's width keeping the aspect. -1 for a
  // missing DIB or a failed stretch.
  short PrintDib(HGLOBAL dib, int mode, double xScale, double yScale, HDC printer, WORD x, WORD y);

  BOOL IsBusy() const { return m_bBusy; }
  const CString& GetKeptMarkup() const { return m_strKeptMarkup; }
  HDC GetPrinterDC() const { return m_hPrinterDC; }
  CQVProgressWnd* GetProgressWnd() const { return m_pProgress; }
  CQVPopupWnd* GetProgressPopup() const { return m_pPopup; }

  // The print geometry of a printer page of W x H device units.
  struct PageGeometry {
    BOOL landscape;
    int vw, vh;  // the virtual page
    double scale;
    int margin;  // M, device units
    int factor;  // k
    int m;       // margin in virtual pixels
  };
  static PageGeometry GeometryOf(int W, int H);

 protected:
  // Copies the picture of a renderer's page into a file of the data folder
  // ("cache\..." name); the file is deleted first.
  BOOL SavePicture(HBITMAP bitmap, const CString& name);
  // Empties the message queue; FALSE when the main window went away (or the
  // queue held WM_QUIT, which is posted again).
  BOOL DrainMessages();
  void Wait(DWORD ms);
  void DeleteProgress();
  void MakeProgress(UINT caption, int steps, BOOL show);
  void EnableMainWindow(BOOL enable);
  // The markup a copy and the basket compose, by copy text and case.
  enum class Composed { Markup, Nothing, Failed };

  virtual BOOL Confirm(const CString& question);

 private:
  BOOL PrintJob(BYTE kind, const CString& title, IQVHabilleur* renderer, const CString& text);
  // PrintDib's stretch, from a DIB's header and bits wherever they lie.
  static short StretchDib(const BITMAPINFO* info, const BYTE* bits, int mode, double xScale, double yScale,
                          HDC printer, WORD x, WORD y);

  CQVSkin* m_pSkin = nullptr;
  IQVExportOwner* m_pOwner;
  int m_bAskPageSetup = 1;
  HDC m_hPrinterDC = nullptr;
  CQVPopupWnd* m_pPopup = nullptr;
  CQVProgressWnd* m_pProgress = nullptr;
  CString m_strKeptMarkup;
  PAGESETUPDLG m_psd{};
  int m_bPageSetupStored = 0;
  BOOL m_bBusy = FALSE;
  BOOL m_bQuitSeen = FALSE;
  // The print's page, a DIB section kept for the next print of the same
  // page size: made afresh, its megabytes cost each print more than drawing
  // a page. The renderer draws into its bits and the printer reads them.
  HBITMAP m_hPrintPage = nullptr;
  BYTE* m_pPrintBits = nullptr;
  SIZE m_sizePrintPage{};
};

// Markup to RTF through the hidden rich-text control; rtf stays empty when
// the markup is empty, there is no parent, or the control fails.
void ConvertHtmlToRtf(const CString& markup, CString& rtf, const CString& pictureFolder, CWnd* parent, int option);
// Masks the picture tags of a text ("<IMG" ... ">" becomes "|IMG" ... "|");
// returns their number.
int MaskImageTags(char* text);
// Inserts the masked pictures into the control from the picture folder;
// sources outside the installation (the picture folder's parent) are
// refused.
void InsertPictures(CQVRichTextWnd& control, const CString& pictureFolder);
// ";"-separated lines into an HTML table, in place.
void MakeHtmlTable(CString& text);
// A copy of a global memory block (null for null or on failure): page
// set-ups kept beside a dialog that frees its own blocks.
HGLOBAL CopyGlobalBlock(HGLOBAL block);
// The "Rich Text Format" clipboard format.
UINT GetRtfClipboardFormat();
