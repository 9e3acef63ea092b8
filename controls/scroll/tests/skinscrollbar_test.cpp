// The skinned scroll bar's pictures, probed on the screen: arrows (pressed
// while a line repeat runs towards them), track tiles, thumb slices and the
// fallbacks of a skin folder without the bitmaps.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "imaging/TransparentBitmap.h"
#include "kernel/test_prefix.h"
#include "mfc/CPaintDC.h"
#include "scroll/CQVSkinScrollBar.h"
#include "scroll_test_util.h"
#include "shell/common/QVConstants.h"
#include "skin/CQVSkin.h"
#include "testkit/testkit.h"

namespace {

using namespace qv::testkit;
using qvtest::MakeBmp;
using qvtest::SpyOwner;

// Arrow images 0..7, each one colour (its top-left pixel is magenta).
constexpr COLORREF kArrow[8] = {0x000010, 0x000020, 0x000030, 0x000040, 0x000050, 0x000060, 0x000070, 0x000080};
// Track tile: rows 0..4 kTrackTop, the rest kTrackRest.
constexpr COLORREF kTrackTop = 0x103050;
constexpr COLORREF kTrackRest = 0x204060;
// Thumb 15 x 24: rows 0..11 kThumbTop, row 12 kThumbMiddle, rows 13..23 kThumbBottom.
constexpr COLORREF kThumbTop = 0x00A000;
constexpr COLORREF kThumbMiddle = 0x00B000;
constexpr COLORREF kThumbBottom = 0x00C000;
constexpr COLORREF kScrollColour = 0x123456;  // colour 19 of the skin without a thumb

const char kSkin[] = "C:\\skins\\essai";
const char kBare[] = "C:\\skins\\nu";

class SkinScrollBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RegisterCommonMessages());
    WriteSkin(kSkin, true);
    WriteSkin(kBare, false);
    ASSERT_TRUE(owner.CreateAt(0, 0, 300, 300));
    run_until_idle();
  }
  void TearDown() override {
    release();
    run_until_idle();
  }

  void WriteSkin(const std::string& folder, bool pictures) {
    if (pictures) {
      prefix.write(folder + "\\fleche2.bmp", MakeBmp(120, 15, [](int x, int y) {
                     return (x % 15 == 0 && y == 0) ? kMagenta : kArrow[x / 15];
                   }));
      prefix.write(folder + "\\scrollfond2.bmp",
                   MakeBmp(15, 15, [](int, int y) { return y < 5 ? kTrackTop : kTrackRest; }));
      prefix.write(folder + "\\bouton.bmp", MakeBmp(15, 24, [](int x, int y) {
                     if (x == 0 && y == 0) return kMagenta;
                     return y < 12 ? kThumbTop : y == 12 ? kThumbMiddle : kThumbBottom;
                   }));
    }
    std::string colours = "[Color]\r\n";
    colours += std::string(CQVSkin::s_colorKeys[19]) + "=86,52,18\r\n";  // 0x123456
    prefix.write(folder + "\\color.txt", colours);
  }

  void CreateBar(CQVSkin* skin, BOOL vertical = TRUE) {
    bar.SetSkin(skin);
    ASSERT_TRUE(bar.Create(&owner, 10, 20, 200, 7, vertical, 15));
    run_until_idle();
  }

  COLORREF At(int x, int y) { return client_pixel(bar.m_hWnd, x, y); }

  qv::ScopedTestPrefix prefix;
  VirtualClock clock;
  SpyOwner owner;
  // The skins outlive the bar that points to them.
  std::unique_ptr<CQVSkin> skin;
  std::unique_ptr<CQVSkin> bare;
  CQVSkinScrollBar bar;
};

TEST_F(SkinScrollBarTest, ArrowsTrackAndThumbComeFromTheSkin) {
  skin = std::make_unique<CQVSkin>(CString(kSkin));
  CreateBar(skin.get());
  bar.SetRange(6, 11);  // thumb 15..107
  run_until_idle();
  EXPECT_EQ(kArrow[0], At(7, 7));
  EXPECT_EQ(kArrow[2], At(7, 192));
  EXPECT_EQ(kTrackTop, At(0, 0));  // the arrow's magenta corner shows the track
  // Track tiles from the client origin: rows 150..154 of the tile row at 150.
  EXPECT_EQ(kTrackTop, At(7, 150));
  EXPECT_EQ(kTrackTop, At(7, 154));
  EXPECT_EQ(kTrackRest, At(7, 157));
  // Thumb slices: 12 rows of the top half, the middle row stretched, 12 rows
  // of the bottom half (which begins with the middle row).
  EXPECT_EQ(kThumbTop, At(7, 15 + 5));
  EXPECT_EQ(kThumbMiddle, At(7, 15 + 12 + 30));
  EXPECT_EQ(kThumbBottom, At(7, 107 - 3));
  EXPECT_EQ(kThumbTop, At(14, 15));
  EXPECT_NE(kThumbTop, At(0, 15));  // the picture's magenta corner
}

TEST_F(SkinScrollBarTest, HeldEndArrowShowsPressedUntilReleaseOrLeaving) {
  skin = std::make_unique<CQVSkin>(CString(kSkin));
  CreateBar(skin.get());
  bar.SetRange(10, 100);
  POINT arrow = client_point(bar.m_hWnd, 7, 192);
  move_to(arrow.x, arrow.y);
  press();
  advance(10);  // the first repeat tick repaints the arrow
  EXPECT_EQ(kArrow[3], At(7, 192));
  advance(30);
  EXPECT_EQ(kArrow[3], At(7, 192));
  release();
  EXPECT_EQ(kArrow[2], At(7, 192));

  advance(1000);  // past the double-click time: a new press
  press();
  advance(10);
  EXPECT_EQ(kArrow[3], At(7, 192));
  POINT track = client_point(bar.m_hWnd, 7, 150);
  move_to(track.x, track.y);
  advance(10);  // the tick finds the cursor off the arrow
  EXPECT_EQ(kArrow[2], At(7, 192));
  release();
}

TEST_F(SkinScrollBarTest, ThumbShorterThanItsPictureHasTwoSlices) {
  skin = std::make_unique<CQVSkin>(CString(kSkin));
  CreateBar(skin.get());
  bar.SetRange(1, 1000);  // a 10-pixel thumb at 15..25
  run_until_idle();
  ASSERT_EQ(10, bar.GetThumbLength());
  EXPECT_EQ(kThumbTop, At(7, 15));
  EXPECT_EQ(kThumbTop, At(7, 19));
  EXPECT_EQ(kThumbBottom, At(7, 24));
  EXPECT_EQ(kTrackTop, At(7, 30));  // row 0 of the second tile
}

// The thumb drawn at one length, then at others and back: each time with
// the slices of its new length.
TEST_F(SkinScrollBarTest, ThumbDrawnAgainAtAnotherLengthTakesItsSlices) {
  skin = std::make_unique<CQVSkin>(CString(kSkin));
  CreateBar(skin.get());
  for (int round = 0; round < 2; ++round) {
    bar.SetRange(6, 11);  // thumb 15..107
    run_until_idle();
    EXPECT_EQ(kThumbTop, At(7, 15 + 5));
    EXPECT_EQ(kThumbMiddle, At(7, 15 + 12 + 30));
    EXPECT_EQ(kThumbBottom, At(7, 107 - 3));
    bar.SetRange(1, 1000);  // thumb 15..25: two slices
    run_until_idle();
    EXPECT_EQ(kThumbTop, At(7, 19));
    EXPECT_EQ(kThumbBottom, At(7, 24));
    EXPECT_EQ(kTrackTop, At(7, 30));
    bar.SetRange(3, 11);  // thumb 15..61
    run_until_idle();
    EXPECT_EQ(kThumbTop, At(7, 15 + 5));
    EXPECT_EQ(kThumbMiddle, At(7, 15 + 12 + 10));
    EXPECT_EQ(kThumbBottom, At(7, 61 - 3));
  }
}

// A bar that goes leaves its thumb to the next bar of the same picture (a
// renderer shown again makes a new one): same pixels, at the same length or
// another; a bar of another picture draws its own.
TEST_F(SkinScrollBarTest, ANewBarDrawsTheThumbLeftByTheLastOneAsItsOwn) {
  skin = std::make_unique<CQVSkin>(CString(kSkin));
  auto column = [](HWND wnd) {
    std::vector<COLORREF> out;
    for (int y = 0; y < 200; ++y) out.push_back(client_pixel(wnd, 7, y));
    return out;
  };
  auto shown = [&](int pos, int range) {
    auto made = std::make_unique<CQVSkinScrollBar>();
    made->SetSkin(skin.get());
    EXPECT_TRUE(made->Create(&owner, 10, 20, 200, 7, TRUE, 15));
    made->SetRange(pos, range);
    run_until_idle();
    return made;
  };
  // References drawn while another bar lives, so that none takes a thumb left.
  auto keep = shown(6, 11);
  auto reference = shown(6, 11);
  const std::vector<COLORREF> at6 = column(reference->m_hWnd);
  reference->SetRange(3, 11);
  run_until_idle();
  const std::vector<COLORREF> at3 = column(reference->m_hWnd);
  EXPECT_EQ(kThumbMiddle, at3[15 + 12 + 10]);
  reference.reset();
  // Each new bar first draws at the length the last one drew last (its
  // faces serve as they are), then at the other (made again).
  for (int round = 0; round < 4; ++round) {
    const bool odd = round % 2 != 0;
    auto next = shown(odd ? 6 : 3, 11);
    EXPECT_EQ(odd ? at6 : at3, column(next->m_hWnd)) << round;
    next->SetRange(odd ? 3 : 6, 11);
    run_until_idle();
    EXPECT_EQ(odd ? at3 : at6, column(next->m_hWnd)) << round;
  }
  // Another picture (another size, so another file whatever the grain of
  // its time): its own colour, not the faces left.
  keep.reset();
  constexpr COLORREF kNewThumb = 0xA00000;
  prefix.write(std::string(kSkin) + "\\bouton.bmp", MakeBmp(15, 26, [](int, int) { return kNewThumb; }));
  auto changed = shown(6, 11);
  EXPECT_EQ(kNewThumb, client_pixel(changed->m_hWnd, 7, 20));
  EXPECT_EQ(kNewThumb, client_pixel(changed->m_hWnd, 7, 15 + 12 + 30));
}

TEST_F(SkinScrollBarTest, HorizontalBarUsesTheSideArrows) {
  skin = std::make_unique<CQVSkin>(CString(kSkin));
  CreateBar(skin.get(), FALSE);
  EXPECT_EQ(kArrow[6], At(7, 7));
  EXPECT_EQ(kArrow[4], At(192, 7));
  POINT p = client_point(bar.m_hWnd, 5, 7);
  move_to(p.x, p.y);
  press();
  advance(10);
  EXPECT_EQ(kArrow[7], At(7, 7));
  release();
}

TEST_F(SkinScrollBarTest, FolderWithoutPicturesFillsTheThumbWithColour19) {
  bare = std::make_unique<CQVSkin>(CString(kBare));
  CreateBar(bare.get());
  bar.SetRange(6, 11);
  run_until_idle();
  EXPECT_FALSE(bar.HasArrows());
  EXPECT_EQ(nullptr, bar.GetThumbBitmap());
  EXPECT_EQ(kScrollColour, At(7, 60));
  EXPECT_EQ(kScrollColour, At(0, 15));
}

TEST_F(SkinScrollBarTest, NullSkinLoadsTheDefaultFolderAndKeepsNoSkin) {
  std::string folder = std::string(static_cast<LPCSTR>(CQVSkin::GetDefaultFolder()));
  WriteSkin(folder, true);
  bar.SetSkin(nullptr);
  EXPECT_EQ(nullptr, bar.GetSkin());
  EXPECT_EQ(folder + "\\", std::string(static_cast<LPCSTR>(bar.GetSkinFolder())));
  EXPECT_TRUE(bar.HasArrows());
  EXPECT_NE(nullptr, bar.GetThumbBitmap());
  EXPECT_NE(nullptr, bar.GetTrackBitmap());
}

// A bar is made for each text view: bars of one skin share its pictures, a
// bar that lets them go leaves them to the others, and a picture file
// written again is read again by the next SetSkin.
TEST_F(SkinScrollBarTest, BarsOfOneSkinShareItsPicturesUntilAFileChanges) {
  skin = std::make_unique<CQVSkin>(CString(kSkin));
  CreateBar(skin.get());
  bar.SetRange(6, 11);  // thumb 15..107
  const HBITMAP thumb = bar.GetThumbBitmap();
  const HBITMAP track = bar.GetTrackBitmap();
  ASSERT_NE(nullptr, thumb);
  ASSERT_NE(nullptr, track);
  {
    CQVSkinScrollBar other;
    other.SetSkin(skin.get());
    EXPECT_EQ(thumb, other.GetThumbBitmap());
    EXPECT_EQ(track, other.GetTrackBitmap());
    EXPECT_TRUE(other.HasArrows());
    bare = std::make_unique<CQVSkin>(CString(kBare));
    other.SetSkin(bare.get());
    EXPECT_EQ(nullptr, other.GetThumbBitmap());
  }
  BITMAP bm{};
  EXPECT_NE(0, ::GetObject(thumb, sizeof(bm), &bm));
  bar.Invalidate();
  run_until_idle();
  EXPECT_EQ(kThumbTop, At(7, 20));
  EXPECT_EQ(kArrow[0], At(7, 7));
  // Another picture of another size, so the file differs whatever the grain
  // of its modification time.
  constexpr COLORREF kNewThumb = 0xA00000;
  prefix.write(std::string(kSkin) + "\\bouton.bmp", MakeBmp(15, 26, [](int, int) { return kNewThumb; }));
  bar.SetSkin(skin.get());
  EXPECT_NE(thumb, bar.GetThumbBitmap());
  EXPECT_EQ(track, bar.GetTrackBitmap());
  ASSERT_TRUE(::GetObject(bar.GetThumbBitmap(), sizeof(bm), &bm));
  EXPECT_EQ(26, bm.bmHeight);
  bar.Invalidate();
  run_until_idle();
  EXPECT_EQ(kNewThumb, At(7, 20));
  EXPECT_EQ(kArrow[0], At(7, 7));
}

TEST_F(SkinScrollBarTest, CreateKeepsThePicturesOfTheSkinsFolderAndFollowsAMove) {
  skin = std::make_unique<CQVSkin>(CString(kSkin));
  bar.SetSkin(skin.get());
  const HBITMAP thumb = bar.GetThumbBitmap();
  ASSERT_NE(nullptr, thumb);
  ASSERT_TRUE(bar.Create(&owner, 10, 20, 200, 7, TRUE, 15));
  EXPECT_EQ(thumb, bar.GetThumbBitmap());
  // The skin moved to a folder without pictures: the next window reads it.
  bar.DestroyWindow();
  bare = std::make_unique<CQVSkin>(CString(kBare));
  *skin = *bare;
  ASSERT_TRUE(bar.Create(&owner, 10, 20, 200, 7, TRUE, 15));
  EXPECT_EQ(nullptr, bar.GetThumbBitmap());
  EXPECT_FALSE(bar.HasArrows());
}

TEST_F(SkinScrollBarTest, TrackPictureShowsThroughTheTilesMagenta) {
  prefix.write(std::string(kSkin) + "\\scrollfond2.bmp",
               MakeBmp(15, 15, [](int x, int) { return x < 8 ? kTrackTop : kMagenta; }));
  skin = std::make_unique<CQVSkin>(CString(kSkin));
  CreateBar(skin.get());
  CBitmap picture;
  CClientDC dc(&bar);
  ASSERT_TRUE(picture.CreateCompatibleBitmap(&dc, 15, 200));
  {
    CDC mem;
    mem.CreateCompatibleDC(&dc);
    CBitmap* old = mem.SelectObject(&picture);
    mem.FillSolidRect(0, 0, 15, 200, 0x445566);
    mem.SelectObject(old);
  }
  bar.DrawTrack(&picture, &dc);
  bar.Invalidate();
  run_until_idle();
  EXPECT_EQ(kTrackTop, At(3, 150));
  EXPECT_EQ(0x445566u, At(11, 150));
}

TEST_F(SkinScrollBarTest, TileBitmapIgnoresEmptyArguments) {
  CClientDC dc(&owner);
  CRect empty;
  CRect area(0, 0, 10, 10);
  const COLORREF kBefore = RGB(1, 2, 3);
  dc.FillSolidRect(&area, kBefore);
  CQVSkinScrollBar::TileBitmap(nullptr, &area, nullptr);
  CQVSkinScrollBar::TileBitmap(&dc, nullptr, nullptr);
  CQVSkinScrollBar::TileBitmap(&dc, &empty, nullptr);
  CQVSkinScrollBar::TileBitmap(&dc, &area, nullptr);
  // A black tile on an empty area, or without a DC or area.
  HBITMAP tile = CreateCompatibleBitmap(dc.m_hDC, 4, 4);
  CQVSkinScrollBar::TileBitmap(&dc, &empty, tile);
  CQVSkinScrollBar::TileBitmap(&dc, nullptr, tile);
  CQVSkinScrollBar::TileBitmap(nullptr, &area, tile);
  DeleteObject(tile);
  // Nothing was drawn.
  int changed = 0;
  for (int y = 0; y < area.Height(); ++y)
    for (int x = 0; x < area.Width(); ++x) changed += dc.GetPixel(x, y) != kBefore;
  EXPECT_EQ(changed, 0);
}

}  // namespace
