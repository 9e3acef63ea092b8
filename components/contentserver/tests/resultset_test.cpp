// Result sets: reading item texts back, adding, appending and dropping the
// repeats of a document, indexes out of range, and sets of another
// implementation.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CQVResultSet.h"
#include "contentserver/QVContentServerObjects.h"
#include "server_fixture.h"

namespace qv::contentserver {
namespace {

using test::Bstr;
using test::ComPtr;
using test::Items;

// Makes a set through the library's own creation function and adds the texts one by one. Add drops
// no repeats, so a test can start from a set that holds some.
ComPtr<IQVResultSet> NewSet(std::initializer_list<const char*> texts = {}) {
  ComPtr<IQVResultSet> set;
  EXPECT_EQ(CreateResultSet(IID_IQVResultSet, set.put_void()), S_OK);
  for (const char* t : texts) {
    Bstr b = Bstr::Ansi(t);
    EXPECT_EQ(set->Add(b), S_OK) << t;
  }
  return set;
}

std::vector<std::string> Texts(IQVResultSet* set) {
  std::vector<std::string> out;
  for (const auto& i : Items(set)) out.push_back(i.text);
  return out;
}

TEST(ResultSet, ReadsReferencesAsTheViewerDoes) {
  // After the label come idl, idArticle, a third number, the base and a fifth number. The flags
  // are the sixth number, or the third one when the sixth is missing or -1: "Abc|12|34|5|678|9|77"
  // gives 77, and with -1 at its end it gives 5. The label may be empty, a sign or a leading space
  // is accepted, and a number too large is held at 2147483647.
  struct Case {
    const char* text;
    bool valid;
    int idl, idArticle, base, flags;
  } cases[] = {
      {"Abc|12|34|5|678|9|-1", true, 12, 34, 678, 5},       // flags -1: the third number
      {"Abc|12|34|5|678|9", true, 12, 34, 678, 5},          // five numbers (the server's form)
      {"Abc|12|34|5|678|9|77", true, 12, 34, 678, 77},      // a sixth number wins
      {"x|1001|1001|0|1077|0", true, 1001, 1001, 1077, 0},
      {"Abc|12|34|5", false, 0, 0, 0, 0},                   // no base
      {"Abc|x|34|5|6", false, 0, 0, 0, 0},
      {"42", false, 0, 0, 0, 0},
      {"|-3| 4|+5|6", true, -3, 4, 6, 5},
      {"a|99999999999|1|2|3", true, 2147483647, 1, 3, 2},
  };
  for (const Case& c : cases) {
    const std::string t = c.text;
    // The texts are plain ASCII, so widening them character by character gives correct UTF-16.
    const QVItemRef r = ParseItemText(std::u16string(t.begin(), t.end()));
    EXPECT_EQ(r.valid, c.valid) << c.text;
    // The numbers mean nothing when the text is not a reference.
    if (!c.valid) continue;
    EXPECT_EQ(r.idl, c.idl) << c.text;
    EXPECT_EQ(r.idArticle, c.idArticle) << c.text;
    EXPECT_EQ(r.base, c.base) << c.text;
    EXPECT_EQ(r.flags, c.flags) << c.text;
  }
}

TEST(ResultSet, EndAddPrepareAndEndMergeKeepTheFirstOfADocument) {
  // The three calls must treat repeats alike, so each runs on a fresh copy of the same set.
  for (int op = 0; op < 3; ++op) {
    // A repeat is told by its ids and base, not by its label or flags: "A2|1|1|9|1000|0" goes
    // because of "A|1|1|5|1000|0", while "other" has base 1007 and stays. The two "text" items are
    // not references, so neither counts as a repeat of the other.
    auto set = NewSet({"A|1|1|5|1000|0", "B|2|2|0|1000|0", "A2|1|1|9|1000|0", "other|1|1|0|1007|0", "text", "text",
                       "B|2|2|0|1000|0"});
    EXPECT_EQ(op == 0 ? set->EndAdd() : op == 1 ? set->Prepare() : set->EndMerge(), S_OK);
    EXPECT_EQ(Texts(set.get()),
              (std::vector<std::string>{"A|1|1|5|1000|0", "B|2|2|0|1000|0", "other|1|1|0|1007|0", "text", "text"}))
        << op;
  }
}

TEST(ResultSet, AppendKeepsOrderAndSkipsDocumentsAlreadyPresent) {
  auto set = NewSet({"A|1|1|5|1000|0", "B|2|2|0|1000|0"});
  auto other = NewSet({"B'|2|2|7|1000|0", "C|3|3|0|1000|0", "C again|3|3|1|1000|0", "D|4|4|0|1000|0"});
  // Append checks each item against the set and against what it has just added: "B'" is already
  // present as "B", and "C again" repeats the "C" that came before it in the same source.
  EXPECT_EQ(set->Append(other.get()), S_OK);
  EXPECT_EQ(Texts(set.get()), (std::vector<std::string>{"A|1|1|5|1000|0", "B|2|2|0|1000|0", "C|3|3|0|1000|0",
                                                         "D|4|4|0|1000|0"}));
  // A set appended to itself finds every document already present. The call has to end and leave
  // the set at four items.
  EXPECT_EQ(set->Append(set.get()), S_OK);
  EXPECT_EQ(Texts(set.get()).size(), 4u);
  EXPECT_EQ(set->Append(nullptr), E_INVALIDARG);
  // Items added after an Append are checked against the documents present.
  Bstr e = Bstr::Ansi("E|5|5|0|1000|0");
  EXPECT_EQ(set->Add(e), S_OK);
  // The temporary set lives until the end of the full expression, so its raw pointer is valid
  // during the call.
  EXPECT_EQ(set->Append(NewSet({"E|5|5|0|1000|0", "F|6|6|0|1000|0"}).get()), S_OK);
  EXPECT_EQ(Texts(set.get()).back(), "F|6|6|0|1000|0");
  EXPECT_EQ(Texts(set.get()).size(), 6u);
}

// EndMerge after Append: repeats the set held before the Append go, and a
// set without any keeps every item.
TEST(ResultSet, EndMergeAfterAppendDropsOnlyRepeats) {
  // "A2" repeats "A" before anything is appended. Append skips "A3" but leaves "A2" alone, so the
  // set holds A, A2, text, text, B until EndMerge removes "A2".
  auto set = NewSet({"A|1|1|5|1000|0", "A2|1|1|9|1000|0", "text", "text"});
  ASSERT_EQ(set->Append(NewSet({"B|2|2|0|1000|0", "A3|1|1|0|1000|0"}).get()), S_OK);
  ASSERT_EQ(set->EndMerge(), S_OK);
  EXPECT_EQ(Texts(set.get()), (std::vector<std::string>{"A|1|1|5|1000|0", "text", "text", "B|2|2|0|1000|0"}));
  // A repeat added after a first EndMerge must be found by the second, which brings the count back
  // from five to four.
  Bstr again = Bstr::Ansi("B again|2|2|1|1000|0");
  ASSERT_EQ(set->Add(again), S_OK);
  ASSERT_EQ(set->EndMerge(), S_OK);
  EXPECT_EQ(Texts(set.get()).size(), 4u);
  auto clean = NewSet({"A|1|1|5|1000|0", "text"});
  ASSERT_EQ(clean->Append(NewSet({"B|2|2|0|1000|0", "C|3|3|0|1000|0"}).get()), S_OK);
  ASSERT_EQ(clean->EndMerge(), S_OK);
  EXPECT_EQ(Texts(clean.get()),
            (std::vector<std::string>{"A|1|1|5|1000|0", "text", "B|2|2|0|1000|0", "C|3|3|0|1000|0"}));
}

// A set made by someone else: read through its interface only.
class ForeignSet : public IQVResultSet {
 public:
  std::vector<std::u16string> items;
  // No reference is added here, in keeping with the fixed counts of AddRef and Release.
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IUnknown || riid == IID_IQVResultSet) {
      *ppv = static_cast<IQVResultSet*>(this);
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  // The object lives on the test's stack, so the counts are constants and Release never deletes
  // it.
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT Unused03() override { return E_NOTIMPL; }
  HRESULT Unused04() override { return E_NOTIMPL; }
  HRESULT Unused05() override { return E_NOTIMPL; }
  HRESULT Unused06() override { return E_NOTIMPL; }
  // GetCount and GetItem are the only list methods that work, so a test passes only if the reader
  // manages with these two.
  HRESULT GetCount(LONG* n) override {
    *n = static_cast<LONG>(items.size());
    return S_OK;
  }
  HRESULT Add(BSTR) override { return E_NOTIMPL; }
  HRESULT GetItem(LONG i, BSTR* t) override {
    if (i < 0 || static_cast<size_t>(i) >= items.size()) return E_INVALIDARG;
    // An empty string in the list stands for an item that fails to read. The out pointer is left
    // untouched then, so a caller has to go by the result code.
    if (items[static_cast<size_t>(i)].empty()) return E_FAIL;  // an unreadable item
    *t = SysAllocString(reinterpret_cast<const OLECHAR*>(items[static_cast<size_t>(i)].c_str()));
    return S_OK;
  }
  HRESULT Unused10() override { return E_NOTIMPL; }
  HRESULT Unused11() override { return E_NOTIMPL; }
  HRESULT Unused12() override { return E_NOTIMPL; }
  HRESULT Unused13() override { return E_NOTIMPL; }
  HRESULT Append(IQVResultSet*) override { return E_NOTIMPL; }
  HRESULT EndAdd() override { return E_NOTIMPL; }
  HRESULT Prepare() override { return E_NOTIMPL; }
  HRESULT Unused17() override { return E_NOTIMPL; }
  HRESULT Unused18() override { return E_NOTIMPL; }
  HRESULT EndMerge() override { return E_NOTIMPL; }
};

TEST(ResultSet, AppendsASetOfAnotherImplementation) {
  ForeignSet foreign;
  foreign.items = {u"A|1|1|0|1000|0", u"", u"B|2|2|0|1000|0", u"A|1|1|0|1000|0"};
  auto set = NewSet();
  // The unreadable second item is skipped and does not end the copy, and the second "A" is dropped
  // as a repeat, so four items give two.
  EXPECT_EQ(set->Append(&foreign), S_OK);
  EXPECT_EQ(Texts(set.get()), (std::vector<std::string>{"A|1|1|0|1000|0", "B|2|2|0|1000|0"}));
}

// The server reads the labels of such a set through its interface too; an
// item it cannot read keeps its place.
TEST(ResultSet, LabelsOfASetOfAnotherImplementation) {
  ForeignSet foreign;
  foreign.items = {u"x|1001|1001|0|1077|0", u""};
  Bstr labels;
  // Each item gives a label and a number, joined by bars. The unreadable one still gets its pair,
  // "pas de Libellé|1000000", so positions in the answer match positions in the set.
  ASSERT_EQ(test::ServerEnvironment::Get().Server()->GetLabels(&foreign, labels.put()), S_OK);
  EXPECT_EQ(labels.Ansi(), "<B>C\x9Cur</B> (anatomie)|0|pas de Libell\xE9|1000000");
}

TEST(ResultSet, RefusesEmptyTextsAndIndexesOutOfRange) {
  auto set = NewSet({"A|1|1|0|1000|0"});
  EXPECT_EQ(set->Add(nullptr), E_INVALIDARG);
  Bstr empty = Bstr::Ansi("");
  EXPECT_EQ(set->Add(empty), E_INVALIDARG);
  // The set holds one item, so 1 is the first index past its end. The last value is the lowest
  // LONG.
  for (LONG i : {-1, 1, 1000000, static_cast<LONG>(0x80000000)}) {
    // The pointer starts as a value that is not null, so finding null afterwards proves that
    // GetItem cleared it even though it failed.
    BSTR t = reinterpret_cast<BSTR>(1);
    EXPECT_EQ(set->GetItem(i, &t), E_INVALIDARG) << i;
    EXPECT_EQ(t, nullptr) << i;
  }
  EXPECT_EQ(set->GetItem(0, nullptr), E_POINTER);
  EXPECT_EQ(set->GetCount(nullptr), E_POINTER);
  EXPECT_EQ(set->Unused03(), E_NOTIMPL);
  EXPECT_EQ(set->Unused18(), E_NOTIMPL);
}

TEST(ResultSet, KeepsTheTextOfEveryItemAsGiven) {
  // Add does not ask for a valid reference: free text and bare bars are stored and read back byte
  // for byte.
  auto set = NewSet({"C\x9Cur|1001|1001|0|1077|0", "pas un num\xE9ro", "|||"});
  EXPECT_EQ(Texts(set.get()),
            (std::vector<std::string>{"C\x9Cur|1001|1001|0|1077|0", "pas un num\xE9ro", "|||"}));
}

// A row read from the base becomes its item text: the UTF-8 label without
// its bars (a bad byte is U+FFFD, a character beyond the first plane two
// units), then the four numbers and a last 0.
TEST(ResultSet, ARowsLabelBecomesItsItemText) {
  auto set = NewSet();
  // Gives the implementation behind the interface, needed here because AddResult and Items are not
  // part of IQVResultSet.
  CQVResultSet* made = CQVResultSet::FromInterface(set.get());
  ASSERT_TRUE(made);
  // The arguments after the label are idl, idArticle, flags, base and the row. The bar inside the
  // label is dropped, since it would shift the numbers when the text is read back.
  made->AddResult("C\xC5\x93ur|x", 1001, 1002, -3, 1077, 5);
  made->AddResult("", 0, 0, 0, 0, 6);
  // \xFF gives one U+FFFD, the four bytes from \xF0 give U+1D11E, and the cut sequence \xE2\x82
  // gives one U+FFFD for each of its bytes. The lowest and highest 32-bit ids try the longest
  // numbers the text can need.
  made->AddResult("a\xFF" "b\xF0\x9D\x84\x9E\xE2\x82", INT32_MIN, INT32_MAX, 0, 7, 7);
  ASSERT_EQ(made->Items().size(), 3u);
  auto text = [&](LONG i) {
    Bstr t;
    EXPECT_EQ(set->GetItem(i, t.put()), S_OK);
    return t.Text();
  };
  EXPECT_EQ(text(0), u"C\u0153urx|1001|1002|-3|1077|0");
  EXPECT_EQ(text(1), u"|0|0|0|0|0");
  EXPECT_EQ(text(2), u"a\uFFFDb\U0001D11E\uFFFD\uFFFD|-2147483648|2147483647|0|7|0");
  // The row is kept beside the text and does not appear in it.
  EXPECT_EQ(made->Items()[2].row, 7);
  EXPECT_TRUE(made->Items()[0].ref.valid);
  // The reference keeps the flags as given, negative values included.
  EXPECT_EQ(made->Items()[0].ref.flags, -3);
}

}  // namespace
}  // namespace qv::contentserver
