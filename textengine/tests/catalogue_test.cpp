#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine_fixture.h"
#include "registry/winreg.h"
#include "textengine/QVTagCatalogues.h"

namespace qv::textengine::test {
namespace {

class CatalogueTest : public EngineTest {};

TEST_F(CatalogueTest, FirstEngineLoadsLastFreesNextLoadsAgain) {
  WriteCatalogues(DefaultChars(), DefaultAbbrevs());
  auto& d = Shared();
  {
    CQVTextEngine a(m_mem->dc(), FALSE);
    EXPECT_EQ(d.CharCount(), 5);
    EXPECT_EQ(d.AbbrevCount(), 2);
    EXPECT_EQ(d.subInf.GetSize(), 17);
    EXPECT_STREQ(static_cast<LPCSTR>(d.charNames[0]), "&alpha;");
    EXPECT_STREQ(static_cast<LPCSTR>(d.abbrevTexts[0]), "Organisation mondiale de la santé");
    {
      CQVTextEngine b(m_mem->dc(), FALSE);
      CQVTextEngine cell(b);
      EXPECT_EQ(CQVTextEngine::GetLivingCount(), 3);
    }
    EXPECT_EQ(d.CharCount(), 5);  // still one engine alive
  }
  EXPECT_EQ(CQVTextEngine::GetLivingCount(), 0);
  EXPECT_EQ(d.charNames.GetSize(), 0);
  EXPECT_EQ(d.subInf.GetSize(), 0);
  // A new catalogue is read by the next first engine.
  WriteCatalogues({{"beta", 0x62, "Symbol", 2}}, {});
  CQVTextEngine c(m_mem->dc(), FALSE);
  EXPECT_EQ(d.CharCount(), 1);
  EXPECT_STREQ(static_cast<LPCSTR>(d.charNames[0]), "&beta;");
}

TEST_F(CatalogueTest, SymbolEntityHasItsCodeFaceAndSet) {
  WriteCatalogues(DefaultChars(), DefaultAbbrevs());
  CQVTextEngine e(m_mem->dc(), FALSE);
  const auto* lf = static_cast<const LOGFONT*>(Shared().charFonts[0]);
  EXPECT_EQ(Shared().charCodes[0], 0x61);
  EXPECT_STREQ(lf->lfFaceName, "Symbol");
  EXPECT_EQ(lf->lfCharSet, 2);
}

TEST_F(CatalogueTest, MissingSubStorageKeepsNamesButOnlyTheRecordsBeforeIt) {
  std::vector<CharEntry> five;
  for (int i = 1; i <= 5; ++i) five.push_back({"n" + std::to_string(i), 0x41u + i, "Arial", 0});
  CatalogueFaults faults;
  faults.skipSubStorage = 3;
  WriteCatalogues(five, DefaultAbbrevs(), faults);
  CQVTextEngine e(m_mem->dc(), FALSE);
  EXPECT_EQ(Shared().charNames.GetSize(), 5);
  EXPECT_EQ(Shared().charCodes.GetSize(), 2);
  EXPECT_EQ(Shared().charFonts.GetSize(), 2);
  e.SetText("&n2;&n4;");
  int index;
  WORD kind;
  EXPECT_EQ(e.ParseTagAt(0, &index, &kind), 1);
  EXPECT_EQ(e.ParseTagAt(4, &index, &kind), 0);  // no record: not recognised
}

TEST_F(CatalogueTest, ShortLogFontEndsTheLoading) {
  std::vector<CharEntry> three = {{"a1", 0x41, "Arial", 0}, {"a2", 0x42, "Arial", 0}, {"a3", 0x43, "Arial", 0}};
  CatalogueFaults faults;
  faults.shortLogFont = 2;
  WriteCatalogues(three, DefaultAbbrevs(), faults);
  CQVTextEngine e(m_mem->dc(), FALSE);
  EXPECT_EQ(Shared().charFonts.GetSize(), 1);
  EXPECT_EQ(Shared().CharCount(), 1);
}

TEST_F(CatalogueTest, UnterminatedFaceIsCutInsideItsThirtyTwoBytes) {
  CatalogueFaults faults;
  faults.faceUnterminated = true;
  WriteCatalogues({{"w", 0x41, "Arial", 0}}, DefaultAbbrevs(), faults);
  CQVTextEngine e(m_mem->dc(), FALSE);
  const auto* lf = static_cast<const LOGFONT*>(Shared().charFonts[0]);
  EXPECT_EQ(std::strlen(lf->lfFaceName), 31u);
  e.SetText("x&w;y");
  e.SetRect(0, 0, 300, 100);
  EXPECT_EQ(e.Layout(m_mem->dc()), 0);
}

TEST_F(CatalogueTest, MissingOrDamagedCataloguesLeaveTheEntitiesAsText) {
  m_prefix->write("C:\\data\\Tag.Cat", "not a compound file");
  CQVTextEngine e(m_mem->dc(), FALSE);
  EXPECT_EQ(Shared().CharCount(), 0);
  EXPECT_EQ(Shared().AbbrevCount(), 0);
  EXPECT_EQ(Shared().defaultPicture, nullptr);
  e.SetText("&alpha;");
  int index;
  WORD kind;
  EXPECT_EQ(e.ParseTagAt(0, &index, &kind), 0);
}

TEST_F(CatalogueTest, EntityWithoutCharacterIsDumpedOnce) {
  auto e = MakeEngine("a&schwa;b", 0, 0, 300, 100);
  ASSERT_EQ(e->Layout(m_mem->dc()), 0);
  EXPECT_EQ(Line(*e, 0).right, 16);  // it takes no room
  ASSERT_EQ(e->Layout(m_mem->dc()), 0);
  auto e2 = MakeEngine("&schwa;&schwa;", 0, 0, 300, 100);
  e2->Layout(m_mem->dc());
  EXPECT_EQ(m_prefix->read("C:\\dumpTagIso.txt"), "&schwa;");
}

TEST_F(CatalogueTest, SampleInstallationCatalogues) {
  const char* bin = std::getenv("QV_BINARY_DIR");
  ASSERT_NE(bin, nullptr);
  std::filesystem::path data = std::filesystem::path(bin) / "sample/drive_c/Program Files/Fichiers communs/Brevanix/DATA";
  ASSERT_TRUE(std::filesystem::exists(data / "Tag.Cat"));
  // The fixture's registry names C:\data\ as the shared data folder.
  std::filesystem::copy_file(data / "Tag.Cat", m_prefix->host("C:\\data\\Tag.Cat"),
                             std::filesystem::copy_options::overwrite_existing);
  std::filesystem::copy_file(data / "TagDalvignne.Cat", m_prefix->host("C:\\data\\TagDalvignne.Cat"),
                             std::filesystem::copy_options::overwrite_existing);
  std::filesystem::copy_file(data / "GUI/default.bmp", m_prefix->host("C:\\data\\GUI\\default.bmp"),
                             std::filesystem::copy_options::overwrite_existing);
  CQVTextEngine e(m_mem->dc(), FALSE);
  auto& d = Shared();
  EXPECT_GT(d.CharCount(), 60);
  EXPECT_GT(d.AbbrevCount(), 10);
  ASSERT_NE(d.defaultPicture, nullptr);
  EXPECT_EQ(d.defaultPicture->GetWidth(), 32);
  bool schwa = false;
  for (int i = 0; i < d.CharCount(); ++i)
    if (d.charNames[i] == "&schwa;") schwa = d.charCodes[i] == 0;
  EXPECT_TRUE(schwa);
}

}  // namespace
}  // namespace qv::textengine::test
