// Screenshots of the sample base's documents, one of each kind, drawn by the
// article text view with the real fonts, the sample's catalogues and its
// pictures, into <build>/base-shots/*.png for a reader to look at. Disabled
// by default: run with --gtest_also_run_disabled_tests.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/codepage.h"
#include "com/comptr.h"
#include "contentserver/QVContentServerObjects.h"
#include "gdi/font.h"
#include "interfaces/IQVContentServer.h"
#include "interfaces/IQVItemDescription.h"
#include "kernel/test_prefix.h"
#include "mfc/afxwin.h"
#include "shell/common/QVConstants.h"
#include "skin/CQVSkin.h"
#include "testkit/testkit.h"
#include "textengine/CQVTextEngine.h"
#include "textview/CQVTextView.h"

namespace {

namespace fs = std::filesystem;
using qv::com::ComPtr;

// The literal is split after \xE9 because a hex escape takes every hex digit that follows: joined
// to "dia", it would swallow the d as well. 0xE9 is the accented e in code page 1252.
const char kData[] = "C:\\Program Files\\Dalvigne Multim\xE9" "dia\\Vorna2\\DATA";
const char kShared[] = "C:\\Program Files\\Fichiers communs\\Brevanix\\DATA";

fs::path Binary() {
  const char* b = std::getenv("QV_BINARY_DIR");
  return fs::path(b ? b : ".");
}

// Makes a BSTR from code page 1252 text; the caller frees it with SysFreeString. The length is
// passed explicitly, so the view needs no terminating null.
BSTR Bstr(std::string_view cp1252) {
  const std::u16string w = qv::cp1252_to_utf16(cp1252);
  return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(w.data()), static_cast<UINT>(w.size()));
}

// The type id of a word, through the server.
LONG TypeId(IQVContentServer* s, const char* word) {
  BSTR w = Bstr(word);
  // Starts at 0, so a word for which the server sets no id gives 0.
  LONG id = 0;
  s->GetTypeId(w, &id);
  SysFreeString(w);
  return id;
}

// Nothing compares the pictures with a reference: the test only checks that each document can be
// fetched and its screenshot written. Judging the drawing is left to the reader.
TEST(BaseShots, DISABLED_OneDocumentOfEachKind) {
  qv::ScopedTestPrefix prefix;
  const fs::path sample = Binary() / "sample";
  fs::copy_file(sample / "registry.reg", prefix.path() / "registry.reg", fs::copy_options::overwrite_existing);
  for (const char* folder : {kData, kShared}) {
    const fs::path target = prefix.host(folder);
    fs::create_directories(target);
    // The sample tree mirrors the prefix: the target's path relative to the prefix, looked up
    // under the sample folder, gives the source. Both data folders are in place before the base is
    // opened.
    fs::copy(sample / fs::relative(target, prefix.path()), target,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }
  ASSERT_TRUE(RegisterCommonMessages());
  qv::gdi::set_test_font(false);

  ComPtr<IQVContentServer> server;
  ASSERT_EQ(qv::contentserver::CreateContentServer(IID_IQVContentServer, server.put_void()), S_OK);
  BSTR name = Bstr("VORNA_MEDICAL");
  ASSERT_EQ(server->OpenBase(name, 0, 0), S_OK);
  SysFreeString(name);

  // The literal is split for the same reason as in kData: f and a are hex digits too.
  CQVSkin skin(CString(kData) + "\\GUI\\skins\\d\xE9" "faut");
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "shots", WS_POPUP | WS_VISIBLE, 0, 0, 660, 520, nullptr, nullptr));
  CFont font;
  // A negative height asks for characters 14 units high, not for a line cell of 14.
  font.CreateFont(-14, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "News Gothic MT");

  // Each row gives the picture's file name without its extension, the type word and the article
  // number. Types are kept as words and resolved through TypeId in the loop, so the table holds no
  // type ids. Rows may share a type, as the two CHRONO ones do, but file names must differ or a
  // later picture would replace an earlier one.
  struct Shot {
    const char* file;
    const char* type;
    LONG idArticle;
  } shots[] = {
      {"article", "NOM-COMMUN-NOM", 1001},       {"article-sida", "NOM-COMMUN-NOM", 1060},
      {"glossary", "NOM-COMMUN-AUTRE", 20000},   {"medical-sheet", "VADOVUR", 1250},
      {"person", "PERSONNAGE", 2024},            {"work", "OEUVRE", 2052},
      {"place", "VILLE", 2081},                  {"homonyms", "GROUPE-HOMONYMES", 2010},
      {"mini", "MINI", 2120},                    {"motivia", "MOTIVIA", 6002},
      {"chronology", "CHRONO", 3301},            {"chronology-all", "CHRONO", 3382},
      {"quotation", "CITATION", 3401},           {"web-link", "URL", 2904},
      {"figures", "CHIFFRES", 3001},             {"atlas", "ATLAS", 68501},
      {"map", "CARTES", 5002},                   {"picture-bmp", "IMAGE", 4001},
      {"picture-gif", "IMAGE", 4007},            {"picture-jpeg", "IMAGE", 4003},
      {"satellite", "SAT", 4050},                {"panorama", "QTVR", 4060},
      {"sound", "MUSIQUE", 4010},                {"animation", "FLASH", 4040},
      {"news", "ACTU-DIVERS", 7004},             {"no-title", "NOM-COMMUN-AUTRE", 1099},
  };
  const fs::path out = Binary() / "base-shots";
  fs::create_directories(out);
  // A failed ASSERT ends the whole test, so the documents after it are not drawn; a screenshot
  // that fails is only an EXPECT and the loop goes on.
  for (const Shot& s : shots) {
    ComPtr<IUnknown> element;
    ASSERT_EQ(server->GetDataElement2(s.idArticle, TypeId(server.get(), s.type), element.put()), S_OK) << s.file;
    ComPtr<IQVItemDescription> item;
    ASSERT_EQ(element->QueryInterface(IID_IQVItemDescription, item.put_void()), S_OK);
    BSTR markup = nullptr;
    ASSERT_EQ(item->GetMarkup(&markup), S_OK) << s.file;
    {
      // A new view for each document keeps scroll position and layout from carrying over to the
      // next picture. The block ends the view's life before its markup is freed.
      CQVTextView view;
      view.SetFont(&font);
      ASSERT_TRUE(view.CreateEx(0, nullptr, "view", WS_CHILD | WS_VISIBLE, 0, 0, 660, 520, parent.m_hWnd, nullptr));
      view.SetSkin(&skin);
      view.SetText(markup);
      // Invalidate only marks the view for painting, so the messages are run before the picture is
      // taken.
      view.Invalidate();
      qv::testkit::run_until_idle();
      EXPECT_TRUE(qv::testkit::screenshot(view.m_hWnd, out / (std::string(s.file) + ".png"))) << s.file;
      view.DestroyWindow();
      qv::testkit::run_until_idle();
    }
    SysFreeString(markup);
  }
  parent.DestroyWindow();
  qv::testkit::run_until_idle();
  CWnd::DeleteTempMap();
  // The base is closed last, once the views and their parent window are destroyed.
  server->CloseBase();
}

}  // namespace
