// The served automation object: its registration in the process, every
// method of both interfaces as the test frame sees them, the medical rule,
// thumbnails from the sample catalogue and from damaged ones.

#include <filesystem>

#include "archive/writer/ContainerWriter.h"
#include "display/CQVViewerAutomation.h"
#include "display_fixture.h"
#include "mfc/afxdisp.h"
#include "shell/common/QVConstants.h"

namespace qv::display::test {
namespace {

namespace fs = std::filesystem;

// Every test starts with a shown 200 by 100 frame and one automation object bound to it. The frame
// records what reaches it, so most checks compare its fields, filled during the call, with its
// received messages, which need the queue to run.
class AutomationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The frame has to come before the object. Make names the frame as display host, and the
    // object keeps the host it finds when it is created, as the test without a main frame shows.
    ASSERT_TRUE(m_frame.Make(200, 100));
    ASSERT_EQ(CComObject<CQVViewerAutomation>::CreateInstance(&m_object), S_OK);
    // CreateInstance of CComObject hands out the object with a reference count of 0. This
    // reference keeps it alive until the Release in TearDown.
    m_object->AddRef();
    m_callback = m_object;
  }
  void TearDown() override {
    // The fixture's members are destroyed after TearDown, so the object lets go while its frame
    // and the frame's window still exist.
    m_object->Release();
    qv::testkit::run_until_idle();
  }
  // The messages posted meanwhile.
  std::vector<Received> Posted() {
    // Clearing first drops what was sent straight to the window during earlier calls. What was
    // posted since the last run still waits in the queue, so it arrives in the run below and is
    // counted.
    m_frame.received.clear();
    qv::testkit::run_until_idle();
    return m_frame.received;
  }

  TestFrame m_frame;
  CComObject<CQVViewerAutomation>* m_object = nullptr;
  // A second view of m_object without a reference of its own, so it must not be used after the
  // Release in TearDown.
  IQVViewerCallback* m_callback = nullptr;
};

TEST_F(AutomationTest, TheClassObjectIsFoundInTheProcessWithContextSeven) {
  EXPECT_EQ(AfxOleCanExitApp(), FALSE);  // the fixture's object locks the application
  // The class must be registered before CoCreateInstance can find it. The end of this test shows
  // the same call failing once the registration is revoked.
  ASSERT_EQ(RegisterServedObjects(), S_OK);
  ComPtr<IQVViewerAutomation> automation;
  ASSERT_EQ(CoCreateInstance(CLSID_QVViewerAutomation, nullptr, CLSCTX_ALL, IID_IQVViewerAutomation,
                             automation.put_void()),
            S_OK);
  ComPtr<IQVViewerCallback> callback;
  EXPECT_EQ(automation->QueryInterface(IID_IQVViewerCallback, callback.put_void()), S_OK);
  ComPtr<IDispatch> dispatch;
  EXPECT_EQ(automation->QueryInterface(IID_IDispatch, dispatch.put_void()), S_OK);
  // A served object calls the frame of the host too.
  EXPECT_EQ(automation->PopupWithIdl(7, 0), S_OK);
  EXPECT_EQ(Posted().size(), 1u);
  EXPECT_EQ(RevokeServedObjects(), S_OK);
  ComPtr<IQVViewerAutomation> none;
  EXPECT_EQ(CoCreateInstance(CLSID_QVViewerAutomation, nullptr, CLSCTX_ALL, IID_IQVViewerAutomation, none.put_void()),
            REGDB_E_CLASSNOTREG);
}

TEST_F(AutomationTest, PopupsAndDefinitionsFollowTheMedicalRule) {
  // The second argument leaves no trace in the message: 9 is passed here, yet lParam is 0. Outside
  // a medical base the id goes out unchanged.
  EXPECT_EQ(m_object->PopupWithIdl(42, 9), S_OK);
  auto posted = Posted();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].message, WM_POPUPWITHIDL);
  EXPECT_EQ(posted[0].wParam, 42u);
  EXPECT_EQ(posted[0].lParam, 0);
  // With base type "M" the ids gain an offset of 10000000 and a flag of 1 goes along: 42 is posted
  // as 10000042, and 5 reaches GetDef as 10000005. The comparison is case-sensitive, since "m"
  // further down gives NONMEDICAL.
  m_object->SetBaseType(Bstr("M"));
  EXPECT_EQ(m_object->GetBaseType(), "VADOVUR");
  EXPECT_EQ(m_object->PopupWithIdl(42, 0), S_OK);
  posted = Posted();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].wParam, 10000042u);
  EXPECT_EQ(posted[0].lParam, 1);
  EXPECT_EQ(m_object->GetDef(5, 77), S_OK);
  // GetDef calls the frame directly, so its record is complete before any message runs. The frame
  // appends three values for each call: id, target and the medical flag.
  EXPECT_EQ(m_frame.defs, (std::vector<LONG>{10000005, 77, 1}));
  // An id the offset would carry past 32 bits is refused.
  EXPECT_EQ(m_object->PopupWithIdl(0x7FFFFFF0, 0), E_INVALIDARG);
  // 0x7FFFFFF0 is 2147483632. With the offset it would be 2157483632, above the largest LONG,
  // 2147483647. The same id passes at the end of this test, where no offset is added.
  EXPECT_EQ(m_object->GetDef(0x7FFFFFF0, 0), E_INVALIDARG);
  EXPECT_TRUE(Posted().empty());
  m_object->SetBaseType(Bstr("m"));
  EXPECT_EQ(m_object->GetBaseType(), "NONMEDICAL");
  EXPECT_EQ(m_object->PopupWithIdl(0x7FFFFFF0, 0), S_OK);
}

TEST_F(AutomationTest, RequestsLeaveTheirTextsWithTheFrameThenPost) {
  // Each text is checked before the queue runs. It must already lie with the frame when the posted
  // message arrives, because the message itself does not carry it.
  EXPECT_EQ(m_object->SearchFull(Bstr("coeur")), S_OK);
  EXPECT_EQ(m_frame.fullText, "coeur");
  EXPECT_EQ(m_object->DoHypertext(Bstr("valve"), 10, 20), S_OK);
  EXPECT_EQ(m_frame.hypertext, "valve");
  EXPECT_EQ(m_frame.hypertextA, 10);
  EXPECT_EQ(m_object->OpenBranch(static_cast<LONG>(WM_OPENBRANCHE), 3, Bstr("THEGP_CARDIO")), S_OK);
  // OpenBranch takes the message to post as its first argument. This call returns S_OK but has no
  // effect: the frame keeps the branch of the call before, and four requests lead to three
  // messages.
  EXPECT_EQ(m_object->OpenBranch(static_cast<LONG>(WM_OPENTABLEAU), 3, Bstr("autre")), S_OK);
  EXPECT_EQ(m_frame.branch, "THEGP_CARDIO");
  const auto posted = Posted();
  ASSERT_EQ(posted.size(), 3u);
  EXPECT_EQ(posted[0].message, WM_SEARCHFULL_FROMHAB);
  EXPECT_EQ(posted[1].message, WM_DOHYPERTEXT);
  EXPECT_EQ(posted[2].message, WM_OPENBRANCHE);
  EXPECT_EQ(posted[2].wParam, 3u);
  // The reserved methods do nothing.
  EXPECT_EQ(m_object->Reserved1(1, 2), S_OK);
  EXPECT_EQ(m_object->Reserved8(1, 2, 3), S_OK);
  EXPECT_TRUE(Posted().empty());
}

TEST_F(AutomationTest, OpenByTypePostsTheDocumentIdOfTheReference) {
  EXPECT_EQ(m_object->OpenByType(Bstr("tableaux\\vaccins.htm"), 12, Bstr("TABLEAU")), S_OK);
  EXPECT_EQ(m_frame.pendingType, "TABLEAU");
  EXPECT_EQ(m_frame.pendingReference, "tableaux\\vaccins.htm");
  // CONVERTER posts its own message. After the CITATION call that follows, the pending reference
  // is empty, because there the reference is a document number and travels as wParam.
  EXPECT_EQ(m_object->OpenByType(Bstr("euros"), 0, Bstr("CONVERTER")), S_OK);
  EXPECT_EQ(m_object->OpenByType(Bstr("3401"), 0, Bstr("CITATION")), S_OK);
  EXPECT_EQ(m_frame.pendingReference, "");
  // Only the number before the bar counts, so "68501|x" posts 68501.
  EXPECT_EQ(m_object->OpenByType(Bstr("68501|x"), 1, Bstr("ATLAS")), S_OK);
  // A reference that names no document posts nothing.
  EXPECT_EQ(m_object->OpenByType(Bstr("abc"), 1, Bstr("ATLAS")), E_INVALIDARG);
  EXPECT_EQ(m_object->OpenByType(nullptr, 1, Bstr("ATLAS")), E_INVALIDARG);
  const auto posted = Posted();
  // Six calls, four messages: the two refused references leave nothing in the queue.
  ASSERT_EQ(posted.size(), 4u);
  EXPECT_EQ(posted[0].message, WM_OPENTABLEAU);
  EXPECT_EQ(posted[0].wParam, 12u);
  EXPECT_EQ(posted[1].message, WM_OPENCONVERTER);
  EXPECT_EQ(posted[2].message, static_cast<UINT>(WM_USER + 470));
  EXPECT_EQ(posted[2].wParam, 3401u);
  EXPECT_EQ(posted[3].message, static_cast<UINT>(WM_USER + 471));
  EXPECT_EQ(posted[3].wParam, 68501u);
}

TEST_F(AutomationTest, ServerParametersReachTheContentServer) {
  LONG a = 0, b = 0;
  // The content server is shared by the whole test run and may still hold values from elsewhere. A
  // zero for B gets through, so b is known afterwards. A zero for A does not, so a is checked only
  // once 17 has been set.
  EXPECT_EQ(m_object->SetServerParamA(0), S_OK);
  EXPECT_EQ(m_object->SetServerParamB(0), S_OK);
  ASSERT_EQ(DisplayEnvironment::Get().Server()->GetParams(&a, &b), S_OK);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(m_object->SetServerParamA(17), S_OK);
  EXPECT_EQ(m_object->SetServerParamB(23), S_OK);
  ASSERT_EQ(DisplayEnvironment::Get().Server()->GetParams(&a, &b), S_OK);
  EXPECT_EQ(a, 17);
  EXPECT_EQ(b, 23);
  // A value of 0 does not reach the server for A; it does for B.
  EXPECT_EQ(m_object->SetServerParamA(0), S_OK);
  EXPECT_EQ(m_object->SetServerParamB(0), S_OK);
  ASSERT_EQ(DisplayEnvironment::Get().Server()->GetParams(&a, &b), S_OK);
  EXPECT_EQ(a, 17);
  EXPECT_EQ(b, 0);
}

TEST_F(AutomationTest, CallbacksReachTheFrame) {
  EXPECT_EQ(m_callback->ExecuteCommand(Bstr("InitSound")), S_OK);
  // Both spellings return S_OK, but the frame counts a single sound start, so the command name has
  // to match in case and an unknown command is not an error.
  EXPECT_EQ(m_callback->ExecuteCommand(Bstr("initsound")), S_OK);
  EXPECT_EQ(m_frame.initSounds, 1);
  EXPECT_EQ(m_callback->SetStatusText(0, Bstr("Chargement")), S_OK);
  EXPECT_EQ(m_frame.statusText, "Chargement");
  EXPECT_EQ(m_callback->NotifyText(Bstr("<B>Titre</B>")), S_OK);
  EXPECT_EQ(m_frame.documentTitle, "<B>Titre</B>");
  EXPECT_EQ(m_callback->SetAssociatedDocuments(1001, nullptr), S_OK);
  EXPECT_EQ(m_frame.associatedId, 1001);
  // The frame's WindowProc returns this value as the result of WM_POPUPCONTEXTMENU. The 33 can
  // come back in command only because the request is handled during the call, not posted.
  m_frame.m_nContextCommand = 33;
  LONG command = 0;
  EXPECT_EQ(m_callback->PopupContextMenu(5, 6, Bstr("ref"), 2, &command), S_OK);
  EXPECT_EQ(command, 33);
  EXPECT_EQ(m_frame.hypertext, "ref");
  EXPECT_EQ(m_callback->PopupContextMenu(5, 6, Bstr("ref"), 2, nullptr), E_POINTER);
  const auto posted = Posted();
  // The context menu request was recorded too, but during its call, and Posted clears the record
  // before it runs the queue. Only the message for the associated document is left.
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].message, WM_SETASSOCIATEDDOCUMENT);
}

TEST_F(AutomationTest, LegendsGoToTheLightViewerOrThePanel) {
  // "popup" without a light viewer: the panel.
  EXPECT_EQ(m_callback->SetLoadLegend(Bstr("popup|Titre"), Bstr("texte")), S_FALSE);
  // Without a light viewer the frame's SetLightViewerLegend returns null and stores nothing. The
  // target seen here therefore came through SetPanelDocumentText.
  EXPECT_EQ(m_frame.legendTarget, "popup|Titre");
  auto posted = Posted();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].message, WM_SETLOADLEGEND);
  // With one, the light viewer gets the message.
  CWnd light;
  ASSERT_TRUE(light.CreateEx(0, nullptr, "HabLight", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  m_frame.m_pLightViewer = &light;
  qv::testkit::MessageSpy spy;
  // The light viewer is a plain window without a recording WindowProc, so a spy must be watching
  // it before the legend is sent.
  spy.watch(light.m_hWnd);
  EXPECT_EQ(m_callback->SetLoadLegend(Bstr("popup|Titre"), Bstr("texte")), S_FALSE);
  // This check also runs the queue, which delivers a message posted to the light viewer. The count
  // of the spy's messages has to come after it.
  EXPECT_TRUE(Posted().empty());
  int legends = 0;
  for (const auto& m : spy.messages()) legends += m.message == WM_SETLOADLEGEND;
  EXPECT_EQ(legends, 1);
  // Any other target goes to the panel.
  EXPECT_EQ(m_callback->SetLoadLegend(Bstr("<PLAN>"), Bstr("<DEFINITION>")), S_FALSE);
  EXPECT_EQ(Posted().size(), 1u);
  // The frame holds a bare pointer to a local window object, so it is cleared before that window
  // goes.
  m_frame.m_pLightViewer = nullptr;
  light.DestroyWindow();
}

TEST_F(AutomationTest, ThumbnailsComeFromTheCatalogueAndAreCachedOnce) {
  const auto& prefix = DisplayEnvironment::Get().Prefix();
  const fs::path cached = prefix.host(std::string(kDataPath) + "Cache\\~vignette4001.jpg");
  std::error_code ec;
  // The cache folder outlives a single test, and a picture left there would hide a failure to
  // write one. The error code form accepts that the file may not exist.
  fs::remove(cached, ec);
  Bstr text;
  ASSERT_EQ(m_object->GetThumbnail(4001, text.put()), S_OK);
  // The text holds title, width, height and picture path, separated by bars. The escapes are
  // Windows-1252 bytes for the accented letter and the ligature.
  EXPECT_EQ(text.Text(), "Sch\xE9ma du c\x9Cur|320|240|media\\images\\coeur_schema.bmp");
  ASSERT_TRUE(fs::exists(cached));
  const std::string jpeg = prefix.read(std::string(kDataPath) + "Cache\\~vignette4001.jpg");
  ASSERT_GT(jpeg.size(), 4u);
  // FF D8 opens every JPEG file, so the cached file really is a JPEG although the path in the text
  // names a bitmap.
  EXPECT_EQ(jpeg.substr(0, 2), "\xFF\xD8");
  // A second call leaves the cached file as it is.
  prefix.write(std::string(kDataPath) + "Cache\\~vignette4001.jpg", "kept");
  ASSERT_EQ(m_object->GetThumbnail(4001, text.put()), S_OK);
  EXPECT_EQ(prefix.read(std::string(kDataPath) + "Cache\\~vignette4001.jpg"), "kept");
  // An id the catalogue lacks is no error but S_FALSE, and the text of the call before is emptied.
  EXPECT_EQ(m_object->GetThumbnail(123456, text.put()), S_FALSE);
  EXPECT_EQ(text.Text(), "");
  EXPECT_EQ(m_object->GetThumbnail(4001, nullptr), E_POINTER);
}

TEST_F(AutomationTest, ADamagedCatalogueGivesNoThumbnail) {
  const auto& prefix = DisplayEnvironment::Get().Prefix();
  const std::string catalogue = std::string(kDataPath) + "vignette.cat";
  // The sample installation is shared by the test run, so the catalogue is kept here and written
  // back at the end.
  const std::string original = prefix.read(catalogue);
  // Entries of a catalogue built here: each damaged differently.
  auto entry = [](uint32_t declared, const std::string& picture, const std::string& tail) {
    std::string e(reinterpret_cast<const char*>(&declared), 4);
    return e + picture + tail;
  };
  // Two 16-bit values, low byte first, then two strings with a length byte each: 4, 5, "t" and
  // "p". The explicit length of 4 keeps the zero bytes, at which a plain literal would stop.
  const std::string strings = std::string("\x04\x00\x05\x00", 4) + "\x01" "t" "\x01" "p";
  const struct {
    const char* name;
    std::string bytes;
  } entries[] = {
      {"1", entry(1000, "abc", strings)},            // picture size past the entry
      {"2", entry(0xFFFFFFF0u, "abc", strings)},     // a size that wraps
      {"3", entry(3, "abc", std::string("\x04\x00", 2))},  // cut in the values
      {"4", entry(3, "abc", std::string("\x04\x00\x05\x00\x09t", 6))},  // a string longer than the entry
      {"5", std::string("\x01", 1)},                 // no size
      {"6", entry(2, "ok", strings)},                // sound
  };
  std::vector<qv::archive::ContainerStream> streams;
  for (const auto& e : entries) streams.push_back({e.name, e.bytes});
  std::string built, error;
  ASSERT_TRUE(qv::archive::BuildContainer(streams, {}, built, &error)) << error;
  prefix.write(catalogue, built);
  Bstr text;
  for (const auto& e : entries) {
    const LONG id = std::atol(e.name);
    const HRESULT hr = m_object->GetThumbnail(id, text.put());
    // The entry names are the ids. Entry 6 succeeds although "ok" is no picture: sizes and strings
    // that fit are enough for the text.
    EXPECT_EQ(hr, id == 6 ? S_OK : S_FALSE) << e.name;
  }
  // Entry 6 comes last, so text still holds its result: first string, both values, second string.
  EXPECT_EQ(text.Text(), "t|4|5|p");
  // A catalogue that is none.
  prefix.write(catalogue, "not a catalogue");
  EXPECT_EQ(m_object->GetThumbnail(6, text.put()), S_FALSE);
  prefix.write(catalogue, original);
}

// The main frame makes the object while it loads, before its window exists:
// requests reach the window once it is there, and nothing once the frame
// has left the host.
TEST_F(AutomationTest, AFrameWhoseWindowComesAfterTheObjectGetsTheRequests) {
  TestFrame late;
  // Make would name the host only once the window exists, so it is done by hand here. The object
  // then binds to a frame without a window.
  SetDisplayHost(&late);
  CComObject<CQVViewerAutomation>* early = nullptr;
  ASSERT_EQ(CComObject<CQVViewerAutomation>::CreateInstance(&early), S_OK);
  early->AddRef();
  EXPECT_EQ(early->GetFrameWindow(), nullptr);
  // The request succeeds but is dropped, not kept for later: after Make the queue brings nothing.
  EXPECT_EQ(early->PopupWithIdl(3, 0), S_OK);
  ASSERT_TRUE(late.Make(200, 100));
  // The object asks its frame for the window at each call instead of storing the handle at
  // creation.
  EXPECT_EQ(early->GetFrameWindow(), late.GetSafeHwnd());
  late.received.clear();
  qv::testkit::run_until_idle();
  EXPECT_TRUE(late.received.empty()) << "nothing was posted before the window";
  EXPECT_EQ(early->PopupWithIdl(3, 0), S_OK);
  EXPECT_EQ(early->DoHypertext(Bstr("valve"), 1, 2), S_OK);
  qv::testkit::run_until_idle();
  ASSERT_EQ(late.received.size(), 2u);
  EXPECT_EQ(late.received[0].message, WM_POPUPWITHIDL);
  EXPECT_EQ(late.received[1].message, WM_DOHYPERTEXT);
  // The window of late still exists, yet the object no longer gives it out. It serves its frame
  // only while that frame is the display host.
  SetDisplayHost(&m_frame);
  EXPECT_EQ(early->GetFrameWindow(), nullptr);
  late.received.clear();
  EXPECT_EQ(early->PopupWithIdl(3, 0), S_OK);
  qv::testkit::run_until_idle();
  EXPECT_TRUE(late.received.empty());
  early->Release();
}

TEST_F(AutomationTest, WithoutAMainFrameEveryMethodOnlyReturns) {
  SetDisplayHost(nullptr);
  CComObject<CQVViewerAutomation>* orphan = nullptr;
  ASSERT_EQ(CComObject<CQVViewerAutomation>::CreateInstance(&orphan), S_OK);
  orphan->AddRef();
  // The host is back before the calls, so they show that an object made without a host does not
  // adopt a later one.
  SetDisplayHost(&m_frame);
  EXPECT_EQ(orphan->GetFrameWindow(), nullptr);
  EXPECT_EQ(orphan->PopupWithIdl(1, 0), S_OK);
  EXPECT_EQ(orphan->SearchFull(Bstr("x")), S_OK);
  EXPECT_EQ(orphan->OpenByType(Bstr("1"), 0, Bstr("ATLAS")), S_OK);
  Bstr text;
  // 4001 is in the sample catalogue, so S_FALSE comes from the absence of a frame, not of the
  // entry.
  EXPECT_EQ(orphan->GetThumbnail(4001, text.put()), S_FALSE);
  EXPECT_TRUE(Posted().empty());
  EXPECT_EQ(m_frame.fullText, "");
  orphan->Release();
}

}  // namespace
}  // namespace qv::display::test
