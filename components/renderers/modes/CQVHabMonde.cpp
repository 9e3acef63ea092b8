/*
 * Builds one page of markup from a whole world: Read fetches the entries, writes the heading, then
 * joins what the subclass's EntryMarkup gives for each entry with Separator between them. Window
 * creation reads only if nothing was read before, while each LoadDocument without text reads
 * again.
 */
#include "CQVHabMonde.h"

#include <cstdio>

// The type word is kept as a pointer, not copied, so it must outlive the renderer; the subclasses
// pass string literals.
CQVHabMonde::CQVHabMonde(LPCSTR typeWord, LONG wholeId) : m_pszTypeWord(typeWord), m_nWholeId(wholeId) {}
CQVHabMonde::~CQVHabMonde() = default;

CString CQVHabMonde::Link(const QVItemData& entry, const CString& text) {
  CString open;
  open.Format("<A HREF=\"%ld\">", static_cast<long>(entry.nIDL));
  return open + text + "</A>";
}

void CQVHabMonde::OnWindowCreated() {
  if (!m_bRead) Read();
  CQVHabText::OnWindowCreated();
}

HRESULT CQVHabMonde::OnLoadDocument(const CString& text, BOOL isNull) {
  // The page comes from the base alone, so a document with text is refused and the page stays as
  // it was.
  if (!isNull && !text.IsEmpty()) return E_INVALIDARG;
  Read();
  return m_hrRead;
}

void CQVHabMonde::PreferredSize(LONG& width, LONG& height) {
  width = 600;
  height = 400;
}

void CQVHabMonde::Read() {
  // Set before the outcome is known: after a failed read, window creation does not try again, but
  // an empty load does.
  m_bRead = TRUE;
  m_hrRead = QVReadWorldEntries(ContentServer(), m_pszTypeWord, m_nWholeId, m_world);
  CString title = Title();
  if (title.IsEmpty()) title = m_world.whole.strTitle;
  CString markup = "<FONT FACE=\"News Gothic MT\" SIZE=\"5\" COLOR=\"#800000\"><B>" + title + "</B></FONT><BR>";
  if (FAILED(m_hrRead)) {
    CString reason;
    reason.Format("<BR>Cette liste ne peut pas être lue dans la base de l'encyclopédie (erreur 0x%08lX).",
                  static_cast<unsigned long>(m_hrRead));
    SetMarkup(markup + reason);
    return;
  }
  if (!m_world.whole.strDefinition.IsEmpty()) markup += "<I>" + m_world.whole.strDefinition + "</I><BR>";
  markup += "<BR>";
  for (size_t i = 0; i < m_world.entries.size(); ++i) {
    if (i > 0) markup += Separator();
    markup += EntryMarkup(m_world.entries[i]);
  }
  if (m_world.entries.empty()) markup += "La base ne contient aucun document de cette liste.";
  SetMarkup(markup);
}
