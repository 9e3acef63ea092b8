/*
 * Checks the state of a text engine object rather than its pictures: what a new engine holds, and
 * how setters, highlights and copying change its fields and return codes. The fixture writes the
 * catalogues before a test body runs, and engines are then built on its memory DC and their fields
 * read directly. Two tests need no engine object: one checks the registered link message, the
 * other the host's message box, whose record outlives a single call.
 */
#include <cstring>
#include <memory>
#include <vector>

#include "engine_fixture.h"
#include "textengine/QVTagCatalogues.h"
#include "textengine/QVTextEngineHost.h"
#include "dialogs/msgbox.h"

namespace qv::textengine::test {
namespace {

class EngineObjectTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    WriteCatalogues(DefaultChars(), DefaultAbbrevs());
  }
};

TEST_F(EngineObjectTest, Defaults) {
  CQVTextEngine e(m_mem->dc(), FALSE);
  EXPECT_EQ(e.m_lfBase.lfHeight, -16);
  EXPECT_STREQ(e.m_lfBase.lfFaceName, "News Gothic MT");
  EXPECT_EQ(e.m_lfBase.lfPitchAndFamily, 0x22);
  // COLORREF keeps red in the low byte, so 0xFF0000 is pure blue, and the 0xAAFFFF below is red
  // FF, green FF, blue AA, a pale yellow.
  EXPECT_EQ(e.m_crLink, 0xFF0000u);
  EXPECT_EQ(e.m_crCite, 0xAAFFFFu);
  EXPECT_EQ(e.m_nCellPadding, 2);
  EXPECT_EQ(e.m_nSelAnchor, -1);
  EXPECT_EQ(e.m_arrSizes.GetSize(), 7);
  EXPECT_EQ(e.m_arrSizeBase.GetSize(), 8);
  EXPECT_STREQ(static_cast<LPCSTR>(e.m_strDataPath), "C:\\engine\\");
  EXPECT_STREQ(static_cast<LPCSTR>(e.m_strThumbPrefix), "C:\\engine\\cache\\~vignette");
  EXPECT_EQ(e.m_fmtBase.m_arrSize[0], -16);
  // Starts at 9 so that a call leaving the output untouched fails the check.
  WORD pages = 9;
  e.GetPageCount(&pages);
  EXPECT_EQ(pages, 0);  // not laid out: no pages, never an underflow
}

// The link message is the installation's registered number, also when the
// engine's library was loaded before the installation was known.
TEST_F(EngineObjectTest, HyperlinkMessageIsRegistered) {
  UINT msg = QVGetHyperlinkMessage();
  // RegisterWindowMessage gives numbers from 0xC000 to 0xFFFF and 0 on failure; the same string
  // gives the same number throughout a session.
  EXPECT_GE(msg, 0xC000u);
  EXPECT_EQ(msg, RegisterWindowMessageA("WM_HYPERLINK"));
}

TEST_F(EngineObjectTest, CheckFaceFlag) {
  // The substitution table offers "News Gothic MT", so the face is found.
  CQVTextEngine found(m_mem->dc(), TRUE);
  EXPECT_EQ(found.m_bFaceMissing, 0);
  CQVTextEngine unchecked(m_mem->dc(), FALSE);
  // The flag is 0 here too, so 0 means "found" only when the check was asked for.
  EXPECT_EQ(unchecked.m_bFaceMissing, 0);
}

TEST_F(EngineObjectTest, SetFontAndColours) {
  CQVTextEngine e(m_mem->dc(), FALSE);
  QV_FONTDESC d{};
  d.lfHeight = -16;
  d.lfWeight = 700;
  d.lfCharSet = 2;
  d.lfPitchAndFamily = 1;
  d.bstrFaceName = SysAllocString(reinterpret_cast<const OLECHAR*>(u"A face name well beyond the thirty-one characters"));
  EXPECT_EQ(e.SetFont(d), 0);
  SysFreeString(d.bstrFaceName);
  // 16 pixels at 96 dpi are 16 * 72 / 96 = 12 points. The character set and pitch of the
  // description are not taken over.
  EXPECT_EQ(e.m_lfBase.lfHeight, 12);
  EXPECT_EQ(e.m_lfBase.lfCharSet, 0);
  EXPECT_EQ(e.m_lfBase.lfPitchAndFamily, 0x22);
  // lfFaceName has room for 32 characters including the terminator, so a longer name is cut to 31.
  EXPECT_EQ(std::strlen(e.m_lfBase.lfFaceName), 31u);
  EXPECT_EQ(e.m_fmtBase.m_nBold, 1);
  EXPECT_EQ(e.SetTextColor(255, 0, 0), 0);
  EXPECT_EQ(e.m_crText, 0x0000FFu);
  EXPECT_EQ(e.m_fmtBase.m_arrColor[0], 0x0000FFu);
}

TEST_F(EngineObjectTest, TextAndVertices) {
  CQVTextEngine e(m_mem->dc(), FALSE);
  // A non-null start value shows that the call itself writes the null when there is no text.
  BSTR b = reinterpret_cast<BSTR>(1);
  EXPECT_EQ(e.GetTextBstr(&b), 1);
  EXPECT_EQ(b, nullptr);
  BSTR text = SysAllocString(reinterpret_cast<const OLECHAR*>(u"caf\u00e9"));
  e.SetTextW(text);
  SysFreeString(text);
  EXPECT_STREQ(static_cast<LPCSTR>(e.GetText()), "café");
  EXPECT_EQ(e.m_nTextLen, 4);
  EXPECT_EQ(e.SetVertexCount(3), 0);
  // With three vertices the valid indexes are 0 to 2; index 3 is refused with code 12.
  EXPECT_EQ(e.SetVertex(3, 1, 1), 12);
  EXPECT_EQ(e.SetVertex(2, 1, 1), 0);
  e.SetRect(0, 0, 10, 10);
  EXPECT_EQ(e.m_bRectMode, 1);
  int l, t, r, bt;
  EXPECT_EQ(e.GetRect(&l, &t, &r, &bt), 0);
  EXPECT_EQ(r, 10);
  // Setting a single vertex leaves rectangle mode again.
  e.SetVertex(0, 0, 0);
  EXPECT_EQ(e.m_bRectMode, 0);
}

TEST_F(EngineObjectTest, HighlightsAndSelection) {
  CQVTextEngine e(m_mem->dc(), FALSE);
  e.SetText("0123456789012345678901234567890");
  e.SetSelectionStart(10);
  e.SetSelectionEnd(20);
  EXPECT_EQ(e.AddHighlight(0x00FF00), 0);
  // Adding a highlight clears the selection, so the removal needs its own.
  e.SetSelectionStart(12);
  e.SetSelectionEnd(15);
  // -1 is the result of a removal that was carried out. Taking [12, 15) out of [10, 20) leaves
  // [15, 20) first in the list, then [10, 12).
  EXPECT_EQ(e.RemoveHighlight(), -1);
  ASSERT_EQ(e.m_arrLights.GetSize(), 2);
  EXPECT_EQ(e.m_arrLights[0].m_nStart, 15);
  EXPECT_EQ(e.m_arrLights[1].m_nEnd, 12);
  e.SetText("");
  EXPECT_EQ(e.m_arrLights.GetSize(), 2);  // an empty text keeps them
  e.SetText("new");
  EXPECT_EQ(e.m_arrLights.GetSize(), 0);
  e.SetSelectionStart(99);  // beyond the text: ignored
  EXPECT_EQ(e.m_nSelAnchor, -1);
}

TEST_F(EngineObjectTest, CellCopyInheritsTheLook) {
  CQVTextEngine parent(m_mem->dc(), FALSE);
  parent.SetTextColor(1, 2, 3);
  parent.m_crLink = 0x123456;
  parent.m_nCellPadding = 5;
  CQVTextEngine cell(parent);
  EXPECT_EQ(cell.m_bIsCell, 1);
  EXPECT_EQ(cell.m_crText, parent.m_crText);
  EXPECT_EQ(cell.m_crLink, 0x123456u);
  EXPECT_EQ(cell.m_nCellPadding, 5);
  EXPECT_STREQ(cell.m_lfBase.lfFaceName, parent.m_lfBase.lfFaceName);
}

TEST_F(EngineObjectTest, ACellCopyOutlivesItsParent) {
  // Cells a table makes share the fonts of the engine holding it; a copy
  // made on its own keeps its own, and lays out and draws after its parent
  // is gone as a new engine with the same look does.
  auto laid = [&](CQVTextEngine& e) {
    e.SetText("Du <B>texte</B> dans une cellule assez longue pour aller a la ligne<BR>et une autre ligne");
    e.SetRect(0, 0, 120, 400);
    // EXPECT and not ASSERT: a fatal assertion returns void, which a lambda returning a vector
    // cannot do.
    EXPECT_EQ(e.Layout(m_mem->dc()), 0);
    EXPECT_EQ(e.Draw(m_mem->dc()), 0);
    std::vector<DWORD> ends;
    for (int i = 0; i < e.m_arrLineEnd.GetSize(); ++i) ends.push_back(e.m_arrLineEnd[i]);
    return ends;
  };
  auto parent = std::make_unique<CQVTextEngine>(m_mem->dc(), FALSE);
  CQVTextEngine cell(*parent);
  // The twin is laid out while the parent still lives and gives the line ends the cell must
  // reproduce afterwards.
  CQVTextEngine twin(*parent);
  const std::vector<DWORD> before = laid(twin);
  parent.reset();
  const std::vector<DWORD> after = laid(cell);
  EXPECT_GT(after.size(), 1u);
  EXPECT_EQ(after, before);
}

TEST_F(EngineObjectTest, SizeStepsAndDataPath) {
  CQVTextEngine e(m_mem->dc(), FALSE);
  e.SetTextSizeStep(nullptr, 0);
  EXPECT_EQ(e.m_arrSizes[2], 10u);
  EXPECT_EQ(e.m_arrSizes[0], 6u);
  // Two steps add 4 to both entries checked: 10 becomes 14 and 6 becomes 10.
  e.SetTextSizeStep(nullptr, 2);
  EXPECT_EQ(e.m_arrSizes[2], 14u);
  EXPECT_EQ(e.m_arrSizes[0], 10u);
  // A null path returns 1 and still replaces the path the engine started with.
  EXPECT_EQ(e.SetDataPath(nullptr), 1);
  EXPECT_STREQ(static_cast<LPCSTR>(e.m_strDataPath), "c:\\windows\\");
}

TEST_F(EngineObjectTest, MessageBoxesAreShown) {
  // The record is shared by the whole program, so it is emptied first for the count of 1 to hold.
  qv::dialogs::clear_answered_message_boxes();
  EXPECT_EQ(qv::textengine::Host().ReportError("Erreur de tableau sur cellule: x", "Vorna", MB_OK), IDOK);
  auto shown = qv::dialogs::answered_message_boxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "Erreur de tableau sur cellule: x");
  EXPECT_EQ(shown[0].caption, "Vorna");
}

}  // namespace
}  // namespace qv::textengine::test
