// The QVText object: measuring and drawing one line of markup through the
// engine (pixel probes on the fixed-metric test face), its font, colour and
// mode, its failure setting, and the library as the sample installation
// registers it, created by class id.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

#include "CQVText.h"
#include "QVCatalogueWriter.h"
#include "com/comptr.h"
#include "com/objbase.h"
#include "gdi/font.h"
#include "gdi/gdi.h"
#include "kernel/settings.h"
#include "kernel/test_prefix.h"
#include "mfc/CString.h"
#include "registry/winreg.h"
#include "shell/common/QVConstants.h"
#include "textengine/CQVTextEngine.h"
#include "dialogs/msgbox.h"
#include "textengine/QVTagCatalogues.h"
#include "dialogs/msgbox.h"

namespace {

using qv::com::ComPtr;
namespace fs = std::filesystem;

class Bstr {
 public:
  explicit Bstr(const char* s) : m_b(CString(s).AllocSysString()) {}
  ~Bstr() { SysFreeString(m_b); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  operator BSTR() const { return m_b; }

 private:
  BSTR m_b;
};

// A white 32-bit memory DC.
class Canvas {
 public:
  Canvas(int w, int h) : m_w(w), m_h(h) {
    BITMAPINFO bi = qv::gdi::dib_info_32bpp(w, h);
    m_dc = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    m_bmp = CreateDIBSection(m_dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    m_old = SelectObject(m_dc, m_bmp);
    RECT rc{0, 0, w, h};
    HBRUSH white = CreateSolidBrush(0xFFFFFF);
    FillRect(m_dc, &rc, white);
    DeleteObject(white);
  }
  ~Canvas() {
    SelectObject(m_dc, m_old);
    DeleteObject(m_bmp);
    DeleteDC(m_dc);
  }
  HDC dc() const { return m_dc; }
  COLORREF at(int x, int y) const { return GetPixel(m_dc, x, y); }
  // The bounding box of every pixel that is not white; empty when none.
  RECT Inked() const {
    RECT r{m_w, m_h, -1, -1};
    for (int y = 0; y < m_h; ++y)
      for (int x = 0; x < m_w; ++x)
        if (at(x, y) != 0xFFFFFF) {
          r.left = std::min<LONG>(r.left, x);
          r.top = std::min<LONG>(r.top, y);
          r.right = std::max<LONG>(r.right, x + 1);
          r.bottom = std::max<LONG>(r.bottom, y + 1);
        }
    if (r.right < 0) return RECT{0, 0, 0, 0};
    return r;
  }

 private:
  int m_w, m_h;
  HDC m_dc = nullptr;
  HBITMAP m_bmp = nullptr;
  HGDIOBJ m_old = nullptr;
};

class TextObject : public ::testing::Test {
 protected:
  void SetUp() override {
    qv::gdi::set_test_font(true);
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, QV_KEY_SHARED, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
              ERROR_SUCCESS);
    const char data[] = "C:\\data\\";
    RegSetValueExA(h, QV_VAL_DATA_PATH, 0, REG_SZ, reinterpret_cast<const BYTE*>(data), sizeof(data));
    RegCloseKey(h);
    prefix.write("C:\\data\\placeholder.txt", "");
    ASSERT_TRUE(qv::textengine::WriteCharCatalogue("C:\\data\\Tag.Cat", {{"alpha", 0x61, "Symbol", 2}}));
    ASSERT_TRUE(qv::textengine::WriteAbbrevCatalogue("C:\\data\\TagDalvignne.Cat", {{"OMS", "OMS", "Organisation"}}));
    ASSERT_EQ(qv::com::ComponentObject<CQVText>::Create(module, IID_IQVtexte, text.put_void()), S_OK);
    Bstr face("Arial");
    ASSERT_EQ(text->SetFont(-16, 0, 0, 0, 400, 0, 0, 0, 0, 3, 2, 1, 0x22, face), S_OK);
  }
  void TearDown() override {
    text.reset();
    EXPECT_EQ(module.LockCount(), 0);
    EXPECT_EQ(CQVTextEngine::GetLivingCount(), 0);
    qv::gdi::set_test_font(false);
    qv::dialogs::clear_answered_message_boxes();
  }

  SIZE Measure(const char* markup, HDC dc, LONG left = 10, LONG top = 5) {
    Bstr b(markup);
    LONG w = -1, h = -1;
    EXPECT_EQ(text->GetMetricsLine(dc, b, left, top, left + 20, top + 10, &w, &h), S_OK) << markup;
    return SIZE{w, h};
  }

  qv::ScopedTestPrefix prefix;
  qv::com::ComponentModule module{{}};
  ComPtr<IQVtexte> text;
};

// The test face draws each character as a box over columns 1 .. advance - 2
// of its cell and rows 1 .. ascent - 2: the last inked column of a line that
// ends with a letter is left + width - 2.
TEST_F(TextObject, MeasuringAndDrawingAgree) {
  const char* cases[] = {"abc", "<B>abc</B>", "a<I>b</I>c", "x &alpha; y", "<FONT COLOR=\"#FF0000\">red</FONT>z",
                         "Vue de l'&oelig;il", "<B>gras</B> et <I>italique</I>x", "<CENTER>au centre</CENTER>",
                         "<FONT FACE=\"Courier New\" SIZE=\"4\">grand</FONT>z"};
  for (const char* markup : cases) {
    SCOPED_TRACE(markup);
    Canvas c(700, 80);
    SIZE s = Measure(markup, c.dc());
    ASSERT_GT(s.cx, 0);
    ASSERT_GT(s.cy, 0);
    Bstr b(markup);
    ASSERT_EQ(text->DrawText(c.dc(), b, 10, 5, 10 + s.cx, 5 + s.cy), S_OK);
    RECT ink = c.Inked();
    EXPECT_EQ(ink.right, 10 + s.cx - 1);
    EXPECT_GE(ink.left, 10);
    EXPECT_GE(ink.top, 5);
    EXPECT_LE(ink.bottom, 5 + s.cy);
  }
}

TEST_F(TextObject, ExactWidthsOfTheTestFace) {
  Canvas c(400, 60);
  // 16 pixels high: 8 per character, 9 in bold.
  EXPECT_EQ(Measure("abc", c.dc()).cx, 24);
  EXPECT_EQ(Measure("abc", c.dc()).cy, 16);
  EXPECT_EQ(Measure("<B>abc</B>", c.dc()).cx, 27);
  EXPECT_GT(Measure("<B>abc</B>", c.dc()).cx, Measure("abc", c.dc()).cx);
  // Tags and entities take no room of their own.
  EXPECT_EQ(Measure("a&alpha;c", c.dc()).cx, 24);
  // The line is not wrapped at the rectangle's width (20 here).
  EXPECT_EQ(Measure("un deux trois quatre", c.dc()).cx, 20 * 8);
}

TEST_F(TextObject, TheFontSetsTheSize) {
  Canvas c(400, 60);
  SIZE small = Measure("abc", c.dc());
  Bstr face("Arial");
  ASSERT_EQ(text->SetFont(-32, 0, 0, 0, 700, 0, 0, 0, 0, 3, 2, 1, 0x22, face), S_OK);
  SIZE big = Measure("abc", c.dc());
  EXPECT_GT(big.cx, small.cx);
  EXPECT_GT(big.cy, small.cy);
}

TEST_F(TextObject, DrawsInTheColourSetAndLeavesTheDCAsItWas) {
  Canvas c(200, 40);
  SetTextColor(c.dc(), 0x123456);
  SetBkMode(c.dc(), OPAQUE);
  ASSERT_EQ(text->SetColor(0xFF, 0, 0), S_OK);
  Bstr b("ab<FONT COLOR=\"#0000FF\">c</FONT>");
  ASSERT_EQ(text->DrawText(c.dc(), b, 0, 0, 200, 40), S_OK);
  // Box of the first character: columns 1 .. 6, rows 1 .. 10.
  EXPECT_EQ(c.at(3, 5), RGB(255, 0, 0));
  EXPECT_EQ(c.at(16 + 3, 5), RGB(0, 0, 255));
  EXPECT_EQ(c.at(7, 5), 0xFFFFFFu);  // the gap between boxes: transparent background
  EXPECT_EQ(GetTextColor(c.dc()), 0x123456u);
  EXPECT_EQ(GetBkMode(c.dc()), OPAQUE);
}

TEST_F(TextObject, ClipsToTheRectangleUnlessMode1) {
  Bstr b("abcdef");
  {
    Canvas c(200, 40);
    ASSERT_EQ(text->DrawText(c.dc(), b, 0, 0, 20, 40), S_OK);
    EXPECT_EQ(c.Inked().right, 20);
  }
  ASSERT_EQ(text->SetMode(1, 0), S_OK);
  {
    Canvas c(200, 40);
    ASSERT_EQ(text->DrawText(c.dc(), b, 0, 0, 20, 40), S_OK);
    EXPECT_EQ(c.Inked().right, 47);
  }
  EXPECT_EQ(text->SetMode(2, 0), E_INVALIDARG);
  EXPECT_EQ(text->SetMode(0, 1), E_INVALIDARG);
}

TEST_F(TextObject, EmptyTextAndBadArguments) {
  Canvas c(50, 20);
  LONG w = 7, h = 7;
  Bstr empty("");
  EXPECT_EQ(text->GetMetricsLine(c.dc(), empty, 0, 0, 10, 10, &w, &h), S_FALSE);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  w = h = 7;
  EXPECT_EQ(text->GetMetricsLine(c.dc(), nullptr, 0, 0, 10, 10, &w, &h), S_FALSE);
  EXPECT_EQ(text->DrawText(c.dc(), empty, 0, 0, 10, 10), S_FALSE);
  Bstr b("abc");
  EXPECT_EQ(text->GetMetricsLine(c.dc(), b, 0, 0, 10, 10, nullptr, &h), E_POINTER);
  w = h = 7;
  HDC bogus = reinterpret_cast<HDC>(static_cast<uintptr_t>(0x7777));
  EXPECT_EQ(text->GetMetricsLine(bogus, b, 0, 0, 10, 10, &w, &h), E_INVALIDARG);
  EXPECT_EQ(w, 7);
  EXPECT_EQ(text->DrawText(nullptr, b, 0, 0, 10, 10), E_INVALIDARG);
  EXPECT_EQ(text->Unused07(), E_NOTIMPL);
  EXPECT_EQ(c.Inked().right, 0);
}

// A line is measured, then drawn: the draw reuses the measured layout only
// when text, place, colour, font and DC are all the same; each change is
// drawn as a fresh layout would draw it.
TEST_F(TextObject, DrawingAfterMeasuringFollowsWhatChanged) {
  struct Case {
    const char* name;
    const char* text;
    LONG left;
    BYTE red;
    LONG fontHeight;
    bool otherDC;
  };
  const Case cases[] = {{"nothing", "abc", 10, 0xFF, -16, false},
                        {"text", "<B>abcdef</B>", 10, 0xFF, -16, false},
                        {"place", "abc", 30, 0xFF, -16, false},
                        {"colour", "abc", 10, 0x00, -16, false},
                        {"font", "abc", 10, 0xFF, -32, false},
                        {"DC", "abc", 10, 0xFF, -16, true}};
  Bstr face("Arial");
  const auto setFont = [&](LONG height) {
    ASSERT_EQ(text->SetFont(height, 0, 0, 0, 400, 0, 0, 0, 0, 3, 2, 1, 0x22, face), S_OK);
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Bstr final(k.text);
    // What a draw with no measure before it gives.
    Canvas expected(200, 60);
    setFont(k.fontHeight);
    text->SetColor(k.red, 0, 0xFF - k.red);
    ASSERT_EQ(text->DrawText(expected.dc(), final, k.left, 5, 200, 60), S_OK);
    // Measured with the first settings, then changed, then drawn.
    Canvas got(200, 60), other(200, 60);
    setFont(-16);
    text->SetColor(0xFF, 0, 0);
    Measure("abc", k.otherDC ? other.dc() : got.dc(), 10, 5);
    if (k.fontHeight != -16) setFont(k.fontHeight);
    text->SetColor(k.red, 0, 0xFF - k.red);
    ASSERT_EQ(text->DrawText(got.dc(), final, k.left, 5, 200, 60), S_OK);
    int differing = 0;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 200; ++x) differing += got.at(x, y) != expected.at(x, y);
    EXPECT_EQ(differing, 0);
    EXPECT_NE(got.Inked().right, 0);
  }
}

// The sample installation's registry and library, copied into a fresh
// prefix: CoCreateInstance finds the class by its id; the failure setting
// makes the creation fail.
TEST(TextComponent, IsCreatedByClassIdFromTheSampleInstallation) {
  const char* binary = std::getenv("QV_BINARY_DIR");
  ASSERT_TRUE(binary && *binary);
  fs::path sample = fs::path(binary) / "sample";
  qv::ScopedTestPrefix prefix;
  fs::copy_file(sample / "registry.reg", prefix.path() / "registry.reg", fs::copy_options::overwrite_existing);
  const char* lib = "C:\\Program Files\\Fichiers communs\\Brevanix\\bin\\QVText.dll";
  fs::create_directories(prefix.host(lib).parent_path());
  fs::copy_file(sample / fs::relative(prefix.host(lib), prefix.path()), prefix.host(lib));
  qv::gdi::set_test_font(true);
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  {
    ComPtr<IQVtexte> text;
    ASSERT_EQ(CoCreateInstance(CLSID_QVText, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IQVtexte,
                               text.put_void()),
              S_OK);
    Canvas c(100, 30);
    Bstr b("<B>ab</B>");
    LONG w = 0, h = 0;
    EXPECT_EQ(text->GetMetricsLine(c.dc(), b, 0, 0, 100, 30, &w, &h), S_OK);
    EXPECT_GT(w, 0);
    text.reset();

    qv::settings::set_override(QVTEXT_FAIL_SETTING, "1");
    EXPECT_TRUE(FAILED(CoCreateInstance(CLSID_QVText, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                                        IID_IQVtexte, text.put_void())));
    EXPECT_FALSE(text);
    qv::settings::clear_override(QVTEXT_FAIL_SETTING);
  }
  CoUninitialize();
  qv::gdi::set_test_font(false);
  qv::dialogs::clear_answered_message_boxes();
}

}  // namespace
