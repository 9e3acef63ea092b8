// The base builder: served markup, the entity check that stops the build,
// plain text, the catalogue's Latin-1 entities, the media formats, and the
// sample's thumbnails as the viewer reads them.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "QVMarkup.h"
#include "QVMediaFormats.h"
#include "QVSourceBase.h"
#include "archive/CQVArchiveFile.h"
#include "mfc/CArchive.h"
#include "mfc/CString.h"

namespace qv::basebuild {
namespace {

namespace fs = std::filesystem;

// Falls back to the current folder, so without the variable the tests must run from the source
// root.
fs::path Source() {
  const char* s = std::getenv("QV_SOURCE_DIR");
  return fs::path(s ? s : ".");
}

// Loads both catalogues, as &eacute; comes from the first and &SIDA; from the second. EXPECT is
// used because the ASSERT macros cannot leave a function that returns a value.
QVSourceBase Catalogued() {
  QVSourceBase base;
  EXPECT_TRUE(ReadCatalogue(Source() / "data/catalogues/Tag.src", "chars", base));
  EXPECT_TRUE(ReadCatalogue(Source() / "data/catalogues/TagDalvignne.src", "abbrevs", base));
  return base;
}

TEST(Markup, BodiesBecomeServedMarkupWithoutLineBreaks) {
  struct Case {
    std::vector<std::string> lines;
    std::string served;
  } cases[] = {
      {{"Le c\xC5\x93ur", "  bat."}, "Le c\xC5\x93ur bat."},
      {{"ligne<BR>", "suite"}, "ligne<BR>suite"},
      {{"<TABLE><TR><TD>a</TD>", "<TD>b</TD></TR></TABLE>"}, "<TABLE><TR><TD>a</TD><TD>b</TD></TR></TABLE>"},
      {{"du <B>sang</B>", "qui"}, "du <B>sang</B> qui"},
      {{"un", "", "", "deux"}, "un<BR><BR>deux"},
      {{"", "## Anatomie", "texte"},
       "<SOUS-CONTRIBUTION ID=\"s7_1\"><TITRE><FONT COLOR=\"#800000\"><B>Anatomie</B></FONT></TITRE>"
       "</SOUS-CONTRIBUTION><BR>texte"},
      {{"un", "## Deux", "trois<BR>", "## Quatre"},
       "un<BR><BR><SOUS-CONTRIBUTION ID=\"s7_1\"><TITRE><FONT COLOR=\"#800000\"><B>Deux</B></FONT></TITRE>"
       "</SOUS-CONTRIBUTION><BR>trois<BR><BR><SOUS-CONTRIBUTION ID=\"s7_2\"><TITRE><FONT COLOR=\"#800000\">"
       "<B>Quatre</B></FONT></TITRE></SOUS-CONTRIBUTION><BR>"},
      {{}, ""},
  };
  // The cases fix how lines join: with one space in running text, even after </B>, but with
  // nothing after <BR> or between table cells. Blank lines before the first heading vanish, while
  // the two between "un" and "deux" become two <BR>. The id 7 passed here shows up in the heading
  // anchors s7_1 and s7_2.
  for (const Case& c : cases) {
    std::string out, error;
    ASSERT_TRUE(ServeBody(c.lines, 7, out, error)) << error;
    EXPECT_EQ(out, c.served);
  }
  std::string out, error;
  // A tab inside a line and a heading without text are errors, not things to repair.
  EXPECT_FALSE(ServeBody({"a\tb"}, 7, out, error));
  EXPECT_FALSE(ServeBody({"## "}, 7, out, error));
}

TEST(Markup, EveryEntityMustBeDefinedAndEveryTagClosed) {
  const QVSourceBase base = Catalogued();
  struct Case {
    const char* markup;
    bool ok;
  } cases[] = {
      {"c&oelig;ur &eacute;t&eacute; &Agrave; &yuml; &nbsp;&amp;", true},
      {"&SIDA; et &VIH;, &alpha; &#233; &#1;", true},
      {"&eacutee;", false},
      {"&Eacute", false},
      {"R&D", false},
      {"&#0;", false},
      {"&#256;", false},
      {"&inconnu;", false},
      {"<B>gras</B> a < b", true},
      {"<B gras", false},
      {"<B <I>x</I>", false},
      {"ligne\nsuivante", false},
  };
  // Numeric entities pass at 1 and 233 and fail at 0 and 256, the values on either side of one
  // byte's nonzero range. A "<" followed by a space counts as text, but a tag must close before
  // another "<" opens. A raw line break is refused, since served markup has none.
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(CheckMarkup(c.markup, base, error), c.ok) << c.markup << ": " << error;
  }
}

TEST(Markup, PlainTextKeepsWhatAReaderSees) {
  const QVSourceBase base = Catalogued();
  // Character entities join their word, <B> leaves nothing and <BR> leaves a space. The literal is
  // split after \xA9 because a hex escape would take the following "f" as another digit.
  EXPECT_EQ(PlainText("c&oelig;ur <B>caf&eacute;</B><BR>&SIDA;&#233;", base),
            "c\xC5\x93ur caf\xC3\xA9  sida (syndrome d'immunod\xC3\xA9" "ficience acquise) \xC3\xA9");
  // A symbol entity comes out as its name with a space on each side.
  EXPECT_EQ(PlainText("&alpha;-test", base), " alpha -test");
}

// The catalogue defines every Latin-1 entity by its HTML name.
TEST(Markup, TagCatalogueHasEveryLatin1Entity) {
  const QVSourceBase base = Catalogued();
  // The order matters: entry i must be the character of code 0xA0 + i. Agrave at index 32 stands
  // for 0xC0 and yuml at index 95 for 0xFF.
  const char* names[] = {
      "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",   "ordf",
      "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",   "acute",  "micro",
      "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave",
      "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",
      "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",
      "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute",
      "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave",
      "iacute", "icirc",  "iuml",   "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide",
      "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};
  // A name left out would shift the codes of all that follow, so the count is checked first.
  ASSERT_EQ(std::size(names), 96u);
  for (size_t i = 0; i < std::size(names); ++i) {
    auto it = base.entityChars.find(names[i]);
    // Must be an ASSERT, since the iterator is read just below.
    ASSERT_NE(it, base.entityChars.end()) << names[i];
    // The signs drawn in the symbol face keep their entry; the others are
    // the Windows-1252 character of the same code.
    if (it->second != 0) {
      EXPECT_EQ(it->second, 0xA0 + i) << names[i];
    }
  }
}

// A source base with a fault stops the build with a message.
TEST(Sources, FaultsStopTheBuild) {
  // The process id keeps test runs at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("qvbase-test-" + std::to_string(::getpid()));
  fs::create_directories(dir / "docs");
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // builder reads it.
  auto write = [&](const fs::path& p, const std::string& text) { std::ofstream(dir / p, std::ios::binary) << text; };
  write("types.txt", "NOM-COMMUN-NOM|Encyclop\xC3\xA9" "die|0\nIMAGE|Image|1\n");
  write("domains.txt", "D||Domaine|mot\n");
  // The catalogue is found from the temporary folder when QV_SOURCE_DIR is absolute, and its path
  // must hold no blanks. The abbreviation catalogue is left out on purpose for the &SIDA; case.
  const std::string manifest = "name T\ncatalogue " + (Source() / "data/catalogues/Tag.src").string() +
                               " chars\ntypes types.txt\ndomains domains.txt\ndocuments docs/a.qvd\n";
  write("manifest.txt", manifest);
  struct Case {
    const char* docs;
    bool ok;
  } cases[] = {
      {"== 1 NOM-COMMUN-NOM\ntitle: A\ndomains: D\n--\nUn &eacute;t&eacute;.\n", true},
      {"== 1 NOM-COMMUN-NOM\ntitle: A\n--\nUn &eacutx; faux.\n", false},
      {"== 1 NOM-COMMUN-NOM\ntitle: A\ndefinition: &SIDA;\n", false},  // no abbreviation catalogue here
      {"== 1 NOM-COMMUN-NOM\ntitle: A\n== 1 IMAGE\ntitle: B\n", false},
      {"== 1 AUTRE\ntitle: A\n", false},
      {"== 1 NOM-COMMUN-NOM\ntitle: A\nassoc: 2\n", false},
      {"== 1 NOM-COMMUN-NOM\ntitle: A\ndomains: X\n", false},
      {"== 1 NOM-COMMUN-NOM\ntitle: A<B>\n", false},
      {"== 1 NOM-COMMUN-NOM\ntitle: \xE2\x82\xACuro\n", true},      // the euro sign is in Windows-1252
      {"== 1 NOM-COMMUN-NOM\ntitle: \xE2\x88\x9E\n", false},         // infinity is not
      {"== 1 NOM-COMMUN-NOM\ntitle: A\nsorte: x\n", false},
      {"== 1 NOM-COMMUN-NOM\ntitle: A\n== 2 NOM-COMMUN-NOM\nidl: 1\ntitle: B\n", false},
      {"== 1 IMAGE\ntitle: A\nmake: picture heart 10x10\n", false},
      {"== 1 IMAGE\ntitle: A\nmedia: ../x.bmp\n", false},
  };
  for (const Case& c : cases) {
    write("docs/a.qvd", c.docs);
    // A new base for each case, because the readers append: documents of an earlier case would
    // collide with id 1.
    QVSourceBase base;
    // EXPECT lets the loop go on after a mismatch, so the folder is still removed at the end.
    EXPECT_EQ(ReadSourceBase((dir / "manifest.txt").string(), base), c.ok) << c.docs;
  }
  fs::remove_all(dir);
}

TEST(Media, FileFormatsHaveTheirHeaders) {
  QVPicture p;
  p.width = 3;
  p.height = 2;
  // 3 x 2 pixels of 3 bytes each make 18 bytes, without row padding.
  p.bgr.assign(18, 0x80);
  const std::string bmp = BmpFile(p);
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  EXPECT_EQ(bmp.size(), 14u + 40u + 2 * 12u);  // rows of 9 bytes padded to 12
  const std::string wav = WavFile(MakeSound("heartbeat", 1.0, 8000), 8000);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(wav.substr(8, 4), "WAVE");
  // A 44-byte header, then one second of 8000 samples at 2 bytes each.
  EXPECT_EQ(wav.size(), 44u + 16000u);
  const std::string midi = MidiFile({{NoteKey("C4"), 2}, {NoteKey("F#4"), 1}}, 120);
  EXPECT_EQ(midi.substr(0, 4), "MThd");
  // The MThd chunk takes 8 bytes of head and 6 of data, so the first track starts at 14.
  EXPECT_EQ(midi.substr(14, 4), "MTrk");
  EXPECT_EQ(NoteKey("C4"), 60);
  // Nine semitones above C4: 60 + 9. Bb3 is ten above C3: 48 + 10 = 58. H is not a note letter
  // here and gives -1.
  EXPECT_EQ(NoteKey("A4"), 69);
  EXPECT_EQ(NoteKey("Bb3"), 58);
  EXPECT_EQ(NoteKey("H4"), -1);
  const std::string avi = AviFile({p, p}, 12);
  EXPECT_EQ(avi.substr(0, 4), "RIFF");
  EXPECT_EQ(avi.substr(8, 4), "AVI ");
  EXPECT_NE(avi.find("idx1"), std::string::npos);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(VrmlScene("heart", "x").rfind("#VRML V2.0 utf8", 0), 0u);
}

// "vignette.cat" of the sample, read as the viewer reads a thumbnail.
TEST(Media, SampleThumbnailsReadAsTheViewerReadsThem) {
  const char* binary = std::getenv("QV_BINARY_DIR");
  const fs::path cat = fs::path(binary ? binary : ".") / "sample/drive_c/Program Files/Dalvigne Multim\xC3\xA9" "dia" /
                       "Vorna2/DATA/vignette.cat";
  CQVArchiveFile file;
  // The platform's paths are Windows-1252 text.
  std::string path = cat.string();
  const size_t e = path.find("Multim\xC3\xA9");
  // Eight bytes give way to seven, as the accented letter takes two bytes in UTF-8 and one in
  // Windows-1252.
  path.replace(e, 8, "Multim\xE9");
  ASSERT_EQ(file.Open(path.c_str(), QV_ARCHIVE_READ), 1);
  struct Case {
    const char* id;
    const char* text;
  } cases[] = {{"4001", "Sch\xE9ma du c\x9Cur|320|240|media\\images\\coeur_schema.bmp"},
               {"4010", "Bruits du c\x9Cur|160|120|media\\sons\\bruits_coeur.wav"},
               {"4040", "Le cycle cardiaque|160|120|"}};
  // Each expected text is title|width|height|media. Document 4040 has a thumbnail but an empty
  // media path.
  for (const Case& c : cases) {
    ASSERT_GT(file.OpenStream(c.id), 0) << c.id;
    CArchive ar(&file, CArchive::load, 4096);
    DWORD n = 0;
    // The stream holds the JPEG's length, its bytes, width and height as WORDs, then title and
    // media. The reads must keep this order and these widths, or every later field is misread.
    ar >> n;
    std::string jpeg(n, '\0');
    ASSERT_EQ(ar.Read(jpeg.data(), n), n);
    // FF D8 is the marker that opens every JPEG.
    EXPECT_EQ(jpeg.substr(0, 2), "\xFF\xD8");
    WORD w = 0, h = 0;
    CString title, media;
    ar >> w >> h >> title >> media;
    // The archive reads through file, so it is closed before the stream under it.
    ar.Close();
    EXPECT_EQ(std::string(title) + "|" + std::to_string(w) + "|" + std::to_string(h) + "|" + std::string(media),
              c.text);
    file.CloseStream(c.id);
  }
  EXPECT_EQ(file.OpenStream("1001"), -1);  // articles have no thumbnail
  file.CloseArchive();
}

}  // namespace
}  // namespace qv::basebuild
