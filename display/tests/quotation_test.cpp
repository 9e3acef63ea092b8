// The quotation of the day: the index formula's edge cases, the quotation's
// text, the record table's stored form and its refusals, the compressed
// stream reader, and mode 5 over the sample catalogue and damaged or
// read-only ones.

#include <filesystem>
#include <thread>

#include "base/qvrand.h"
#include "com/comptr.h"
#include "com/storage.h"
#include "display/CQVFlashContainer.h"
#include "display/CQVHabView.h"
#include "display/CQVRecordTable.h"
#include "display/CQVShockwaveFlash.h"
#include "display/CQVZipStreamReader.h"
#include "QVQuotationCatalogue.h"
#include "flash_fixture.h"
#include "kernel/settings.h"
#include "mfc/CMemFile.h"
#include "mfc/afxdisp.h"
#include "qvzipunzip/IQVZipUnzip.h"

namespace qv::display::test {
namespace {

namespace fs = std::filesystem;

const char kCatalogue[] = "C:\\Program Files\\Dalvigne Multimédia\\Vorna2\\DATA\\CITATION.Cat";

TEST(Quotation, TheIndexStaysInsideTheTable) {
  // The expected indexes fit (count - 1) * random / QV_RAND_MAX cut to a whole number: with 2
  // records only the top random value reaches 1, and one below it still gives 0. A count of 0 or
  // less gives -1. Random values outside the generator's range are held to the ends: 40000 gives
  // the last of 7 records, -5 the first.
  struct Case {
    int count, random, index;
  } cases[] = {
      {1, 0, 0},          {1, QV_RAND_MAX, 0},         {2, QV_RAND_MAX - 1, 0}, {2, QV_RAND_MAX, 1},
      {5, 0, 0},          {5, QV_RAND_MAX, 4},         {0, 100, -1},            {-3, 100, -1},
      {100000, QV_RAND_MAX, 99999},  // (n - 1) * 32767 passes 32 bits
      {2000000000, QV_RAND_MAX, 1999999999}, {7, 40000, 6}, {7, -5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + " " + std::to_string(c.random));
    EXPECT_EQ(CQVHabView::PickQuotation(c.count, c.random), c.index);
  }
  // The generator's own range.
  QVSrand(7);
  // The fixed seed makes the run repeatable, and ASSERT leaves the test at the first bad index
  // instead of reporting up to 10000 of them.
  for (int i = 0; i < 10000; ++i) {
    const int index = CQVHabView::PickQuotation(3, QVRand());
    ASSERT_GE(index, 0);
    ASSERT_LE(index, 2);
  }
}

TEST(Quotation, TheVariableHoldsTheTextThenTheAuthor) {
  EXPECT_EQ(CQVHabView::QuotationText("<AUTEUR>Hippocrate</AUTEUR><TEXTE>Primum <I>non</I> nocere</TEXTE>"),
            "<B>Primum non nocere</B><BR>Hippocrate");
  // A missing author still leaves the BR, so the variable keeps one shape whatever the record
  // holds.
  EXPECT_EQ(CQVHabView::QuotationText("<TEXTE>Sans auteur</TEXTE>"), "<B>Sans auteur</B><BR>");
  EXPECT_EQ(CQVHabView::QuotationText(""), "<B></B><BR>");
}

// A table loaded from bytes (the quotation table's one string field).
bool Load(const std::string& bytes, CQVRecordTable& table) {
  table.AddField(4, 4, CQVFieldDesc::kString);
  // The file borrows the string's buffer, so bytes must outlive it. The const_cast only satisfies
  // the parameter type, as the archive is opened for loading.
  CMemFile file(reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data())), static_cast<UINT>(bytes.size()));
  try {
    // The archive lives inside the try block so that it is gone, on success or on a throw, before
    // the file is detached from its buffer.
    CArchive ar(&file, CArchive::load);
    table.Serialize(ar);
  } catch (CException* e) {
    // MFC exceptions are caught by pointer and freed with Delete. The failure itself is reported
    // through IsLoaded below, so a throw and a quiet refusal look the same to the tests.
    e->Delete();
  }
  file.Detach();
  return table.IsLoaded();
}

std::string U32(uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

TEST(RecordTable, ReadsWhatItStoresAndRefusesDamage) {
  const std::string bytes = QuotationTableBytes({"un", "", "trois"});
  // The form is the count, the packed size, then the NUL-ended strings: 3 + 1 + 6 = 10 bytes. The
  // explicit length keeps the NULs inside the literal, which would otherwise cut it after "un".
  EXPECT_EQ(bytes, U32(3) + U32(10) + std::string("un\0\0trois\0", 10));
  for (BOOL copy : {FALSE, TRUE}) {
    CQVRecordTable table(copy);
    ASSERT_TRUE(Load(bytes, table));
    ASSERT_EQ(table.GetCount(), 3);
    EXPECT_STREQ(table.GetString(0, 0), "un");
    EXPECT_STREQ(table.GetString(1, 0), "");
    EXPECT_STREQ(table.GetString(2, 0), "trois");
    EXPECT_EQ(table.GetAt(3), nullptr);
    EXPECT_EQ(table.GetAt(-1), nullptr);
    // The string pointer lies inside its own record.
    EXPECT_GE(table.GetRecordSize(), 4 + static_cast<int>(sizeof(LPCSTR)));
  }
  const std::string damaged[] = {
      "",                                            // nothing
      U32(1),                                        // no packed size
      U32(2) + U32(3) + std::string("ab\0", 3),      // a record short
      U32(1) + U32(3) + std::string("abc", 3),       // no NUL
      U32(1) + U32(10) + std::string("ab\0", 3),     // packed data short
      U32(0xFFFFFFFF) + U32(4) + std::string("a\0b\0", 4),  // a count the data cannot hold
      U32(1) + U32(0xFFFFFFF0) + "x",                // a packed size past the cap
  };
  // A refused table must also be left empty, with a null record 0, so that code which goes on to
  // use it finds nothing half loaded.
  for (const std::string& d : damaged) {
    CQVRecordTable table;
    EXPECT_FALSE(Load(d, table)) << d.size();
    EXPECT_EQ(table.GetCount(), 0);
    EXPECT_EQ(table.GetAt(0), nullptr);
  }
  // Count 0 loads an empty table.
  CQVRecordTable empty;
  // GetCount is 0 for a refused table too; only IsLoaded tells an empty table from a damaged one.
  EXPECT_TRUE(Load(U32(0) + U32(0), empty));
  EXPECT_EQ(empty.GetCount(), 0);
  // Field definitions out of range are refused.
  CQVRecordTable fields;
  EXPECT_FALSE(fields.AddField(0, 4, 3));
  EXPECT_FALSE(fields.AddField(-1, 4, 1));
  EXPECT_FALSE(fields.AddField(0, 0, 2));
  EXPECT_TRUE(fields.AddField(0, 2, 2));
  // The field accepted above is 2 wide: "ab" fills it, "abc" is refused rather than cut.
  EXPECT_FALSE(fields.AddRecord({"abc"}));
  EXPECT_TRUE(fields.AddRecord({"ab"}));
}

// The tests overwrite the one catalogue the view reads, so the fixture keeps the sample's bytes in
// m_sample and writes them back after each test.
class QuotationOfTheDay : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterFlashPlayer();
    ASSERT_TRUE(m_frame.Make(820, 560));
    CRect client;
    m_frame.GetClientRect(&client);
    ASSERT_TRUE(m_view.Create(&m_frame, client, 110));
    m_sample = DisplayEnvironment::Get().Prefix().read(kCatalogue);
    ASSERT_FALSE(m_sample.empty());
  }
  void TearDown() override {
    // The handle is null when SetUp stopped before the view was created.
    if (m_view.GetSafeHwnd()) m_view.DestroyWindow();
    // The sample catalogue back for the next test.
    const fs::path host = DisplayEnvironment::Get().Prefix().host(kCatalogue);
    // AReadOnlyCatalogueIsRead takes the write bits away, so the owner's bit has to return before
    // the sample is written back.
    fs::permissions(host, fs::perms::owner_write, fs::perm_options::add);
    DisplayEnvironment::Get().Prefix().write(kCatalogue, m_sample);
    qv::testkit::run_until_idle();
  }
  // Mode 5 shown in a new home movie; the movie's variable "cit".
  CString ShowMode5() {
    // Leaving mode 5 first makes the next call a real change of mode. Without it the loop in
    // EdgeCasesOfTheCatalogue, which stays on one view, could see the movie of the case before.
    m_view.SetViewMode(-1);
    m_view.SetViewMode(5);
    CString value;
    static const BYTE parms[] = VTS_BSTR;
    // With no control the value stays empty, just as with no quotation, so a test that expects ""
    // needs another check to tell the two apart.
    if (m_view.m_pFlash && m_view.m_pFlash->GetControl())
      m_view.m_pFlash->GetControl()->InvokeHelper(152, DISPATCH_METHOD, VT_BSTR, &value, parms, "cit");
    return value;
  }
  void WriteCatalogue(const QuotationCatalogue& c) {
    ASSERT_TRUE(WriteQuotationCatalogue(kCatalogue, c));
  }

  // Members are destroyed in reverse order, so the view goes before the frame that is its parent.
  ModeFrame m_frame;
  CQVHabView m_view;
  std::string m_sample;
};

TEST_F(QuotationOfTheDay, TheSampleCatalogueGivesOneOfItsQuotations) {
  const CString value = ShowMode5();
  // Which quotation comes up is not fixed here, so only the markup around it is checked.
  ASSERT_FALSE(value.IsEmpty());
  EXPECT_EQ(value.Left(3), "<B>");
  EXPECT_NE(value.Find("</B><BR>"), -1);
  // The sample's table is zipped: the compression component unpacked it.
  qv::com::ComPtr<IStorage> storage;
  BSTR name = CString(kCatalogue).AllocSysString();
  ASSERT_EQ(StgOpenStorage(name, nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, storage.put()), S_OK);
  SysFreeString(name);
  CQVZipStreamReader reader;
  ASSERT_TRUE(reader.Open(storage.get(), "1", TRUE));
  ASSERT_NE(reader.GetArchive(), nullptr);
  CQVRecordTable table;
  // The field must match the one in Load, as the stored bytes do not describe their own layout.
  table.AddField(4, 4, CQVFieldDesc::kString);
  table.Serialize(*reader.GetArchive());
  EXPECT_EQ(table.GetCount(), 5);
}

TEST_F(QuotationOfTheDay, EdgeCasesOfTheCatalogue) {
  // The fourth member of the catalogue carries raw table bytes for the damaged cases. One of them
  // announces 5 records while its 2 packed bytes hold a single string.
  struct Case {
    const char* name;
    QuotationCatalogue catalogue;
    CString expected;  // empty: no quotation set
  } cases[] = {
      {"one quotation, plain table", {{"<AUTEUR>Galien</AUTEUR><TEXTE>Un</TEXTE>"}, false, false, {}}, "<B>Un</B><BR>Galien"},
      {"no author, zipped info", {{"<TEXTE>Seul</TEXTE>"}, true, true, {}}, "<B>Seul</B><BR>"},
      {"count 0", {{}, false, false, {}}, ""},
      {"damaged table", {{}, false, false, U32(5) + U32(2) + std::string("a\0", 2)}, ""},
      {"not zip data after PK", {{}, false, false, "PK\x01\x02garbage"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteCatalogue(c.catalogue);
    EXPECT_EQ(ShowMode5(), c.expected);
    // The movie's frame shows whatever the catalogue gave.
    ASSERT_NE(m_view.m_pFlash, nullptr);
  }
}

TEST_F(QuotationOfTheDay, AReadOnlyCatalogueIsRead) {
  // The catalogue has to be written before its write bits are removed.
  WriteCatalogue({{"<AUTEUR>A</AUTEUR><TEXTE>B</TEXTE>"}, true, false, {}});
  fs::permissions(DisplayEnvironment::Get().Prefix().host(kCatalogue),
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  EXPECT_EQ(ShowMode5(), "<B>B</B><BR>A");
}

TEST_F(QuotationOfTheDay, WithoutTheCompressionComponentThereIsNoQuotation) {
  // The sample left in place by the fixture has a zipped table, so it cannot be read without the
  // component.
  qv::settings::set_override(QVZIPUNZIP_FAIL_SETTING, "1");
  // Boxes from the set-up are dropped, so one found below comes from showing mode 5.
  m_frame.boxes.clear();
  EXPECT_EQ(ShowMode5(), "");
  EXPECT_FALSE(m_frame.boxes.empty());  // "CoCreateInstance fail on CLSID_QVZipUnzip"
  // The override outlasts this test unless cleared. The checks above are EXPECTs, so a failure
  // among them still reaches this line.
  qv::settings::clear_override(QVZIPUNZIP_FAIL_SETTING);
}

}  // namespace
}  // namespace qv::display::test
