// The Flash container over the sample installation's Flash control: the
// movie started, the frames and their scale modes, and the FSCommand table
// (main-window commands, help, the tutorial), with its refusals.

#include "display/CQVFlashContainer.h"
#include "display/CQVShockwaveFlash.h"
#include "flash_fixture.h"
#include "kernel/processapi.h"
#include "shell/common/QVConstants.h"

namespace qv::display::test {
namespace {

const char kGuiPath[] = "C:\\Program Files\\Dalvigne Multimédia\\Vorna2\\DATA\\GUI\\";

LONG Dispatch(CQVShockwaveFlash* control, DISPID id, bool property) {
  LONG value = -1;
  if (property)
    control->GetProperty(id, VT_I4, &value);
  else
    control->InvokeHelper(id, DISPATCH_METHOD, VT_I4, &value, nullptr);
  return value;
}
constexpr DISPID kCurrentFrame = 128;

class FlashContainerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterFlashPlayer();
    ASSERT_TRUE(m_frame.Make(820, 560));
  }
  // A container of a movie as the view makes it; null when its window fails.
  std::unique_ptr<CQVFlashContainer> Make(const char* movie) {
    auto container = std::make_unique<CQVFlashContainer>(CString(kGuiPath) + movie, kBinPath);
    if (!container->CreateEx(0, AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS), "FlashContainer",
                             WS_CHILD | WS_VISIBLE, 0, 0, 820, 560, m_frame.m_hWnd, nullptr))
      return nullptr;
    return container;
  }
  ModeFrame m_frame;
};

TEST_F(FlashContainerTest, TheHomeMovieStartsAndItsFramesSetTheScaleMode) {
  auto container = Make("ge\\accueil.swf");
  ASSERT_TRUE(container);
  ASSERT_TRUE(container->CreateMovie(nullptr, 820, 560, 12));
  CQVShockwaveFlash* control = container->GetControl();
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(::GetDlgCtrlID(control->m_hWnd), static_cast<int>(CQVFlashContainer::kControlId));
  EXPECT_TRUE(control->IsWindowVisible());
  EXPECT_EQ(Dispatch(control, kCurrentFrame, false), 12);
  container->GotoFrame(234);
  EXPECT_EQ(Dispatch(control, CQVShockwaveFlash::kScaleMode, true), 2);
  EXPECT_EQ(Dispatch(control, kCurrentFrame, false), 234);
  container->GotoFrame(156);
  EXPECT_EQ(Dispatch(control, CQVShockwaveFlash::kScaleMode, true), 0);
  // The control follows the container's size.
  container->MoveWindow(0, 0, 400, 300);
  CRect r;
  control->GetClientRect(&r);
  EXPECT_EQ(r.Width(), 400);
  EXPECT_EQ(r.Height(), 300);
  // Destroying the container takes the control first.
  const HWND controlWnd = control->m_hWnd;
  container->DestroyWindow();
  EXPECT_FALSE(::IsWindow(controlWnd));
  EXPECT_EQ(container->GetControl(), nullptr);
}

TEST_F(FlashContainerTest, AMissingMovieGivesFalseAndNoControl) {
  auto container = Make("ge\\absent.swf");
  ASSERT_TRUE(container);
  EXPECT_FALSE(container->CreateMovie(nullptr, 820, 560, 0));
  EXPECT_EQ(container->GetControl(), nullptr);
  EXPECT_TRUE(Children(container->m_hWnd).empty());
  // Without a control the frame and play calls do nothing.
  container->GotoFrame(156);
  container->Play();
  EXPECT_FALSE(container->SetVariable("cit", "x"));
}

TEST_F(FlashContainerTest, FSCommandsBecomeMainWindowRequests) {
  auto container = Make("ge\\accueil.swf");
  ASSERT_TRUE(container);
  const LPARAM self = reinterpret_cast<LPARAM>(container->m_hWnd);
  struct Case {
    const char* command;
    const char* arg;
    UINT message;  // 0: nothing posted
    WPARAM wParam;
    LPARAM lParam;
  } cases[] = {
      {"clic", "1019", WM_COMMAND, 1019, self},
      {"CLIC", "12", WM_COMMAND, 12, self},
      {"clic", "atlas", WM_COMMAND, 0, self},
      {"all", "", WM_COMMAND, WM_USER_ALL, self},
      {"Pays", "", WM_COMMAND, WM_USER_PAYS, self},
      {"world", "x", WM_COMMAND, WM_USER_WORLD, self},
      {"menu", "7", WM_POPUPCONTEXTMENU, 0, 7},
      {"quit", "1", 0, 0, 0},
      {"", "", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.arg);
    m_frame.commands.clear();
    m_frame.received.clear();
    container->OnFSCommand(c.command, c.arg);
    qv::testkit::run_until_idle();
    std::vector<Received> got = m_frame.commands;
    for (const Received& r : m_frame.received) got.push_back(r);
    if (!c.message) {
      EXPECT_TRUE(got.empty());
      continue;
    }
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, c.message);
    EXPECT_EQ(got[0].wParam, c.wParam);
    EXPECT_EQ(got[0].lParam, c.lParam);
  }
}

TEST_F(FlashContainerTest, HelpAndTutorialStartTheirViewersAndRefusePaths) {
  auto container = Make("ge\\accueil.swf");
  ASSERT_TRUE(container);
  qv::process::Recorder recorder;
  // Help: the page of the context in the system's viewer; an unknown id
  // starts nothing.
  container->OnFSCommand("aide", "1300");
  ASSERT_EQ(recorder.requests().size(), 1u);
  EXPECT_EQ(recorder.requests()[0].windows_program, "xdg-open");
  ASSERT_EQ(recorder.requests()[0].args.size(), 1u);
  EXPECT_NE(recorder.requests()[0].args[0].find("accueil.htm"), std::string::npos);
  container->OnFSCommand("AIDE", "4242");
  EXPECT_EQ(recorder.requests().size(), 1u);
  // The tutorial program with its course file, in the program folder.
  DisplayEnvironment::Get().Prefix().write(std::string(kBinPath) + "demo32", "#!/bin/sh\n");
  container->OnFSCommand("tutorial", "hlpart");
  ASSERT_EQ(recorder.requests().size(), 2u);
  const auto run = recorder.requests()[1];
  EXPECT_EQ(run.windows_program, std::string(kBinPath) + "demo32.exe");
  EXPECT_EQ(run.args, std::vector<std::string>{std::string(kBinPath) + "hlpart.dbd"});
  EXPECT_EQ(run.directory, DisplayEnvironment::Get().Prefix().host(std::string(kBinPath).substr(0, std::string(kBinPath).size() - 1)));
  // Arguments that would name another file or add parameters.
  for (const char* arg : {"..\\..\\x", "a/b", "C:\\x", "a\" /evil \"b", "", "it's"})
    container->OnFSCommand("tutorial", arg);
  EXPECT_EQ(recorder.requests().size(), 2u);
}

}  // namespace
}  // namespace qv::display::test
