/*
 * Carries calls from automation clients to the main frame and the display host. Many methods first
 * store their texts in the host and then post a message, so the call returns at once and the frame
 * can read the texts when the message arrives; that order must be kept. Others call the host
 * directly, and PopupContextMenu waits for its answer. Calls that need the frame leave it alone
 * unless the frame remembered by FinalConstruct is still the host's main frame.
 */
#include "display/CQVViewerAutomation.h"

#include <limits>
#include <cstdlib>

#include "display/IQVDisplayHost.h"
#include "interfaces/IQVContentServer.h"
#include "mfc/afxwin.h"
#include "shell/common/QVConstants.h"

namespace {

// The length is passed explicitly, so a text with embedded NULs is not cut short. A null BSTR
// counts as an empty text.
CString Ansi(BSTR text) { return text ? CString(text, static_cast<int>(SysStringLen(text))) : CString(); }

constexpr LONG kMedicalOffset = 10000000;

// The document id a reference text names: its digits ("123", "123|..."),
// FALSE when it does not begin with one.
BOOL DocumentIdOf(const CString& reference, LONG& id) {
  LPCSTR p = reference;
  if (*p < '0' || *p > '9') return FALSE;
  char* end = nullptr;
  // strtoll stops at the first character that is not a digit, so "123|..." gives 123. A number too
  // long even for 64 bits comes back as the largest long long, so the next test refuses it as
  // well.
  const long long v = std::strtoll(p, &end, 10);
  if (v > std::numeric_limits<LONG>::max()) return FALSE;
  id = static_cast<LONG>(v);
  return TRUE;
}

}  // namespace

HRESULT CQVViewerAutomation::FinalConstruct() {
  IQVDisplayHost* host = GetDisplayHost();
  CWnd* frame = host ? host->GetMainFrame() : nullptr;
  m_pFrame = frame;
  return S_OK;
}

HWND CQVViewerAutomation::GetFrameWindow() const {
  IQVDisplayHost* host = GetDisplayHost();
  // The remembered pointer is used only after it has been found equal to the host's current frame,
  // so a frame that the host no longer names is not touched.
  return m_pFrame && host && host->GetMainFrame() == m_pFrame ? m_pFrame->GetSafeHwnd() : nullptr;
}

BOOL CQVViewerAutomation::FrameExists() const {
  const HWND frame = GetFrameWindow();
  return frame && ::IsWindow(frame);
}

// Callers check for the frame first: with a null window, PostMessage would put the message in the
// calling thread's own queue.
void CQVViewerAutomation::Post(UINT message, WPARAM wParam, LPARAM lParam) const {
  ::PostMessageA(GetFrameWindow(), message, wParam, lParam);
}

// In the "VADOVUR" base the id is moved up by kMedicalOffset and the flag set: 123 becomes
// 10000123 with flag 1. Other bases keep the id, with flag 0. An id above 2137483647 is refused,
// because the sum would not fit in a LONG.
BOOL CQVViewerAutomation::MedicalId(LONG id, LONG& out, LONG& flag) const {
  if (m_strBaseType != "VADOVUR") {
    out = id;
    flag = 0;
    return TRUE;
  }
  if (id > std::numeric_limits<LONG>::max() - kMedicalOffset) return FALSE;
  out = id + kMedicalOffset;
  flag = 1;
  return TRUE;
}

STDMETHODIMP CQVViewerAutomation::PopupWithIdl(LONG id, LONG) {
  if (!GetFrameWindow()) return S_OK;
  LONG sent = 0, flag = 0;
  if (!MedicalId(id, sent, flag)) return E_INVALIDARG;
  // The step through ULONG stops sign extension when WPARAM has 64 bits.
  Post(WM_POPUPWITHIDL, static_cast<WPARAM>(static_cast<ULONG>(sent)), flag);
  return S_OK;
}

STDMETHODIMP CQVViewerAutomation::GetDef(LONG id, LONG target) {
  IQVDisplayHost* host = GetDisplayHost();
  if (!GetFrameWindow() || !host) return S_OK;
  LONG sent = 0, flag = 0;
  if (!MedicalId(id, sent, flag)) return E_INVALIDARG;
  host->GetDef(sent, target, flag);
  return S_OK;
}

STDMETHODIMP CQVViewerAutomation::SearchFull(BSTR text) {
  IQVDisplayHost* host = GetDisplayHost();
  if (!GetFrameWindow() || !host) return S_OK;
  host->SetFullTextRequest(Ansi(text));
  Post(WM_SEARCHFULL_FROMHAB, 0, 0);
  return S_OK;
}

STDMETHODIMP CQVViewerAutomation::OpenBranch(LONG message, LONG wParam, BSTR key) {
  IQVDisplayHost* host = GetDisplayHost();
  // The client names the message itself, but only WM_OPENBRANCHE is accepted. The last test keeps
  // a 0 from matching while that message is not yet registered.
  if (!GetFrameWindow() || !host || static_cast<UINT>(message) != WM_OPENBRANCHE || !WM_OPENBRANCHE) return S_OK;
  host->SetBranchRequest(Ansi(key));
  Post(WM_OPENBRANCHE, static_cast<WPARAM>(static_cast<ULONG>(wParam)), 0);
  return S_OK;
}

STDMETHODIMP CQVViewerAutomation::SetServerParamB(LONG value) {
  IQVDisplayHost* host = GetDisplayHost();
  IQVContentServer* server = GetFrameWindow() && host ? host->GetContentServer() : nullptr;
  if (server) server->SetParamB(value);
  return S_OK;
}

STDMETHODIMP CQVViewerAutomation::SetServerParamA(LONG value) {
  IQVDisplayHost* host = GetDisplayHost();
  IQVContentServer* server = GetFrameWindow() && host ? host->GetContentServer() : nullptr;
  // Unlike SetServerParamB, a value of 0 is ignored here.
  if (server && value != 0) server->SetParamA(value);
  return S_OK;
}

STDMETHODIMP CQVViewerAutomation::DoHypertext(BSTR reference, LONG a, LONG b) {
  IQVDisplayHost* host = GetDisplayHost();
  if (!GetFrameWindow() || !host) return S_OK;
  host->SetPendingHypertext(Ansi(reference), a, b);
  Post(WM_DOHYPERTEXT, 0, 0);
  return S_OK;
}

STDMETHODIMP CQVViewerAutomation::GetThumbnail(LONG pictureId, BSTR* text) {
  if (!text) return E_POINTER;
  *text = nullptr;
  IQVDisplayHost* host = GetDisplayHost();
  if (!GetFrameWindow() || !host) return S_FALSE;
  // Nothing of a damaged catalogue may cross the interface: every failure,
  // thrown or not, is "not found".
  try {
    CString answer;
    // On success the client receives a newly allocated BSTR, which it has to free.
    if (!m_thumbnails.Lookup(host->GetDataPath(), pictureId, answer)) return S_FALSE;
    *text = answer.AllocSysString();
    return *text ? S_OK : E_OUTOFMEMORY;
  } catch (CException* e) {
    e->Delete();
  } catch (...) {
  }
  return S_FALSE;
}

// "TABLEAU" posts the id argument and "CONVERTER" ignores it. For other types the document id
// comes from the digits at the start of the reference, and the id argument only chooses between
// the two messages.
STDMETHODIMP CQVViewerAutomation::OpenByType(BSTR reference, LONG id, BSTR type) {
  IQVDisplayHost* host = GetDisplayHost();
  if (!FrameExists() || !host) return S_OK;
  const CString kind = Ansi(type), ref = Ansi(reference);
  if (kind == "TABLEAU") {
    host->SetPendingDocument(kind, ref);
    Post(WM_OPENTABLEAU, static_cast<WPARAM>(static_cast<ULONG>(id)), 0);
  } else if (kind == "CONVERTER") {
    host->SetPendingDocument(kind, ref);
    Post(WM_OPENCONVERTER, 0, 0);
  } else {
    // The frame reads a document id: the one the reference text names.
    LONG document = 0;
    if (!DocumentIdOf(ref, document)) return E_INVALIDARG;
    host->SetPendingDocument(kind, CString());
    Post(id == 0 ? kOpenDocumentMessage : kOpenDocumentByIdMessage, static_cast<WPARAM>(static_cast<ULONG>(document)),
         0);
  }
  return S_OK;
}

STDMETHODIMP CQVViewerAutomation::SetBaseType(BSTR text) {
  // MedicalId tests this value, so the call decides how later ids are sent.
  m_strBaseType = Ansi(text) == "M" ? "VADOVUR" : "NONMEDICAL";
  return S_OK;
}

STDMETHODIMP CQVViewerAutomation::ExecuteCommand(BSTR command) {
  AFX_MANAGE_STATE(AfxGetAppModuleState());
  IQVDisplayHost* host = GetDisplayHost();
  if (GetFrameWindow() && host && Ansi(command) == "InitSound") host->InitSound();
  return S_OK;
}

STDMETHODIMP CQVViewerAutomation::SetStatusText(LONG, BSTR text) {
  AFX_MANAGE_STATE(AfxGetAppModuleState());
  IQVDisplayHost* host = GetDisplayHost();
  if (FrameExists() && host) host->SetStatusText(Ansi(text));
  return S_OK;
}

STDMETHODIMP CQVViewerAutomation::NotifyText(BSTR text) {
  AFX_MANAGE_STATE(AfxGetAppModuleState());
  IQVDisplayHost* host = GetDisplayHost();
  if (FrameExists() && host) host->SetDocumentTitle(Ansi(text));
  return S_OK;
}

STDMETHODIMP CQVViewerAutomation::SetAssociatedDocuments(LONG id, IQVResultSet* set) {
  AFX_MANAGE_STATE(AfxGetAppModuleState());
  IQVDisplayHost* host = GetDisplayHost();
  if (!FrameExists() || !host) return S_OK;
  host->SetAssociatedSource(id, set);
  Post(WM_SETASSOCIATEDDOCUMENT, 0, 0);
  return S_OK;
}

STDMETHODIMP CQVViewerAutomation::SetLoadLegend(BSTR target, BSTR legend) {
  AFX_MANAGE_STATE(AfxGetAppModuleState());
  IQVDisplayHost* host = GetDisplayHost();
  if (!GetFrameWindow() || !host) return S_FALSE;
  const CString t = Ansi(target), l = Ansi(legend);
  // A target that begins with "popup" goes to a light viewer. Without such a viewer, or without
  // its window, the legend goes to the panel document instead.
  CWnd* light = t.Left(5) == "popup" ? host->SetLightViewerLegend(t, l) : nullptr;
  if (light && light->GetSafeHwnd()) {
    light->PostMessage(WM_SETLOADLEGEND, 0, 0);
  } else {
    host->SetPanelDocumentText(t, l);
    Post(WM_SETLOADLEGEND, 0, 0);
  }
  return S_FALSE;
}

STDMETHODIMP CQVViewerAutomation::PopupContextMenu(LONG a, LONG b, BSTR reference, LONG menu, LONG* command) {
  AFX_MANAGE_STATE(AfxGetAppModuleState());
  if (!command) return E_POINTER;
  *command = 0;
  IQVDisplayHost* host = GetDisplayHost();
  if (!FrameExists() || !host) return S_OK;
  // The reference must be stored before the message below is sent, because that call returns only
  // when the frame has handled the menu.
  host->SetPendingHypertext(Ansi(reference), a, b);
  *command = static_cast<LONG>(
      ::SendMessageA(GetFrameWindow(), WM_POPUPCONTEXTMENU, static_cast<WPARAM>(static_cast<ULONG>(menu)), 0));
  return S_OK;
}
