// The main frame as the owner of copying and of the basket: what the
// article export needs of the frame, the copy command, and the collection
// of the shown document into the basket (an RTF file and a line of the
// basket list the presentation assistant reads).

#include <cstdio>
#include <ctime>
#include <string>

#include "app/CQVMainFrame.h"
#include "display/CQVArticleExport.h"
#include "display/CQVHabLight.h"
#include "display/CQVHabView.h"
#include "interfaces/IQVHabilleur.h"
#include "kernel/winbase.h"
#include "navcontrols/CQVOutline.h"
#include "navcontrols/CQVResultList.h"
#include "panes/CQVNavPanes.h"
#include "registry/COXRegistry.h"
#include "shell/common/QVConstants.h"

namespace {
CString DocumentsPath() {
  std::string path;
  COXRegistry key;
  if (!key.Open(HKEY_LOCAL_MACHINE, QV_KEY_PRODUCT, KEY_READ) || !key.GetStringValue(QV_VAL_DOCUMENTS_PATH, path) ||
      path.empty())
    path = QV_DEFAULT_DOCUMENTS_PATH;
  if (path.back() != '\\') path += '\\';
  return CString(path.c_str());
}
}  // namespace

CQVArticleExport& CQVMainFrame::GetExport() {
  if (!m_export) {
    m_export = std::make_unique<CQVArticleExport>(this);
    m_export->SetSkin(&m_skin);
  }
  return *m_export;
}

// ---- IQVExportOwner ----

IQVHabilleur* CQVMainFrame::GetCentralRenderer() { return m_wndViewContainer.GetHabView()->GetRenderer(); }

CSize CQVMainFrame::GetCentralViewSize() {
  CRect client;
  m_wndViewContainer.GetHabView()->GetClientRect(&client);
  return client.Size();
}

BOOL CQVMainFrame::GetLightViewer(IQVHabilleur** renderer, CRect* rect, CString* legend) {
  if (!m_pLightViewer || !m_pLightViewer->GetSafeHwnd()) return FALSE;
  if (renderer) *renderer = m_pLightViewer->GetRenderer();
  if (rect) *rect = m_pLightViewer->GetRendererRect();
  if (legend) *legend = m_pLightViewer->GetLegendText();
  return TRUE;
}

IQVExportList* CQVMainFrame::GetResultsList() {
  CQVResultList* list = m_wndViewContainer.GetNavPanes()->GetResultsList();
  if (!list) return nullptr;
  m_resultsExport = std::make_unique<CQVExportListOf<CQVResultList>>(list);
  return m_resultsExport.get();
}

IQVExportList* CQVMainFrame::GetMapDocList() {
  CQVResultList* list = m_wndViewContainer.GetNavPanes()->GetMapDocList();
  if (!list) return nullptr;
  m_pathExport = std::make_unique<CQVExportListOf<CQVResultList>>(list);
  return m_pathExport.get();
}

IQVExportList* CQVMainFrame::GetOutline() {
  CQVOutline* outline = m_wndViewContainer.GetNavPanes()->GetOutline();
  if (!outline) return nullptr;
  m_outlineExport = std::make_unique<CQVExportListOf<CQVOutline>>(outline);
  return m_outlineExport.get();
}

// ---- Copy ----

void CQVMainFrame::CopyDocument() {
  CString title = m_wndTitleBand.GetText();
  if (m_strCommandTarget == "LIGHTHABVIEW" && m_pLightViewer && m_pLightViewer->GetSafeHwnd())
    GetExport().CopyToClipboard(title, m_pLightViewer->GetRenderer(), TRUE);
  else
    GetExport().CopyToClipboard(title, GetCentralRenderer(), FALSE);
  m_strCommandTarget.Empty();
}

// ---- The basket ----

LRESULT CQVMainFrame::OnCanCollectItem() {
  return !IsHomeMovieShown() && HasPagedRenderer() ? 1 : 0;
}

LRESULT CQVMainFrame::OnCollectItem() {
  const CString folder = DocumentsPath() + "Panier\\";
  ::CreateDirectoryA(folder, nullptr);
  // Two collections in one second get two names: the next free second.
  long stamp = static_cast<long>(std::time(nullptr));
  CString path;
  for (;; ++stamp) {
    path.Format("%s%ld.rtf", static_cast<LPCSTR>(folder), stamp);
    if (::GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) break;
  }
  if (!GetExport().WriteRtfFile(path, GetCentralRenderer())) return 0;
  // One line per document: line breaks in the title would start another.
  CString title = m_wndTitleBand.GetTitle();
  title.Replace('\r', ' ');
  title.Replace('\n', ' ');
  CString line;
  line.Format("%ld.rtf|%d|%s\r\n", stamp, GetCurrentWorld(), static_cast<LPCSTR>(title));
  // The list only grows: opened without truncation, written at its end.
  const HANDLE list = ::CreateFileA(folder + "liste.txt", GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (list == INVALID_HANDLE_VALUE) return 0;
  DWORD written = 0;
  const BOOL ok = ::SetFilePointer(list, 0, nullptr, FILE_END) != INVALID_SET_FILE_POINTER && ::WriteFile(list, static_cast<LPCSTR>(line), static_cast<DWORD>(line.GetLength()), &written,
                              nullptr) &&
                  written == static_cast<DWORD>(line.GetLength());
  ::CloseHandle(list);
  return ok ? 1 : 0;
}
