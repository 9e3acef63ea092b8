#include <gtest/gtest.h>

#include "commctrl/commctrl.h"
#include "dialogs/dialogs.h"
#include "gdi/printer.h"
#include "mfc/CPageSetupDialog.h"
#include "testkit/testkit.h"

namespace {

TEST(MfcPageSetup, DoModalGivesPaperAndPrinterDC) {
  qv::testkit::VirtualClock clock;
  auto saved = qv::gdi::printer_settings();
  {
    CPageSetupDialog dlg(PSD_INHUNDREDTHSOFMILLIMETERS);
    qv::testkit::on_modal_idle([] {
      HWND box = GetActiveWindow();
      SendDlgItemMessageA(box, IDC_PSD_PAPER, CB_SETCURSEL, 4, 0);  // A5
      qv::testkit::press_key(VK_RETURN);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    qv::testkit::on_modal_idle(nullptr);
    EXPECT_EQ(dlg.GetPaperSize(), CSize(14800, 21000));
    EXPECT_EQ(dlg.GetDeviceName(), saved.name.c_str());
    HDC dc = dlg.CreatePrinterDC();
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, HORZSIZE), 148);
    DeleteDC(dc);
  }
  qv::gdi::set_printer_settings(saved);
  qv::testkit::run_until_idle();
}

}  // namespace
