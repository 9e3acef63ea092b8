// Finding a media file among three candidates, prompting for the disc by
// installation type and language, retrying, and the event-log report.

#include <gtest/gtest.h>

#include "kernel/winbase.h"
#include "registry/winreg.h"
#include "shell/common/QVConstants.h"
#include "skinwindows/CQVMessageBox.h"
#include "skinwindows/QVMediaLocator.h"
#include "skin_fixture.h"

namespace qv::skin::test {
namespace {

// The key the document display passes is the engine key; any key will do.
constexpr const char* kKey = "SOFTWARE\\Brevanix\\Locator";

class MediaLocatorTest : public SkinWindowTest {
 protected:
  // The text of the box being shown.
  static std::string ShownText() {
    // FromHandlePermanent gives no object for a window that MFC does not hold, and the cast gives
    // null for another class; "<no box>" then shows up in the failed comparison.
    auto* box = dynamic_cast<CQVMessageDialog*>(CWnd::FromHandlePermanent(GetActiveWindow()));
    return box ? std::string(static_cast<LPCSTR>(box->GetText())) : "<no box>";
  }
};

TEST_F(MediaLocatorTest, FirstExistingCandidateWins) {
  const char* paths[] = {"C:\\a\\f.cat", "C:\\b\\f.cat", "C:\\c\\f.cat"};
  // Round 0 has all three files, round 1 the last two, round 2 the third alone, so the expected
  // hit is paths[present] each time. The files are deleted at the end of a round to give the next
  // one a clean start.
  for (int present = 0; present < 3; ++present) {
    for (int later = present; later < 3; ++later) WriteFile(paths[later], "x");
    bool asked = false;
    // Should a box appear after all, this step records it and presses Escape, so the test fails
    // instead of waiting.
    Script({[&] {
      asked = true;
      qv::testkit::press_key(VK_ESCAPE);
    }});
    CString found;
    EXPECT_EQ(LocateMediaFile(2, &found, paths[0], paths[1], paths[2], kKey), 1);
    EXPECT_EQ(found, paths[present]);
    EXPECT_FALSE(asked);
    for (int later = present; later < 3; ++later) DeleteFileA(paths[later]);
  }
}

struct PromptCase {
  int disc;
  const char* type;      // TYPE_INSTALL of the key, null: the key is missing
  const char* language;  // LANGUAGE of the key
  const char* media;     // TYPE_INSTALL of the media key, null: no media key
  const char* prompt;
};

TEST_F(MediaLocatorTest, PromptByInstallationTypeAndLanguage) {
  // The letter is compared with its case: "D" asks for the DVD, while "d" and an empty type fall
  // to the default wording with the disc number. The 'M' row stays French under 040a because that
  // text has no Spanish form.
  const PromptCase cases[] = {
      {-1, "D", "040a", nullptr, "Données absentes du disque dur.\nVeuillez réinstaller l'ZOR2002."},
      {3, "D", "040c", nullptr, "Veuillez insérer le DVD"},
      {3, "D", "040a", nullptr, "Inserte el DVD"},
      {3, "M", "040a", nullptr, "Veuillez insérer le CD de l'Encyclopédie Tramonde Dalvigne 2002, Version Médias."},
      {3, "N", "040c", nullptr, "Élément non trouvé. Veuillez contacter votre administrateur."},
      {3, "N", "040a", nullptr, "Elemento no encontrado. Contacte con su administrador."},
      {3, "d", "040c", nullptr, "Veuillez insérer le CD 3"},
      {3, "", "040c", nullptr, "Veuillez insérer le CD 3"},
      {2, "C", "040a", nullptr, "Inserte el CD 2"},
      {2, nullptr, nullptr, "D", "Veuillez insérer le DVD"},
      {2, nullptr, nullptr, nullptr, "Veuillez insérer le CD 2"},
  };
  for (const PromptCase& c : cases) {
    // Both keys go before each case, so no row sees the values of the row before it.
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kKey);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brevanix\\VORNA_MEDIA");
    if (c.type) {
      SetString(kKey, QV_VAL_TYPE_INSTALL, c.type);
      SetString(kKey, QV_VAL_LANGUAGE, c.language);
    }
    if (c.media) SetString(QV_KEY_MEDIA, QV_VAL_TYPE_INSTALL, c.media);
    std::string shown;
    Script({[&] {
      shown = ShownText();
      qv::testkit::press_key(VK_ESCAPE);
    }});
    // A marker value: a cancelled search must leave the caller's string as it was.
    CString found = "avant";
    EXPECT_EQ(LocateMediaFile(c.disc, &found, "C:\\a\\f.cat", "C:\\b\\f.cat", "", kKey), 0);
    // The box adds its one trailing space.
    EXPECT_EQ(shown, std::string(c.prompt) + " ") << c.disc << " " << (c.type ? c.type : "-");
    EXPECT_EQ(found, "avant");
  }
}

// The first Retry finds nothing on the disc, so the loop opens a second box. The second step
// creates the file before pressing Enter, and the lookup after that box finds it.
TEST_F(MediaLocatorTest, RetryAsksAgainUntilTheFileExists) {
  SetString(kKey, QV_VAL_TYPE_INSTALL, "C");
  int boxes = 0;
  HWND first = nullptr, second = nullptr;
  Script({
      [&] {
        ++boxes;
        first = GetActiveWindow();
        qv::testkit::press_key(VK_RETURN);  // Retry, nothing there yet
      },
      [&] {
        ++boxes;
        second = GetActiveWindow();
        WriteFile("C:\\b\\f.cat", "x");
        qv::testkit::press_key(VK_RETURN);
      },
  });
  CString found;
  EXPECT_EQ(LocateMediaFile(1, &found, "C:\\a\\f.cat", "C:\\b\\f.cat", "C:\\c\\f.cat", kKey), 1);
  EXPECT_EQ(found, "C:\\b\\f.cat");
  EXPECT_EQ(boxes, 2);
  EXPECT_NE(first, nullptr);
  EXPECT_NE(second, nullptr);
}

TEST_F(MediaLocatorTest, TheBoxClosesByItselfWhenTheDiscArrives) {
  // No step presses a key, so the answer 1 has to come from the box's own look at the paths once
  // the clock has moved on.
  Script({
      [&] { WriteFile("C:\\c\\f.cat", "x"); },
      [&] { qv::testkit::advance(1000); },
  });
  CString found;
  EXPECT_EQ(LocateMediaFile(-1, &found, "C:\\a\\f.cat", "C:\\b\\f.cat", "C:\\c\\f.cat", kKey), 1);
  EXPECT_EQ(found, "C:\\c\\f.cat");
}

TEST_F(MediaLocatorTest, HardDiscDataCancelledAnswersZero) {
  Script({[&] { qv::testkit::press_key(VK_ESCAPE); }});
  CString found;
  EXPECT_EQ(LocateMediaFile(-1, &found, "C:\\a\\f.cat", "", "", kKey), 0);
}

TEST_F(MediaLocatorTest, InstallationWithoutDiscWritesTheEventLogInsteadOfAsking) {
  // The first letter alone decides, so "Web" takes the 'W' branch.
  SetString(kKey, QV_VAL_TYPE_INSTALL, "Web");
  bool asked = false;
  Script({[&] {
    asked = true;
    qv::testkit::press_key(VK_ESCAPE);
  }});
  SetLastError(ERROR_FILE_NOT_FOUND);
  CString found;
  EXPECT_EQ(LocateMediaFile(4, &found, "C:\\data\\CITATION.Cat", "C:\\rdata\\CITATION.Cat", "", kKey), 0);
  EXPECT_FALSE(asked);
  auto entries = qv::eventlog::read_all();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].source, "VORNA");
  EXPECT_EQ(entries[0].type, EVENTLOG_ERROR_TYPE);
  EXPECT_EQ(entries[0].category, 0);
  EXPECT_EQ(entries[0].event_id, 0u);
  ASSERT_EQ(entries[0].strings.size(), 2u);
  // The prefix alone is compared, since the registry reads and file lookups between SetLastError
  // and the report may change the code.
  EXPECT_EQ(entries[0].strings[0].rfind("VORNA error: ", 0), 0u) << entries[0].strings[0];
  // The event names the first candidate given, not the empty third one.
  EXPECT_EQ(entries[0].strings[1], "Fichier C:\\data\\CITATION.Cat non trouvé");
}

TEST_F(MediaLocatorTest, EventLogLineCarriesTheLastError) {
  // Here nothing runs between setting the error and the report, which reads it first, so the
  // number can be checked exactly.
  SetLastError(1234);
  ReportEventLogError("texte");
  auto entries = qv::eventlog::read_all();
  ASSERT_EQ(entries.size(), 1u);
  ASSERT_EQ(entries[0].strings.size(), 2u);
  EXPECT_EQ(entries[0].strings[0], "VORNA error: 1234");
  EXPECT_EQ(entries[0].strings[1], "texte");
}

TEST_F(MediaLocatorTest, UnattendedMissFailsLikeACancel) {
  // This value makes the box answer 1 without a window. The lookup after it still misses, and the
  // IsUnattended check ends the loop with 0.
  SetDword(QV_KEY_SHARED, QV_VAL_WEB, 1);
  bool asked = false;
  Script({[&] {
    asked = true;
    qv::testkit::press_key(VK_ESCAPE);
  }});
  CString found;
  EXPECT_EQ(LocateMediaFile(1, &found, "C:\\a\\f.cat", "", "", kKey), 0);
  EXPECT_FALSE(asked);
  // With the file there the unattended answer is still a find.
  WriteFile("C:\\a\\f.cat", "x");
  // The lookup before the loop finds the file, so no box is constructed.
  EXPECT_EQ(LocateMediaFile(1, &found, "C:\\a\\f.cat", "", "", kKey), 1);
}

}  // namespace
}  // namespace qv::skin::test
