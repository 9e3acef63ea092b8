#include <cstring>
#include <initializer_list>
#include <string>

#include "engine_fixture.h"
#include "textengine/CQVFontCache.h"
#include "textengine/CQVTextFormat.h"
#include "textengine/QVInlineStack.h"

namespace qv::textengine::test {
namespace {

class FormatTest : public EngineTest {
 protected:
  LOGFONT Selected() {
    LOGFONT lf{};
    GetObject(GetCurrentObject(m_mem->dc(), OBJ_FONT), sizeof(lf), &lf);
    return lf;
  }
  void Release(HFONT slot) {
    HGDIOBJ last = SelectObject(m_mem->dc(), slot);
    DeleteObject(last);
  }
};

TEST_F(FormatTest, FreshFormatGivesTheSixteenPixelBaseFont) {
  CQVTextFormat f;
  HFONT slot = nullptr;
  int shift = -1;
  EXPECT_EQ(f.SelectInto(m_mem->dc(), &slot, &shift), 0);
  LOGFONT lf = Selected();
  EXPECT_EQ(lf.lfHeight, -16);
  EXPECT_EQ(lf.lfWeight, 400);
  EXPECT_STREQ(lf.lfFaceName, "News Gothic MT");
  EXPECT_EQ(lf.lfCharSet, DEFAULT_CHARSET);
  EXPECT_EQ(shift, 0);
  EXPECT_EQ(GetTextColor(m_mem->dc()), 0u);
  EXPECT_EQ(GetBkMode(m_mem->dc()), TRANSPARENT);
  ASSERT_NE(slot, nullptr);
  Release(slot);
}

TEST_F(FormatTest, ResetTakesBoldOnlyFromWeight700) {
  LOGFONT lf{};
  lf.lfHeight = 12;
  lf.lfWeight = 700;
  std::strcpy(lf.lfFaceName, "Arial");
  CQVTextFormat f;
  f.Reset(lf, 0x123456, 0x00FFFF);
  EXPECT_EQ(f.m_nBold, 1);
  EXPECT_EQ(f.m_arrSize[0], 12);
  EXPECT_EQ(f.m_arrAlign.GetSize(), 1);
  EXPECT_EQ(f.m_arrColor[0], 0x123456u);
  EXPECT_EQ(f.m_crCiteBack, 0x00FFFFu);
  lf.lfWeight = 600;
  f.Reset(lf, 0, 0);
  EXPECT_EQ(f.m_nBold, 0);
}

struct ScriptCase {
  std::vector<WORD> script;
  int height;
  int shift;
};

TEST_F(FormatTest, ScriptLevelsShrinkAndRaise) {
  // 12 points at 96 dpi: "X" is 16 pixels high in the test face.
  const ScriptCase cases[] = {{{1}, 10, 5}, {{1, 1}, 5, 6}, {{2}, 10, 0}, {{2, 1}, 5, 1}};
  for (const auto& c : cases) {
    CQVTextFormat f;
    f.m_arrSize.Add(12);
    for (WORD s : c.script) f.m_arrScript.Add(s);
    HFONT slot = nullptr;
    int shift = -1;
    f.SelectInto(m_mem->dc(), &slot, &shift);
    EXPECT_EQ(Selected().lfHeight, c.height);
    EXPECT_EQ(shift, c.shift);
    Release(slot);
  }
}

TEST_F(FormatTest, CiteIsBlackOnItsBackground) {
  CQVTextFormat f;
  f.m_arrColor.Add(0x0000FF);
  f.m_nCite = 1;
  f.m_crCiteBack = 0x00C8C8;
  HFONT slot = nullptr;
  int shift;
  f.SelectInto(m_mem->dc(), &slot, &shift);
  EXPECT_EQ(GetTextColor(m_mem->dc()), 0u);
  EXPECT_EQ(GetBkMode(m_mem->dc()), OPAQUE);
  EXPECT_EQ(GetBkColor(m_mem->dc()), 0x00C8C8u);
  Release(slot);
}

TEST_F(FormatTest, CountsBelowZeroStayOffAndEmptyPopsDoNothing) {
  CQVTextFormat f;
  f.m_nBold = 1;
  --f.m_nBold;
  --f.m_nBold;
  ++f.m_nBold;
  f.PopFontStacks();
  f.PopScript();
  f.PopAlign();
  HFONT slot = nullptr;
  int shift;
  f.SelectInto(m_mem->dc(), &slot, &shift);
  EXPECT_EQ(Selected().lfWeight, 400);
  Release(slot);
}

TEST_F(FormatTest, CopiesAreIndependentAndLongFacesAreCut) {
  CQVTextFormat a;
  a.m_arrFace.Add("A face name that is much longer than thirty-one characters");
  a.m_arrSize.Add(-20);
  CQVTextFormat b(a);
  a.m_arrFace.RemoveAll();
  EXPECT_EQ(b.m_arrFace.GetSize(), 1);
  HFONT slot = nullptr;
  int shift;
  b.SelectInto(m_mem->dc(), &slot, &shift);
  LOGFONT lf = Selected();
  EXPECT_EQ(std::strlen(lf.lfFaceName), 31u);
  EXPECT_EQ(lf.lfHeight, -20);  // a negative size is a height used as given
  Release(slot);
}

TEST_F(FormatTest, AssignmentReplacesEveryStackWhateverTheTargetHeld) {
  // Assignment leaves equal stacks alone and keeps storage: check that the
  // result is the source in every case of size and content.
  auto make = [](std::initializer_list<short> sizes, std::initializer_list<WORD> scripts, const char* face) {
    CQVTextFormat f;
    for (short s : sizes) f.m_arrSize.Add(s);
    for (WORD w : scripts) f.m_arrScript.Add(w);
    if (face) f.m_arrFace.Add(face);
    return f;
  };
  const CQVTextFormat sources[] = {make({}, {}, nullptr), make({12}, {1}, "Arial"), make({12, 14}, {1, 2}, "Arial"),
                                   make({14}, {2}, "Arial"), make({12}, {}, "Symbol")};
  for (const CQVTextFormat& src : sources)
    for (const CQVTextFormat& start : sources) {
      CQVTextFormat dst(start);
      dst = src;
      ASSERT_EQ(dst.m_arrSize.GetSize(), src.m_arrSize.GetSize());
      for (int i = 0; i < src.m_arrSize.GetSize(); ++i) EXPECT_EQ(dst.m_arrSize[i], src.m_arrSize[i]);
      ASSERT_EQ(dst.m_arrScript.GetSize(), src.m_arrScript.GetSize());
      for (int i = 0; i < src.m_arrScript.GetSize(); ++i) EXPECT_EQ(dst.m_arrScript[i], src.m_arrScript[i]);
      ASSERT_EQ(dst.m_arrFace.GetSize(), src.m_arrFace.GetSize());
      for (int i = 0; i < src.m_arrFace.GetSize(); ++i) EXPECT_EQ(dst.m_arrFace[i], src.m_arrFace[i]);
    }
}

TEST(InlineStackTest, ResizingPastTheInlineRoomKeepsEntriesAndClearsNewOnes) {
  // The engine's lines, vertices and page starts: sized, grown one entry
  // at a time, cut and grown again, emptied, and the same again.
  QVInlineStack<DWORD, 2> a;
  for (int round = 0; round < 2; ++round) {
    a.SetSize(3);  // past the inline room
    ASSERT_EQ(a.GetSize(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(a[i], 0u) << round;
    for (int i = 0; i < 3; ++i) a[i] = static_cast<DWORD>(10 + i);
    a.SetAtGrow(6, 16);
    ASSERT_EQ(a.GetSize(), 7);
    EXPECT_EQ(a.GetUpperBound(), 6);
    const DWORD want[] = {10, 11, 12, 0, 0, 0, 16};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(a[i], want[i]) << i;
    a.SetSize(1);
    a.SetSize(4);  // what was cut comes back cleared
    const DWORD cut[] = {10, 0, 0, 0};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(a[i], cut[i]) << i;
    QVInlineStack<DWORD, 2> b;
    b.Add(1);
    b.Copy(a);
    ASSERT_EQ(b.GetSize(), 4);
    EXPECT_EQ(b[0], 10u);
    a.RemoveAll();
    EXPECT_EQ(a.GetSize(), 0);
  }
}

TEST(InlineStackTest, StringEntriesLiveOnlyWhileInUse) {
  // Face stacks: strings are made when added and ended when removed, inline
  // or on the heap (the sanitizers see any string lost or ended twice).
  auto faces = [](const QVInlineStack<CString, 2>& a) {
    std::string s;
    for (const CString& f : a) s += std::string(static_cast<LPCSTR>(f)) + ",";
    return s;
  };
  QVInlineStack<CString, 2> a;
  a.Add("Arial");
  a.Add(a[0]);  // its own entry, as the inline room fills
  a.Add(a[1]);  // its own entry, while it moves to the heap
  a.Add("Symbol");
  a.Add(a[3]);  // its own entry, while the heap grows
  EXPECT_EQ(faces(a), "Arial,Arial,Arial,Symbol,Symbol,");
  a[1] = "Symbol";
  a.RemoveAt(0);
  a.RemoveAt(2, 5);
  EXPECT_EQ(faces(a), "Symbol,Arial,");
  QVInlineStack<CString, 2> b;
  b.Add("Times New Roman");
  const QVInlineStack<CString, 2> c(b);
  b.Copy(a);
  EXPECT_EQ(faces(b), "Symbol,Arial,");
  b.Add("Courier New");
  b = c;  // back from the heap's three to one
  EXPECT_EQ(faces(b), "Times New Roman,");
  b.SetSize(2);
  EXPECT_TRUE(b[1].IsEmpty());
  a.RemoveAll();
  a.SetAtGrow(3, "Wingdings");
  EXPECT_EQ(faces(a), ",,,Wingdings,");
}

TEST_F(FormatTest, FontCacheKeepsOneFontPerLogfontUpToItsLimit) {
  CQVFontCache cache;
  LOGFONT lf{};
  lf.lfHeight = -16;
  std::strcpy(lf.lfFaceName, "Arial");
  HFONT a = cache.Get(lf);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(cache.Get(lf), a);
  EXPECT_TRUE(cache.Owns(a));
  lf.lfWeight = FW_BOLD;
  HFONT b = cache.Get(lf);
  EXPECT_NE(b, a);
  EXPECT_TRUE(cache.Owns(b));
  // Past the limit a font is made for the caller, who deletes it.
  HFONT last = nullptr;
  for (int i = 0; i < 100 && !last; ++i) {
    lf.lfHeight = -20 - i;
    HFONT h = cache.Get(lf);
    ASSERT_NE(h, nullptr);
    if (!cache.Owns(h)) last = h;
  }
  ASSERT_NE(last, nullptr);
  EXPECT_TRUE(DeleteObject(last));
  // Descents are remembered per DC until forgotten.
  int d = 0;
  EXPECT_FALSE(cache.FindDescent(a, m_mem->dc(), &d));
  cache.KeepDescent(a, m_mem->dc(), 4);
  EXPECT_TRUE(cache.FindDescent(a, m_mem->dc(), &d));
  EXPECT_EQ(d, 4);
  cache.ForgetMetrics();
  EXPECT_FALSE(cache.FindDescent(a, m_mem->dc(), &d));
  // So are layout measures, at an address that stays; only kept fonts have them.
  EXPECT_EQ(cache.FindMeasures(a, m_mem->dc()), nullptr);
  CQVFontCache::Measures* m = cache.KeepMeasures(a, m_mem->dc());
  ASSERT_NE(m, nullptr);
  m->height = 17;
  EXPECT_EQ(cache.FindMeasures(a, m_mem->dc()), m);
  EXPECT_EQ(cache.FindMeasures(a, nullptr), nullptr);
  EXPECT_EQ(cache.FindMeasures(b, m_mem->dc()), nullptr);
  EXPECT_EQ(cache.KeepMeasures(last, m_mem->dc()), nullptr);
  cache.ForgetMetrics();
  EXPECT_EQ(cache.FindMeasures(a, m_mem->dc()), nullptr);
  EXPECT_EQ(cache.KeepMeasures(a, m_mem->dc()), m);
}

TEST_F(FormatTest, SelectIntoWithACacheReusesTheFontAndKeepsTheSlot) {
  CQVTextFormat f;
  LOGFONT base{};
  base.lfHeight = -16;
  std::strcpy(base.lfFaceName, "Arial");
  f.Reset(base, 0, 0xFFFFFF);
  CQVFontCache cache;
  HDC dc = m_mem->dc();
  HGDIOBJ own = GetCurrentObject(dc, OBJ_FONT);
  HFONT slot = nullptr;
  int shift = 0;
  f.SelectInto(dc, &slot, &shift, &cache);
  HGDIOBJ plain = GetCurrentObject(dc, OBJ_FONT);
  EXPECT_EQ(slot, own);
  EXPECT_TRUE(cache.Owns(plain));
  ++f.m_nBold;
  f.SelectInto(dc, &slot, &shift, &cache);
  HGDIOBJ bold = GetCurrentObject(dc, OBJ_FONT);
  EXPECT_NE(bold, plain);
  --f.m_nBold;
  f.SelectInto(dc, &slot, &shift, &cache);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), plain);
  EXPECT_EQ(slot, own);
  // Both kept fonts are still alive: the cache owns them, not the slot.
  LOGFONT lf{};
  EXPECT_NE(GetObject(bold, sizeof(lf), &lf), 0);
  EXPECT_EQ(lf.lfWeight, 700);
  EXPECT_EQ(SelectObject(dc, slot), plain);
}

}  // namespace
}  // namespace qv::textengine::test
