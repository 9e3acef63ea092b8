/*
 * Gives the parts of one document to a COM caller as a self-contained element. Create copies the
 * document, its type word and its base number into the object, so the getters read only those
 * members and go back neither to the base nor to the server. The parts go out as strings, except
 * that GetDefinition writes the definition straight into a window.
 */
#include "CQVDataElement.h"

#include <cstdint>

#include "QVObject.h"
#include "QVText.h"
#include "base/codepage.h"
#include "user/winuser.h"

namespace qv::contentserver {

std::span<const qv::com::InterfaceEntry> CQVDataElement::InterfaceTable() {
  static constexpr qv::com::InterfaceEntry table[] = {
      qv::com::Interface<CQVDataElement, IQVItemDescription>(IID_IQVItemDescription),
      qv::com::Interface<CQVDataElement, IDispatch>(IID_IDispatch)};
  return table;
}

std::span<const qv::com::DispatchEntry> CQVDataElement::DispatchTable() { return {}; }

CQVDataElement* CQVDataElement::Create(const QVDocument& doc, const std::string& typeWord, LONG base) {
  try {
    return QVObject<CQVDataElement>::New(doc, typeWord, base);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

HRESULT CQVDataElement::GetDefinition(LONG target) {
  // Through uint32_t, so that a LONG with its top bit set is widened with zeros and not with its
  // sign.
  const HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(static_cast<uint32_t>(target)));
  if (target == 0 || !IsWindow(window)) return E_HANDLE;
  // With no definition the window keeps the text it has.
  if (m_doc.definition.empty()) return S_FALSE;
  const std::string text = qv::utf8_to_cp1252(m_doc.definition);
  // SendMessage returns only after the window has handled the message, so the local string lives
  // long enough.
  SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  return S_OK;
}

HRESULT CQVDataElement::GetIdentity(LONG* idl, LONG* idArticle, LONG* base) {
  if (!idl || !idArticle || !base) return E_POINTER;
  *idl = m_doc.idl;
  *idArticle = m_doc.idArticle;
  *base = m_base;
  return S_OK;
}

HRESULT CQVDataElement::GetTypeWord(BSTR* word) { return OutText(m_typeWord, word); }
HRESULT CQVDataElement::GetTitle(BSTR* title) { return OutText(m_doc.title, title); }
HRESULT CQVDataElement::GetMarkup(BSTR* markup) { return OutText(m_doc.markup, markup); }
HRESULT CQVDataElement::GetMediaPath(BSTR* path) { return OutText(m_doc.media, path); }
HRESULT CQVDataElement::GetLegend(BSTR* legend) { return OutText(m_doc.legend, legend); }
HRESULT CQVDataElement::GetDefinitionText(BSTR* definition) { return OutText(m_doc.definition, definition); }

}  // namespace qv::contentserver
