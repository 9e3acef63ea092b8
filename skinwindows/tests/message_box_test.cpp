// The message box: buttons and captions by kind and language, Enter and
// Escape, the unattended answer, the candidate-path poll, its skin and its
// size in dialog units.

#include <gtest/gtest.h>

#include <fstream>

#include "base/crt.h"
#include "user/usergdi.h"
#include "mfc/CDialog.h"
#include "registry/winreg.h"
#include "shell/common/QVConstants.h"
#include "skinwindows/CQVMessageBox.h"
#include "skin/CQVSkin.h"
#include "skin_fixture.h"
#include "textengine/CQVTextEngine.h"

namespace qv::skin::test {
namespace {

// The box being shown (the active window) and its object.
HWND ShownBox() { return GetActiveWindow(); }

std::string ItemText(HWND box, int id) {
  HWND item = GetDlgItem(box, id);
  if (!item) return "<none>";
  char buf[64] = {};
  GetWindowTextA(item, buf, sizeof buf);
  return buf;
}

// The rectangle in the box's client coordinates. A null source window means screen coordinates,
// and the count of 2 maps the rectangle as its two corner points.
CRect ItemRect(HWND box, int id) {
  CRect r;
  HWND item = GetDlgItem(box, id);
  if (!item) return r;
  GetWindowRect(item, &r);
  MapWindowPoints(nullptr, box, reinterpret_cast<LPPOINT>(&r), 2);
  return r;
}

class MessageBoxTest : public SkinWindowTest {};

struct KindCase {
  int kind;
  const char* language;  // null: no LANGUAGE value
  const char* first;
  const char* second;
};

TEST_F(MessageBoxTest, ButtonsAndCaptionsByKindAndLanguage) {
  // The last row is a kind outside the four known ones: the box opens without buttons and Escape
  // still closes it.
  const KindCase cases[] = {
      {QV_MSGBOX_OK, "040c", "Ok", "<none>"},
      {QV_MSGBOX_OK, "040a", "Ok", "<none>"},
      {QV_MSGBOX_RETRYCANCEL, "040c", "Recommencer", "Annuler"},
      {QV_MSGBOX_RETRYCANCEL, "040a", "Reintentar", "Cancelar"},
      {QV_MSGBOX_YESNO, "040c", "Oui", "Non"},
      {QV_MSGBOX_YESNO, "040a", "Sí", "No"},
      {QV_MSGBOX_YESNO, "040A", "Oui", "Non"},  // the test is case-sensitive
      {QV_MSGBOX_YESNO, "", "Oui", "Non"},
      {QV_MSGBOX_OKCANCEL, "040c", "Ok", "Annuler"},
      {QV_MSGBOX_OKCANCEL, "040a", "Ok", "Cancelar"},
      {7, "040c", "<none>", "<none>"},
  };
  for (const KindCase& c : cases) {
    // Written before the box is made, since the captions follow the language found in the
    // registry.
    SetString(QV_KEY_PRODUCT, QV_VAL_LANGUAGE, c.language);
    std::string first, second;
    CString result;
    CQVMessageBox box("Question ?", &result, "", "", "", c.kind, 0, nullptr);
    Script({[&] {
      first = ItemText(ShownBox(), IDOK);
      second = ItemText(ShownBox(), IDCANCEL);
      qv::testkit::press_key(VK_ESCAPE);
    }});
    // Escape answers 2 even for the kind with a lone Ok button, where there is no IDCANCEL to
    // press.
    EXPECT_EQ(box.DoModal(), 2) << c.kind << " " << c.language;
    EXPECT_EQ(first, c.first) << c.kind << " " << c.language;
    EXPECT_EQ(second, c.second) << c.kind << " " << c.language;
  }
}

TEST_F(MessageBoxTest, LanguageFallsBackToTheMediaKeyThenFrench) {
  // No product key at all: the media key's language.
  ASSERT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, QV_KEY_OPTIONS), ERROR_SUCCESS);
  ASSERT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, QV_KEY_PRODUCT), ERROR_SUCCESS);
  SetString(QV_KEY_MEDIA, QV_VAL_LANGUAGE, "040a");
  // The first pass reads 040a from the media key and expects Spanish. The end of that pass deletes
  // the key, so the second pass finds neither key and expects French.
  for (const char* expected : {"Cancelar", "Annuler"}) {
    std::string second;
    CString result;
    CQVMessageBox box("?", &result, "", "", "", QV_MSGBOX_OKCANCEL, 0, nullptr);
    Script({[&] {
      second = ItemText(ShownBox(), IDCANCEL);
      qv::testkit::press_key(VK_ESCAPE);
    }});
    box.DoModal();
    EXPECT_EQ(second, expected);
    // Then neither key: French.
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brevanix\\VORNA_MEDIA");
  }
}

TEST_F(MessageBoxTest, EnterAnswersOneAndEscapeTwoForEveryKind) {
  for (int kind : {QV_MSGBOX_OK, QV_MSGBOX_RETRYCANCEL, QV_MSGBOX_YESNO, QV_MSGBOX_OKCANCEL}) {
    for (auto [key, answer] : {std::pair{UINT(VK_RETURN), 1}, std::pair{UINT(VK_ESCAPE), 2}}) {
      CString result;
      CQVMessageBox box("Texte", &result, "", "", "", kind, 0, nullptr);
      // The init-capture makes a copy with a name of its own, because a structured binding cannot
      // be captured by its plain name before C++20.
      Script({[key = key] { qv::testkit::press_key(key); }});
      EXPECT_EQ(box.DoModal(), answer) << kind << " " << key;
    }
  }
}

TEST_F(MessageBoxTest, ClickingTheButtonsAnswers) {
  for (auto [id, answer] : {std::pair{IDOK, 1}, std::pair{IDCANCEL, 2}}) {
    CString result;
    CQVMessageBox box("Continuer ?", &result, "", "", "", QV_MSGBOX_YESNO, 0, nullptr);
    Script({[id = id] {
      CRect r;
      // Window rectangles are in screen coordinates, which is what the click takes, so the centre
      // needs no mapping.
      GetWindowRect(GetDlgItem(ShownBox(), id), &r);
      qv::testkit::click(r.CenterPoint().x, r.CenterPoint().y);
    }});
    EXPECT_EQ(box.DoModal(), answer);
  }
}

// Unattended, a question gets the same answer as Enter. A caller that asks before deleting
// something must therefore expect a yes that nobody gave.
TEST_F(MessageBoxTest, UnattendedAnswersOneWithoutAWindow) {
  SetDword(QV_KEY_SHARED, QV_VAL_WEB, 1);
  for (int kind : {QV_MSGBOX_OK, QV_MSGBOX_YESNO, QV_MSGBOX_RETRYCANCEL}) {
    bool shown = false;
    Script({[&] {
      shown = true;
      qv::testkit::press_key(VK_ESCAPE);
    }});
    CString result;
    CQVMessageBox box("Supprimer ?", &result, "", "", "", kind, 0, nullptr);
    EXPECT_EQ(box.DoModal(), 1);
    EXPECT_FALSE(shown);
    EXPECT_EQ(box.m_hWnd, nullptr);
  }
}

// The box is polled twice: the first tick finds nothing and must leave it open, then the second
// path is created and the next tick closes it. The answer is 1, as for Retry, and result holds the
// path that appeared.
TEST_F(MessageBoxTest, ClosesItselfWhenAWatchedFileAppears) {
  CString result;
  CQVMessageBox box("Insérez le disque", &result, "C:\\disc\\a.cat", "C:\\disc2\\a.cat", "", QV_MSGBOX_RETRYCANCEL,
                    0, nullptr);
  bool stillOpenAfterFirstTick = false;
  Script({
      [&] { qv::testkit::advance(1000); },
      [&] {
        // Looked at before the file is written, so it tells the effect of the first tick by
        // itself.
        stillOpenAfterFirstTick = IsWindowVisible(ShownBox()) != FALSE;
        WriteFile("C:\\disc2\\a.cat", "x");
      },
      [&] { qv::testkit::advance(1000); },
  });
  EXPECT_EQ(box.DoModal(), 1);
  EXPECT_TRUE(stillOpenAfterFirstTick);
  EXPECT_EQ(result, "C:\\disc2\\a.cat");
}

// A caption in the path slots never names a file, even when a file with
// the caption's name exists: it holds a character file names cannot have,
// or the slot stays empty.
TEST_F(MessageBoxTest, CaptionInThePathSlotsNeverNamesAFile) {
  // A caption holding ':' or '?' is passed through whole, as it cannot name a file. "C:Recherche"
  // is emptied although it has a colon, because there the colon follows a drive letter; the row
  // that starts with a slash is emptied too.
  const struct {
    const char* caption;
    const char* slot;
  } cases[] = {
      {"Recherche : trop de r\xE9sultats", "Recherche : trop de r\xE9sultats"},
      {"Combien ?", "Combien ?"},
      {"Recherche", ""},
      {"C:Recherche", ""},
      {"/tmp/x?y", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    const CString slot = CQVMessageBox::CaptionPath(c.caption);
    EXPECT_EQ(slot, c.slot) << c.caption;
    WriteFile("C:\\Recherche", "x");
    struct _stat st {};
    // Zero would mean that the slot names something that exists.
    EXPECT_NE(_stat(slot, &st), 0) << c.caption;
  }
  // The box given such slots stays open across its polls, even beside a
  // host file of the caption's name.
  std::ofstream(m_prefix->path() / "drive_c" / "Recherche : trop de r\xC3\xA9sultats") << "x";
  // The same caption as the host file above: the accented letter is the single byte E9 here and
  // the two UTF-8 bytes C3 A9 in the host's name.
  const CString slot = CQVMessageBox::CaptionPath("Recherche : trop de r\xE9sultats");
  CString result;
  CQVMessageBox box("Trop", &result, slot, slot, slot, QV_MSGBOX_YESNO, 0, nullptr);
  bool open = false;
  Script({
      [&] { qv::testkit::advance(3000); },
      [&] {
        // Three times the interval that closed the box in the test above has passed, so a slot
        // that matched a file would have ended it by now.
        open = IsWindowVisible(ShownBox()) != FALSE;
        PostMessage(ShownBox(), WM_COMMAND, IDCANCEL, 0);
      },
  });
  EXPECT_EQ(box.DoModal(), 2);
  EXPECT_TRUE(open);
  EXPECT_TRUE(result.IsEmpty());
}

TEST_F(MessageBoxTest, OkButtonOfOkCancelHoldsItsCaption) {
  CRect ok, cancel, client;
  CSize text;
  CString result;
  CQVMessageBox box("?", &result, "", "", "", QV_MSGBOX_OKCANCEL, 0, nullptr);
  Script({[&] {
    HWND h = ShownBox();
    ok = ItemRect(h, IDOK);
    cancel = ItemRect(h, IDCANCEL);
    GetClientRect(h, &client);
    HWND item = GetDlgItem(h, IDOK);
    HDC dc = GetDC(item);
    // The caption has to be measured in the button's own font, since a fresh device context holds
    // another one. The old font is selected back before the context is released.
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(item, WM_GETFONT, 0, 0)));
    GetTextExtentPoint32(dc, "Ok", 2, &text);
    SelectObject(dc, old);
    ReleaseDC(item, dc);
    qv::testkit::press_key(VK_ESCAPE);
  }});
  box.DoModal();
  // More than 8 pixels must be left beside the caption, or the frame would crowd it.
  EXPECT_GT(ok.Width(), text.cx + 8);
  EXPECT_EQ(ok.Width(), cancel.Width());
  // This kind sets its buttons 20 pixels in from the sides and 10 up from the bottom, not around
  // the thirds of the width as the retry kind does.
  EXPECT_EQ(ok.left, 20);
  EXPECT_EQ(cancel.right, client.Width() - 20);
  EXPECT_EQ(ok.bottom, client.bottom - 10);
}

TEST_F(MessageBoxTest, ButtonPlacesFollowTheClientWidth) {
  CRect first, second, client;
  CString result;
  CQVMessageBox box("?", &result, "", "", "", QV_MSGBOX_RETRYCANCEL, 0, nullptr);
  Script({[&] {
    first = ItemRect(ShownBox(), IDOK);
    second = ItemRect(ShownBox(), IDCANCEL);
    GetClientRect(ShownBox(), &client);
    qv::testkit::press_key(VK_ESCAPE);
  }});
  box.DoModal();
  // Integer thirds: a client width of 400 gives t = 133, so the first button spans 88 to 178 and
  // the second 222 to 312. The second is centred on w - t and not on 2 * t, which keeps the pair
  // symmetric when the width does not divide by three.
  const int w = client.Width(), t = w / 3;
  EXPECT_EQ(first, CRect(t - 45, client.bottom - 30, t + 45, client.bottom - 10));
  EXPECT_EQ(second, CRect(w - t - 45, client.bottom - 30, w - t + 45, client.bottom - 10));
}

// The bottom the box's engine reaches at width 360 for a text.
int TextBottom(const char* text) {
  CFont font;
  font.CreateFont(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_STROKE_PRECIS, CLIP_STROKE_PRECIS,
                  ANTIALIASED_QUALITY, VARIABLE_PITCH | FF_SWISS, "News Gothic MT");
  // Read back from the created font, so the descriptor below carries the values the font really
  // has.
  LOGFONT lf{};
  font.GetLogFont(&lf);
  CQVTextEngine engine(nullptr, FALSE);
  QV_FONTDESC desc{lf.lfHeight, 0, 0, 0, lf.lfWeight, 0, 0, 0, lf.lfCharSet, lf.lfOutPrecision, lf.lfClipPrecision,
                   lf.lfQuality, lf.lfPitchAndFamily, CString(lf.lfFaceName).AllocSysString()};
  engine.SetFont(desc);
  // AllocSysString hands the string to its caller, who has to free it.
  SysFreeString(desc.bstrFaceName);
  // The box adds the same trailing space, so both lay out the same text.
  engine.SetText(CString(text) + " ");
  engine.SetRect(0, 0, 360, 35);
  HDC dc = GetDC(nullptr);
  // The extent read below is that of the laid-out text, so the layout must run first.
  engine.Layout(dc);
  ReleaseDC(nullptr, dc);
  int l = 0, t = 0, r = 0, b = 0;
  engine.GetTextExtent(&l, &t, &r, &b);
  return b;
}

TEST_F(MessageBoxTest, SizeComesFromDialogUnits) {
  for (const char* text : {"Court", "Une<BR>deux<BR>trois<BR>quatre<BR>cinq<BR>six<BR>sept"}) {
    const int bottom = TextBottom(text);
    // In dialog units, with the height cut to a whole number: a bottom of 100 gives 61.7 + 45, so
    // 106. The one-line and the seven-line text show that the height follows the text while the
    // width stays 266.
    CRect client, expected(0, 0, 266, static_cast<int>(bottom / 1.62 + 45));
    CString result;
    CQVMessageBox box(text, &result, "", "", "", QV_MSGBOX_OK, 0, nullptr);
    Script({[&] {
      GetClientRect(ShownBox(), &client);
      CDialog* dlg = static_cast<CDialog*>(CWnd::FromHandlePermanent(ShownBox()));
      // Dialog units depend on the dialog's font, so the conversion needs the live box and happens
      // inside the step.
      dlg->MapDialogRect(&expected);
      qv::testkit::press_key(VK_RETURN);
    }});
    EXPECT_EQ(box.DoModal(), 1);
    EXPECT_EQ(client.Size(), expected.Size()) << text << " bottom " << bottom;
  }
}

TEST_F(MessageBoxTest, PaintsInTheSkinOfTheInstallationOfTheFirstPath) {
  // "<folder of the file>\gui\skins\ZOR 2002" when that folder is "data",
  // else one level up; without one, the registry's skin.
  WriteSkin("C:\\inst\\data\\gui\\skins\\ZOR 2002", {{44, RGB(10, 20, 30)}, {0, RGB(40, 50, 60)}});
  WriteSkin("C:\\prog\\gui\\skins\\ZOR 2002", {{44, RGB(70, 80, 90)}});
  const std::pair<const char*, COLORREF> cases[] = {
      {"C:\\Inst\\Data\\Quotes.cat", RGB(10, 20, 30)},
      {"C:\\prog\\bin\\Quotes.cat", RGB(70, 80, 90)},
      {"C:\\ailleurs\\Quotes.cat", SkinColor(44)},
      {"", SkinColor(44)},
  };
  // The first path lies in a "data" folder, matched whatever its case, and takes the skin there.
  // The second lies in "bin", so the search goes up to C:\prog. The other two lead to no skin
  // folder and get the registry's colours.
  for (const auto& [path1, background] : cases) {
    COLORREF seen = 0;
    CString result;
    CQVMessageBox box("Texte", &result, path1, "", "", QV_MSGBOX_OK, 0, nullptr);
    Script({[&] {
      seen = qv::testkit::client_pixel(ShownBox(), 8, 6);
      qv::testkit::press_key(VK_RETURN);
    }});
    box.DoModal();
    EXPECT_EQ(seen, background) << path1;
  }
}

TEST_F(MessageBoxTest, GivenSkinIsCopiedAndFramePaintedFromIt) {
  CQVSkin skin;
  skin.SetColor(44, RGB(5, 6, 7));
  CString result;
  COLORREF background = 0, outer = 0, inner = 0;
  auto box = std::make_unique<CQVMessageBox>("Texte", &result, "", "", "", QV_MSGBOX_OK, 0, &skin);
  skin.SetColor(44, RGB(8, 8, 8));  // the box holds its own copy
  Script({[&] {
    CRect w;
    GetWindowRect(ShownBox(), &w);
    background = qv::testkit::client_pixel(ShownBox(), 8, 6);
    outer = qv::testkit::pixel(w.left, w.top + w.Height() / 2);
    inner = qv::testkit::pixel(w.left + 2, w.top + w.Height() / 2);
    qv::testkit::press_key(VK_RETURN);
  }});
  box->DoModal();
  EXPECT_EQ(background, RGB(5, 6, 7));
  // Colour 44 alone was changed in the given skin, so the frame's colours 0 and 4 are still the
  // ones SkinColor gives.
  EXPECT_EQ(outer, SkinColor(0));
  EXPECT_EQ(inner, SkinColor(4));
}

TEST_F(MessageBoxTest, TextCarriesOneTrailingSpace) {
  CString result;
  CQVMessageBox box("Bonjour", &result, "", "", "", QV_MSGBOX_OK, 0, nullptr);
  // No box is shown: the space is there as soon as the object is constructed.
  EXPECT_EQ(box.GetText(), "Bonjour ");
}

}  // namespace
}  // namespace qv::skin::test
