// The media strip with the sample skin: slots and scrolling, the pull-back
// of a growing window, items dropped before the first layout, clicks and the
// tooltip, thumbnails served by the automation object, and the strips that
// show nothing.

#include <gtest/gtest.h>

#include "QVCatalogueThumbnails.h"
#include "basic/CQVTextLabel.h"
#include "imaging/CImage.h"
#include "mediabar_fixture.h"
#include "panes/QVKeptBitmaps.h"
#include "panes/QVMed.h"
#include "resource/resource.h"

namespace qv::panes::test {
namespace {

using namespace qv::testkit;

constexpr int kWidth = 200;            // centring (200 - 158) / 2 = 21
constexpr int kTwoSlots = 36 + 2 * 134;
constexpr COLORREF kColours[5] = {RGB(200, 0, 0), RGB(0, 160, 0), RGB(0, 0, 220), RGB(230, 200, 0), RGB(120, 0, 140)};

class MediaBarScrollTest : public MediaBarTest {
 protected:
  // Five one-colour pictures, ids 101 to 105.
  std::unique_ptr<CQVMediaBar> FivePictures() {
    std::vector<int> ids;
    std::vector<std::string> captions, paths;
    for (int k = 0; k < 5; ++k) {
      const std::string path = std::string(kData) + "cache\\image" + std::to_string(k + 1) + ".bmp";
      WriteBmp(path, 64, 64, kColours[k]);
      ids.push_back(101 + k);
      captions.push_back("Image " + std::to_string(k + 1));
      paths.push_back(path);
    }
    return MakeStrip(ids, captions, paths);
  }
  // The colour in the middle of slot k.
  COLORREF SlotColour(CQVMediaBar& strip, int k) {
    const CRect r = strip.GetSlotRect(k);
    return Pixel(strip, r.CenterPoint().x, r.CenterPoint().y);
  }
  // Item k lies in slot s.
  static bool InSlot(CQVMediaBar& strip, int k, int s) { return strip.GetItemRect(k) == strip.GetSlotRect(s); }
};

// A picture is decoded once: the items showing one file share it, and the
// strips of later fillings find it, also written again under another name;
// a file rewritten with another picture is decoded again.
TEST_F(MediaBarScrollTest, PicturesAreSharedAcrossFillingsUntilTheirFileChanges) {
  const std::string path = std::string(kData) + "cache\\commune.bmp";
  WriteBmp(path, 64, 64, kColours[0]);
  auto first = MakeStrip({1, 2}, {"un", "deux"}, {path, path});
  CreateStrip(*first, kWidth, kTwoSlots);
  CImage* picture = first->GetItem(0)->m_pPicture;
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(first->GetItem(1)->m_pPicture, picture);
  EXPECT_EQ(SlotColour(*first, 0), kColours[0]);
  first.reset();
  // Later strips: the pictures they hold (what they draw is the first's).
  auto held = [&](const std::string& file, int id) {
    auto strip = MakeStrip({id}, {"image"}, {file});
    CreateStrip(*strip, kWidth, kTwoSlots);
    CQVMediaItem* item = strip->GetItem(0);
    item->LoadPicture();
    std::shared_ptr<CQVMediaBar> keep(std::move(strip));
    return std::make_pair(keep, item->m_pPicture);
  };
  EXPECT_EQ(held(path, 3).second, picture);
  const std::string copy = std::string(kData) + "cache\\copie.bmp";
  WriteBmp(copy, 64, 64, kColours[0]);
  EXPECT_EQ(held(copy, 4).second, picture);
  WriteBmp(path, 64, 64, kColours[1]);
  const auto [strip, changed] = held(path, 5);
  ASSERT_NE(changed, nullptr);
  EXPECT_NE(changed, picture);
  BYTE red = 0, green = 0, blue = 0;
  ASSERT_TRUE(changed->GetColorAt(10, 10, &red, &green, &blue));
  EXPECT_EQ(RGB(red, green, blue), kColours[1]);
}

// A file that had not changed for a while when it was read is known again by
// its identity (device, inode, size, modification time) without being read:
// bytes put back under the same identity are not seen; any real rewrite
// moves the modification time and is decoded again.
TEST_F(MediaBarScrollTest, ASettledPictureIsKnownByItsFileIdentity) {
  namespace fs = std::filesystem;
  const std::string path = std::string(kData) + "cache\\posee.bmp";
  WriteBmp(path, 64, 64, kColours[2]);
  const fs::path host = m_prefix->host(path);
  const auto old = fs::last_write_time(host) - std::chrono::hours(1);
  fs::last_write_time(host, old);
  auto load = [&](int id) {
    auto strip = MakeStrip({id}, {"image"}, {path});
    CQVMediaItem* item = strip->GetItem(0);
    item->LoadPicture();
    std::shared_ptr<CQVMediaBar> keep(std::move(strip));
    return std::make_pair(keep, item->m_pPicture);
  };
  const auto [a, first] = load(1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(load(2).second, first);
  // Other bytes of the same size, the time put back: the same identity.
  WriteBmp(path, 64, 64, kColours[3]);
  fs::last_write_time(host, old);
  EXPECT_EQ(load(3).second, first);
  // Rewritten: decoded again.
  WriteBmp(path, 64, 64, kColours[3]);
  const auto [b, changed] = load(4);
  ASSERT_NE(changed, nullptr);
  EXPECT_NE(changed, first);
  BYTE red = 0, green = 0, blue = 0;
  ASSERT_TRUE(changed->GetColorAt(10, 10, &red, &green, &blue));
  EXPECT_EQ(RGB(red, green, blue), kColours[3]);
}

// A strip made where another was destroyed draws the pictures the first one
// shared with it and its own. The windows below repaint the uncovered area
// first, as the panel's list does before it makes the next strip (a parent
// without WS_CLIPCHILDREN that paints later covers any child).
TEST_F(MediaBarScrollTest, AStripMadeWhereAnotherWasDestroyedDrawsItsPictures) {
  const std::string path = std::string(kData) + "cache\\commune.bmp";
  WriteBmp(path, 64, 64, kColours[0]);
  const std::string other = std::string(kData) + "cache\\autre.bmp";
  WriteBmp(other, 64, 64, kColours[2]);
  auto first = MakeStrip({1, 2}, {"un", "deux"}, {path, path});
  CreateStrip(*first, kWidth, kTwoSlots);
  ASSERT_EQ(SlotColour(*first, 0), kColours[0]);
  first.reset();
  qv::testkit::run_until_idle();
  auto second = MakeStrip({3, 4}, {"un", "deux"}, {path, other});
  CreateStrip(*second, kWidth, kTwoSlots);
  EXPECT_EQ(SlotColour(*second, 0), kColours[0]);
  EXPECT_EQ(SlotColour(*second, 1), kColours[2]);
  EXPECT_EQ(Pixel(*second, 5, 5), m_bk);
}

TEST_F(MediaBarScrollTest, FivePicturesTwoSlotsThreeNextPressesShowPictures4And5) {
  auto strip = FivePictures();
  CreateStrip(*strip, kWidth, kTwoSlots);
  ASSERT_EQ(strip->GetSlotCount(), 2);
  EXPECT_EQ(strip->GetCentring(), 21);
  EXPECT_EQ(strip->GetSlotRect(1), CRect(42, 164, 171, 293));
  EXPECT_TRUE(InSlot(*strip, 0, 0) && InSlot(*strip, 1, 1));
  EXPECT_EQ(SlotColour(*strip, 0), kColours[0]);
  EXPECT_EQ(SlotColour(*strip, 1), kColours[1]);
  CQVRepeatButton& prev = strip->GetPrevButton();
  CQVRepeatButton& next = strip->GetNextButton();
  EXPECT_TRUE(prev.IsWindowVisible() && next.IsWindowVisible());
  EXPECT_FALSE(prev.IsEnabled());
  EXPECT_TRUE(next.IsEnabled());
  // The buttons sit left of the last slot.
  CRect r;
  next.GetWindowRect(&r);
  strip->ScreenToClient(&r);
  EXPECT_EQ(r, CRect(21, 134 + 124, 42, 134 + 154));
  prev.GetWindowRect(&r);
  strip->ScreenToClient(&r);
  EXPECT_EQ(r.TopLeft(), CPoint(21, 134 + 94));

  for (int press = 1; press <= 3; ++press) {
    SCOPED_TRACE(press);
    ClickButton(next);
    EXPECT_EQ(strip->GetScrollOffset(), -134 * press);
    EXPECT_TRUE(prev.IsEnabled());
  }
  EXPECT_TRUE(InSlot(*strip, 3, 0) && InSlot(*strip, 4, 1));
  EXPECT_EQ(SlotColour(*strip, 0), kColours[3]);
  EXPECT_EQ(SlotColour(*strip, 1), kColours[4]);
  EXPECT_FALSE(next.IsEnabled());
  // Never past the last picture: the disabled button and its command alike.
  ClickButton(next);
  strip->SendMessage(WM_COMMAND, CQVMediaBar::kNextId, reinterpret_cast<LPARAM>(next.GetSafeHwnd()));
  EXPECT_EQ(strip->GetScrollOffset(), -402);
  ClickButton(prev);
  EXPECT_EQ(strip->GetScrollOffset(), -268);
  EXPECT_EQ(SlotColour(*strip, 0), kColours[2]);
  EXPECT_TRUE(next.IsEnabled());
}

// Strips handed one set of skin pictures keep the last look painted through
// it: a strip in that state is painted by one copy, and each change its
// pixels depend on (a picture's file, the scroll, the height, the colour) is
// painted afresh. After each step the pixels match a strip painted alone.
TEST_F(MediaBarScrollTest, AKeptStripLookIsTheFreshPaintOfTheSameState) {
  const auto shared = std::make_shared<QVKeptBitmaps>();
  struct Step {
    const char* name;
    int presses;
    int height;
    COLORREF bk;
    int rewritten;  // the picture whose file is written again in another colour, or -1
  };
  const Step steps[] = {
      {"first", 0, kTwoSlots, RGB(12, 34, 56), -1},   {"again", 0, kTwoSlots, RGB(12, 34, 56), -1},
      {"file", 0, kTwoSlots, RGB(12, 34, 56), 1},     {"scrolled", 1, kTwoSlots, RGB(12, 34, 56), -1},
      {"taller", 1, kTwoSlots + 134, RGB(12, 34, 56), -1}, {"colour", 1, kTwoSlots + 134, RGB(90, 80, 70), -1},
      {"back", 0, kTwoSlots, RGB(12, 34, 56), -1}};
  FivePictures();
  std::vector<int> ids;
  std::vector<std::string> captions, paths;
  // Settled files: their pictures are known again by identity, as in the cache.
  auto settle = [&](const std::string& path, int hours) {
    const std::filesystem::path host = m_prefix->host(path);
    std::filesystem::last_write_time(host, std::filesystem::last_write_time(host) - std::chrono::hours(hours));
  };
  for (int k = 0; k < 5; ++k) {
    ids.push_back(101 + k);
    captions.push_back("Image " + std::to_string(k + 1));
    paths.push_back(std::string(kData) + "cache\\image" + std::to_string(k + 1) + ".bmp");
    settle(paths.back(), 2);
  }
  auto look = [&](const Step& step, bool share) {
    m_bk = step.bk;
    auto strip = MakeStrip(ids, captions, paths);
    if (share) strip->ShareBitmaps(shared);
    CreateStrip(*strip, kWidth, step.height);
    for (int k = 0; k < step.presses; ++k) ClickButton(strip->GetNextButton());
    Paint(*strip);
    // The strip's own pixels: the buttons' looks follow the pointer.
    std::vector<CRect> buttons;
    for (CWnd* button : {static_cast<CWnd*>(&strip->GetPrevButton()), static_cast<CWnd*>(&strip->GetNextButton())}) {
      CRect r;
      button->GetWindowRect(&r);
      strip->ScreenToClient(&r);
      buttons.push_back(r);
    }
    std::vector<COLORREF> pixels;
    for (int y = 0; y < step.height; y += 3)
      for (int x = 0; x < kWidth; x += 3)
        if (!buttons[0].PtInRect(CPoint(x, y)) && !buttons[1].PtInRect(CPoint(x, y)))
          pixels.push_back(Pixel(*strip, x, y));
    pixels.push_back(SlotColour(*strip, 1));
    strip->DestroyWindow();
    return pixels;
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    if (step.rewritten >= 0) {
      WriteBmp(paths[static_cast<size_t>(step.rewritten)], 64, 64, kColours[3]);
      settle(paths[static_cast<size_t>(step.rewritten)], 1);
    }
    const std::vector<COLORREF> kept = look(step, true);
    EXPECT_EQ(kept, look(step, false));
    // The rewritten picture shows in slot 1.
    if (step.rewritten == 1) {
      EXPECT_EQ(kept.back(), kColours[3]);
    }
  }
}

TEST_F(MediaBarScrollTest, HoldingNextForASecondScrollsTwiceAndOnceMoreOnRelease) {
  auto strip = FivePictures();
  CreateStrip(*strip, kWidth, kTwoSlots);
  CQVRepeatButton& next = strip->GetNextButton();
  const POINT p = At(next, 10, 15);
  move_to(p.x, p.y);
  press();
  advance(399);
  EXPECT_EQ(strip->GetScrollOffset(), 0);
  advance(1);
  EXPECT_EQ(strip->GetScrollOffset(), -134);
  advance(600);
  EXPECT_EQ(strip->GetScrollOffset(), -268);
  EXPECT_TRUE(next.IsPressed());
  release();
  EXPECT_EQ(strip->GetScrollOffset(), -402);
  EXPECT_FALSE(next.IsEnabled());
  EXPECT_FALSE(next.IsPressed());
}

TEST_F(MediaBarScrollTest, AGrowingWindowPullsTheStripBack) {
  auto strip = FivePictures();
  CreateStrip(*strip, kWidth, kTwoSlots);
  for (int i = 0; i < 3; ++i) ClickButton(strip->GetNextButton());
  ASSERT_EQ(strip->GetScrollOffset(), -402);
  struct GrowCase {
    int height;
    int slots;
    int offset;
    int firstShown;
  };
  // A lower window keeps the offset; a taller one leaves no slot empty.
  const GrowCase cases[] = {{36 + 3 * 134, 3, -268, 2}, {36 + 3 * 134 - 1, 2, -268, 2}, {36 + 4 * 134, 4, -134, 1},
                            {36 + 5 * 134, 5, 0, 0}};
  for (const GrowCase& c : cases) {
    SCOPED_TRACE(c.height);
    strip->SetWindowPos(nullptr, 0, 0, kWidth, c.height, SWP_NOMOVE | SWP_NOZORDER);
    Paint(*strip);
    EXPECT_EQ(strip->GetSlotCount(), c.slots);
    EXPECT_EQ(strip->GetScrollOffset(), c.offset);
    EXPECT_TRUE(InSlot(*strip, c.firstShown, 0));
    EXPECT_EQ(SlotColour(*strip, 0), kColours[c.firstShown]);
    EXPECT_EQ(strip->GetPrevButton().IsEnabled(), c.firstShown > 0);
  }
  EXPECT_FALSE(strip->GetNextButton().IsEnabled());
}

TEST_F(MediaBarScrollTest, ItemsWithoutCaptionAndEarlierDuplicatesAreDroppedAtTheFirstLayout) {
  auto strip = MakeStrip({7, 8, 9, 7, 10}, {"sept", "huit", "", "sept bis"}, {"a.bmp", "b.bmp", "c.bmp", "d.bmp"});
  strip->AddItem(11);  // never given its texts
  strip->SetItem("e.bmp", "onze", 1, 12, 5);  // wrong id: nothing set
  EXPECT_EQ(strip->GetItemCount(), 6);
  EXPECT_EQ(strip->GetItemId(5), 11);
  EXPECT_EQ(strip->GetItemId(6), -1);
  EXPECT_EQ(strip->GetItemId(-1), -1);
  CreateStrip(*strip, kWidth, 700);
  ASSERT_EQ(strip->GetItemCount(), 2);
  EXPECT_EQ(strip->GetItemId(0), 8);
  EXPECT_EQ(strip->GetItemId(1), 7);
  EXPECT_EQ(std::string(strip->GetItem(1)->m_strCaption), "sept bis");
  EXPECT_EQ(strip->GetSlotCount(), 2);
  EXPECT_FALSE(strip->GetNextButton().IsEnabled());
}

TEST_F(MediaBarScrollTest, AClickOnAThumbnailTellsTheOwnerItsIdUnlessItsCaptionIsBlank) {
  auto strip = MakeStrip({501, 502}, {"Une image", " "}, {"x.bmp", "y.bmp"});
  CreateStrip(*strip, kWidth, 700);
  struct ClickCase {
    CPoint at;
    std::vector<UINT> codes;
  };
  const ClickCase cases[] = {
      {strip->GetSlotRect(0).CenterPoint(), {501}},
      {strip->GetSlotRect(1).CenterPoint(), {}},  // a blank caption
      {CPoint(100, 10), {}},                      // the top cap
      {CPoint(5, 100), {}},                       // left of the strip
  };
  for (const ClickCase& c : cases) {
    SCOPED_TRACE(c.at.y);
    m_owner.notes.clear();
    const POINT p = At(*strip, c.at.x, c.at.y);
    click(p.x, p.y);
    std::vector<UINT> codes;
    for (const NMHDR& h : m_owner.notes) {
      EXPECT_EQ(h.hwndFrom, strip->GetSafeHwnd());
      EXPECT_EQ(h.idFrom, CQVMediaBar::kControlId);
      codes.push_back(h.code);
    }
    EXPECT_EQ(codes, c.codes);
  }
}

TEST_F(MediaBarScrollTest, HoveringASlotShowsTheHandAndAfter50msTheCaption) {
  auto strip = MakeStrip({601, 602}, {"Schéma du cœur", " "}, {"x.bmp", "y.bmp"});
  // The tooltip takes its colours from the strip's own skin.
  const CString ocean = CString(kGui) + "skins\\Océan\\";
  strip->SetPaths(kData, kGui, ocean);
  CreateStrip(*strip, kWidth, 700);
  const POINT over = At(*strip, 100, 90);
  move_to(over.x, over.y);
  HCURSOR hand = ::LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCE(CQVMediaBar::kHandCursor));
  if (!hand) hand = ::LoadCursorA(nullptr, IDC_HAND);
  EXPECT_EQ(::GetCursor(), hand);
  advance(49);
  EXPECT_EQ(strip->GetToolTip(), nullptr);
  advance(1);
  ASSERT_NE(strip->GetToolTip(), nullptr);
  CQVTextLabel* tip = strip->GetToolTip();
  EXPECT_TRUE(tip->IsWindowVisible());
  CRect r;
  tip->GetWindowRect(&r);
  EXPECT_GE(r.top, over.y + 25 - 20) << "below the pointer";
  const CQVSkin skin(ocean);
  EXPECT_EQ(Pixel(*tip, 1, 1), skin.GetColor(32));
  EXPECT_EQ(Pixel(*tip, 0, 0), RGB(0, 0, 0));
  // A click removes it; over the cap the arrow comes back.
  click(over.x, over.y);
  EXPECT_EQ(strip->GetToolTip(), nullptr);
  const POINT cap = At(*strip, 100, 10);
  move_to(cap.x, cap.y);
  EXPECT_EQ(::GetCursor(), ::LoadCursorA(nullptr, IDC_ARROW));
  advance(100);
  EXPECT_EQ(strip->GetToolTip(), nullptr);
  // A blank caption still shows (a blank) tooltip.
  const CPoint second = strip->GetSlotRect(1).CenterPoint();
  const POINT p = At(*strip, second.x, second.y);
  move_to(p.x, p.y);
  advance(50);
  EXPECT_NE(strip->GetToolTip(), nullptr);
}

// Thumbnails as the panel adds them: GetThumbnail writes each picture into
// the cache and gives its caption before the "|".
TEST_F(MediaBarTest, ThumbnailsComeFromTheCatalogueThroughTheAutomationObject) {
  QVCatalogueThumbnails automation{CString(kData)};
  CQVMediaBar strip(TRUE, FALSE);
  strip.SetBkColor(m_bk);
  strip.SetPaths(kData, kGui, kSkin);
  const int ids[] = {4001, 4002, 4040};
  for (int i = 0; i < 3; ++i) strip.AddThumbnail(&automation, ids[i], i);
  EXPECT_EQ(automation.m_asked, (std::vector<LONG>{4001, 4002, 4040}));
  EXPECT_EQ(std::string(strip.GetItem(0)->m_strCaption), "Schéma du cœur");
  EXPECT_EQ(std::string(strip.GetItem(2)->m_strCaption), "Le cycle cardiaque");
  EXPECT_EQ(std::string(strip.GetItem(1)->m_strPath), std::string(kData) + "cache\\~vignette4002.jpg");
  EXPECT_EQ(strip.GetItem(1)->m_nType, 1);
  CreateStrip(strip, kWidth, 700);
  ASSERT_EQ(strip.GetSlotCount(), 3);
  // The 80 x 60 JPEG sits in the middle of its frame: (129 - 80) / 2 and (129 - 60) / 2 in.
  ASSERT_NE(strip.GetItem(0)->m_pPicture, nullptr);
  EXPECT_EQ(strip.GetItem(0)->m_pPicture->GetWidth(), 80);
  EXPECT_EQ(strip.GetItem(0)->m_pPicture->GetHeight(), 60);
  const CRect slot = strip.GetSlotRect(0);
  CImage frame(CString(kGui) + "me\\mecarre.bmp", -1);
  BYTE red = 0, green = 0, blue = 0;
  // The frame's own pixels around the picture; the picture's inside it.
  for (const CPoint at : {CPoint(10, 10), CPoint(64, 20), CPoint(64, 110)}) {
    ASSERT_TRUE(frame.GetColorAt(at.x, frame.GetHeight() - 1 - at.y, &red, &green, &blue));
    EXPECT_EQ(Pixel(strip, slot.left + at.x, slot.top + at.y), RGB(red, green, blue)) << at.x << "," << at.y;
  }
  // The picture at its own size (129 x 80 / 128 = 80), in its own colours.
  CImage* picture = strip.GetItem(0)->m_pPicture;
  int same = 0, probes = 0;
  for (int y = 0; y < 60; y += 5)
    for (int x = 0; x < 80; x += 7, ++probes) {
      ASSERT_TRUE(picture->GetColorAt(x, 59 - y, &red, &green, &blue));
      same += Pixel(strip, slot.left + 24 + x, slot.top + 34 + y) == RGB(red, green, blue);
    }
  EXPECT_EQ(same, probes);
}

// Nothing to show: every caption empty (no automation object, a failing
// GetThumbnail, no catalogue), or a window too low for one slot. The strip
// paints its background only and both buttons are disabled and hidden; the
// buttons' commands move nothing.
TEST_F(MediaBarTest, StripsWithNothingToShowPaintTheBackgroundAndDisableBothButtons) {
  QVCatalogueThumbnails failing{CString(kData)};
  failing.m_hrFail = E_FAIL;
  QVCatalogueThumbnails noCatalogue{CString("C:\\ailleurs\\")};
  struct EmptyCase {
    const char* name;
    IQVViewerAutomation* automation;
    int height;
  };
  const EmptyCase cases[] = {{"no automation object", nullptr, 600},
                             {"GetThumbnail failing", &failing, 600},
                             {"no thumbnail catalogue", &noCatalogue, 600},
                             {"too low for one slot", nullptr, 36 + 133},
                             {"lower than the caps", nullptr, 20}};
  for (const EmptyCase& c : cases) {
    SCOPED_TRACE(c.name);
    run_until_idle();  // the owner repaints where the last strip was
    CQVMediaBar strip(TRUE, FALSE);
    strip.SetBkColor(m_bk);
    strip.SetPaths(kData, kGui, kSkin);
    QVCatalogueThumbnails catalogue{CString(kData)};
    const bool tooLow = c.height < 36 + 134;
    for (int i = 0; i < 3; ++i) strip.AddThumbnail(tooLow ? &catalogue : c.automation, 4001 + i, i);
    CreateStrip(strip, kWidth, c.height);
    EXPECT_EQ(strip.GetSlotCount(), 0);
    EXPECT_EQ(strip.GetItemCount(), tooLow ? 3 : 0);
    int background = 0;
    for (int y = 0; y < c.height; y += 3)
      for (int x = 0; x < kWidth; x += 3) background += Pixel(strip, x, y) == m_bk;
    EXPECT_EQ(background, ((kWidth + 2) / 3) * ((c.height + 2) / 3));
    for (CQVRepeatButton* button : {&strip.GetPrevButton(), &strip.GetNextButton()}) {
      EXPECT_FALSE(button->IsEnabled());
      EXPECT_FALSE(button->IsWindowVisible());
    }
    strip.SendMessage(WM_COMMAND, CQVMediaBar::kNextId, 0);
    strip.SendMessage(WM_COMMAND, CQVMediaBar::kPrevId, 0);
    EXPECT_EQ(strip.GetScrollOffset(), 0);
    const POINT p = At(strip, 100, 60);
    click(p.x, p.y);
    move_to(p.x + 1, p.y + 1);
    advance(100);
    EXPECT_EQ(strip.GetToolTip(), nullptr);
    EXPECT_TRUE(m_owner.notes.empty());
    // Room for a slot again: what the items hold shows.
    strip.SetWindowPos(nullptr, 0, 0, kWidth, 600, SWP_NOMOVE | SWP_NOZORDER);
    Paint(strip);
    EXPECT_EQ(strip.GetSlotCount(), tooLow ? 3 : 0);
    EXPECT_EQ(strip.GetNextButton().IsWindowVisible(), tooLow);
  }
}

// A picture larger than its frame (drawn at side x size / 128) stays inside
// its slot instead of covering the rail and the next slot.
TEST_F(MediaBarScrollTest, APictureLargerThanItsFrameStaysInIt) {
  const std::string big = std::string(kData) + "cache\\grande.bmp";
  WriteBmp(big, 200, 160, kColours[0]);
  auto strip = MakeStrip({1, 2}, {"grande", "autre"}, {big, "absente.bmp"});
  CreateStrip(*strip, kWidth, kTwoSlots);
  const CRect slot = strip->GetSlotRect(0);
  EXPECT_EQ(Pixel(*strip, slot.right - 1, slot.bottom - 1), kColours[0]);
  // The rails, separators and the next frame are drawn over it anyway; right
  // of the right rail is the strip's background.
  EXPECT_EQ(Pixel(*strip, slot.right + 8 + 10, slot.top + 60), m_bk);
}

TEST_F(MediaBarTest, OnlyTheVerticalStripInTheGivenOrderIsMade) {
  for (const auto& [vertical, random] : {std::pair{FALSE, FALSE}, std::pair{TRUE, TRUE}}) {
    CQVMediaBar strip(vertical, random);
    strip.SetPaths(kData, kGui, kSkin);
    EXPECT_FALSE(strip.Create(nullptr, "", WS_CHILD, CRect(0, 0, 200, 300), &m_owner, CQVMediaBar::kControlId));
    EXPECT_EQ(std::string(strip.GetSkinFolder()), std::string(kSkin) + (vertical ? "V" : ""));
  }
}

TEST_F(MediaBarTest, SkinPiecesAreDrawnAroundTheSlots) {
  auto strip = MakeStrip({1}, {"un"}, {"x.bmp"});
  CreateStrip(*strip, kWidth, 700);
  ASSERT_EQ(strip->GetSlotCount(), 1);
  // Each piece at its place, read back from the skin's own file.
  struct Piece {
    const char* file;
    CPoint at;     // in the strip
    CPoint inside; // in the picture
  };
  const int c = strip->GetCentring();
  const Piece pieces[] = {{"Vmediabarg.bmp", {c + 13 + 70, 15}, {70, 15}},
                          {"Vmediabarh.bmp", {c + 150 + 4, 30 + 60}, {4, 60}},
                          {"Vmediabarb.bmp", {c + 13 + 4, 30 + 60}, {4, 60}},
                          {"Vmediabard.bmp", {c + 13 + 70, 30 + 129 + 5}, {70, 5}}};
  for (const Piece& p : pieces) {
    SCOPED_TRACE(p.file);
    CImage image(CString(kSkin) + p.file, -1);
    ASSERT_GT(image.GetWidth(), 0);
    BYTE red = 0, green = 0, blue = 0;
    ASSERT_TRUE(image.GetColorAt(p.inside.x, image.GetHeight() - 1 - p.inside.y, &red, &green, &blue));
    EXPECT_EQ(Pixel(*strip, p.at.x, p.at.y), RGB(red, green, blue));
  }
  EXPECT_EQ(Pixel(*strip, 2, 300), m_bk);
  EXPECT_EQ(Pixel(*strip, c + 80, 30 + 129 + 11 + 5), m_bk) << "below the bottom cap";
}

TEST(MedRecord, ThreeBytesInOrder) {
  const med m(1, 200, 255);
  const auto* bytes = reinterpret_cast<const unsigned char*>(&m);
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(bytes[1], 200);
  EXPECT_EQ(bytes[2], 255);
}

}  // namespace
}  // namespace qv::panes::test
