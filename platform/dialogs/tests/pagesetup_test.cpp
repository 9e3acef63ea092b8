#include "base/globalmem.h"
#include "dlgtest.h"
#include "gdi/printer.h"

namespace {

class PageSetupTest : public dlgtest::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    saved = qv::gdi::printer_settings();
  }
  void TearDown() override {
    qv::gdi::set_printer_settings(saved);
    DialogTest::TearDown();
  }
  qv::gdi::PrinterSettings saved;
};

TEST_F(PageSetupTest, ChoosesPaperAndOrientation) {
  PAGESETUPDLG psd{};
  psd.lStructSize = sizeof psd;
  psd.hwndOwner = owner;
  psd.Flags = PSD_INHUNDREDTHSOFMILLIMETERS;
  int phase = 0;
  std::string caption;
  qv::testkit::on_modal_idle([&] {
    HWND dlg = GetActiveWindow();
    if (phase++ == 0) {
      char buf[32];
      GetWindowTextA(dlg, buf, sizeof buf);
      caption = buf;
      EXPECT_EQ(SendDlgItemMessageA(dlg, IDC_PSD_PAPER, CB_GETCURSEL, 0, 0), 0);  // A4, the printer's paper
      SendDlgItemMessageA(dlg, IDC_PSD_PAPER, CB_SETCURSEL, 1, 0);               // Letter
      CheckRadioButton(dlg, IDC_PSD_PORTRAIT, IDC_PSD_LANDSCAPE, IDC_PSD_LANDSCAPE);
      qv::testkit::press_key(VK_RETURN);
    }
  });
  ASSERT_TRUE(PageSetupDlgA(&psd));
  EXPECT_EQ(caption, "Page Setup");
  EXPECT_EQ(psd.ptPaperSize.x, 27940);
  EXPECT_EQ(psd.ptPaperSize.y, 21590);
  EXPECT_EQ(psd.rtMargin.left, 2500);
  ASSERT_NE(psd.hDevMode, nullptr);
  auto* dm = static_cast<DEVMODEA*>(GlobalLock(psd.hDevMode));
  EXPECT_EQ(dm->dmPaperSize, DMPAPER_LETTER);
  EXPECT_EQ(dm->dmOrientation, DMORIENT_LANDSCAPE);
  // The printer's DC follows the choice.
  HDC dc = CreateDC(nullptr, reinterpret_cast<LPCSTR>(dm->dmDeviceName), nullptr, dm);
  ASSERT_NE(dc, nullptr);
  EXPECT_GT(GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES));
  DeleteDC(dc);
  GlobalUnlock(psd.hDevMode);
  EXPECT_EQ(qv::gdi::printer_settings().paper_width_mm10, 2794);

  // Cancel leaves everything as it was; the DEVMODE given is read back.
  qv::testkit::on_modal_idle([] { qv::testkit::press_key(VK_ESCAPE); });
  psd.Flags = PSD_INTHOUSANDTHSOFINCHES;
  EXPECT_FALSE(PageSetupDlgA(&psd));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  psd.Flags = PSD_INTHOUSANDTHSOFINCHES | PSD_RETURNDEFAULT;
  ASSERT_TRUE(PageSetupDlgA(&psd));
  EXPECT_EQ(psd.ptPaperSize.x, 11000);  // Letter landscape in thousandths of an inch
  EXPECT_EQ(psd.ptPaperSize.y, 8500);
  GlobalFree(psd.hDevMode);

  psd.lStructSize = 12;
  EXPECT_FALSE(PageSetupDlgA(&psd));
  EXPECT_NE(CommDlgExtendedError(), 0u);
}

}  // namespace
