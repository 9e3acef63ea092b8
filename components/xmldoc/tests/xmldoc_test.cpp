/*
 * Checks the XML reader at two levels. The first test passes strings straight to qv::xml::parse
 * and compares the outcome and part of the message. The others go through COM: the fixture puts
 * msxml.dll into a test prefix and registers it, a test writes its files there, and Load creates
 * the document object and gives it a path or URL. The interfaces and strings handed out are then
 * released by the test or by the helpers Text and Attribute.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "XmlTree.h"
#include "base/codepage.h"
#include "com/component.h"
#include "com/ole2.h"
#include "kernel/test_prefix.h"
#include "xmldoc/xmldoc.h"

namespace fs = std::filesystem;

namespace {

TEST(XmlTree, WellFormedMalformedAndHostile) {
  struct Case {
    std::string text;
    bool ok;
    std::string error_part;
  };
  // Fully expanded, c would be 8 x 8 x 10 = 640 characters, but the parse stops at the first
  // declaration, before a reference is reached.
  const std::string laughs =
      "<?xml version=\"1.0\"?><!DOCTYPE Config [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
      "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\">]><Config v=\"&c;\">&c;</Config>";
  // 300 levels exceed kMaxDepth (256); the closing tags match, so depth is the sole reason to
  // refuse this text.
  std::string deep;
  for (int i = 0; i < 300; ++i) deep += "<a>";
  for (int i = 0; i < 300; ++i) deep += "</a>";
  // error_part is searched for inside the message, so an entry may leave out the line prefix; the
  // entries that include it also check the line number.
  const Case cases[] = {
      {"<Config version=\"2.1\"><Words/></Config>", true, ""},
      {"<?xml version=\"1.0\" encoding=\"windows-1252\"?><Config name=\"\x80 \xE9t\xE9\"/>", true, ""},
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Config name=\"\xE9\"/>", true, ""},
      {"<Config version=\"2.1\"><Words></Config>", false, "line 1: mismatched tag"},
      {"<Config>\n<Word value=\"a\" value=\"b\"/></Config>", false, "line 2: duplicate attribute"},
      {"<Config name=\"\xE9\"/>", false, "not well-formed"},  // no declaration: UTF-8
      {"", false, "no element found"},
      {"<a/><b/>", false, "junk after document element"},
      {"<?xml version=\"1.0\" encoding=\"klingon\"?><a/>", false, "unknown encoding"},
      {laughs, false, "entity declarations are not accepted"},
      {"<!DOCTYPE a [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><a>&x;</a>", false,
       "entity declarations are not accepted"},
      {"<!DOCTYPE a SYSTEM \"http://example.com/a.dtd\"><a/>", false, "external document types are not read"},
      {"<!DOCTYPE a [<!ELEMENT a ANY>]><a>&x;</a>", false, "undefined entity"},
      {deep, false, "nested too deeply"},
  };
  for (const auto& c : cases) {
    // The cut at 80 characters keeps the 300-level document from flooding a failure message.
    SCOPED_TRACE(c.text.substr(0, 80));
    std::string error;
    auto doc = qv::xml::parse(c.text, &error);
    EXPECT_EQ(doc.has_value(), c.ok) << error;
    if (!c.ok) {
      EXPECT_NE(error.find(c.error_part), std::string::npos) << error;
    }
  }
  // Parses an accepted document again to check its content: byte 0x80 becomes E2 82 AC in UTF-8
  // and 0xE9 becomes C3 A9, while the declared encoding comes back in upper case.
  auto doc = qv::xml::parse("<?xml version=\"1.0\" encoding=\"windows-1252\"?><Config name=\"\x80 \xE9t\xE9\"/>");
  ASSERT_TRUE(doc);
  EXPECT_EQ(*doc->root->attribute("name"), "\xE2\x82\xAC \xC3\xA9t\xC3\xA9");
  EXPECT_EQ(doc->encoding, "WINDOWS-1252");
}

// GoogleTest builds a new fixture for each test, so m_prefix exists before SetUp and outlives
// TearDown.
class XmlDocument : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    fs::path to = m_prefix.host("C:\\windows\\system32\\msxml.dll");
    // copy_file without options fails if the target exists, so the prefix must not already hold an
    // msxml.dll.
    fs::copy_file(QV_TEST_MSXML, to);
    ASSERT_EQ(qv::com::RegisterInprocServer(CLSID_XMLDocument, "C:\\windows\\system32\\msxml.dll", nullptr,
                                            "XML Document", "Both"),
              S_OK);
  }
  void TearDown() override { OleUninitialize(); }

  // Creates the object as the installation tools do and loads `path`.
  IXMLDocument* Load(const char* path, HRESULT* put_result = nullptr) {
    IUnknown* unknown = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_XMLDocument, nullptr, CLSCTX_ALL, IID_IUnknown,
                               reinterpret_cast<void**>(&unknown)),
              S_OK);
    // EXPECT_EQ does not end the function, so a failed creation has to be caught here; the tests
    // check for the null.
    if (!unknown) return nullptr;
    EXPECT_EQ(OleRun(unknown), S_OK);
    IXMLDocument* doc = nullptr;
    EXPECT_EQ(unknown->QueryInterface(IID_IXMLDocument, reinterpret_cast<void**>(&doc)), S_OK);
    // The pointer in doc has its own reference, which the caller of Load must release.
    unknown->Release();
    std::u16string url = qv::cp1252_to_utf16(path);
    BSTR b = SysAllocStringLen(url.data(), static_cast<UINT>(url.size()));
    HRESULT hr = doc->put_URL(b);
    SysFreeString(b);
    // The result is handed out, not checked, because FilesThatDoNotLoad expects put_URL to fail.
    if (put_result) *put_result = hr;
    LONG state = 0;
    EXPECT_EQ(doc->get_readyState(&state), S_OK);
    // This holds for failed loads too: the state must be complete whatever put_URL answered.
    EXPECT_EQ(state, READYSTATE_COMPLETE);
    return doc;
  }

  // Takes ownership of the BSTR and frees it, so the caller must not use it again. A null one has
  // length 0 and gives an empty string.
  static std::string Text(BSTR b) {
    std::string s = qv::utf16_to_cp1252(std::u16string_view(b, SysStringLen(b)));
    SysFreeString(b);
    return s;
  }
  static std::string Attribute(IXMLElement* e, const char16_t* name) {
    BSTR n = SysAllocString(name);
    VARIANT v;
    HRESULT hr = e->getAttribute(n, &v);
    SysFreeString(n);
    if (hr != S_OK) {
      EXPECT_EQ(v.vt, VT_NULL);
      return "<none>";
    }
    EXPECT_EQ(v.vt, VT_BSTR);
    return Text(v.bstrVal);
  }

  qv::ScopedTestPrefix m_prefix;
};

TEST_F(XmlDocument, AConfigurationFileIsWalkedAsTheToolsWalkIt) {
  // The literal is split after \xE7 because the "a" that follows is a hex digit and would be read
  // as part of the escape.
  m_prefix.write("C:\\Parlova\\config.xml",
                 "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n"
                 "<config version=\"2.1\">\n"
                 "  <Words><Bilingual name=\"Parlova Fran\xE7" "ais\"/>\n"
                 "    <Word value=\"IDR_MAINFRAME\"><Translation value=\"Parlova\"/>"
                 "<Translation value=\"Parlova English\"/></Word>\n"
                 "  </Words>\n"
                 "</config>\n");
  IXMLDocument* doc = Load("C:\\Parlova\\config.xml");
  ASSERT_TRUE(doc);
  IXMLElement* root = nullptr;
  ASSERT_EQ(doc->get_root(&root), S_OK);
  BSTR tag = nullptr;
  root->get_tagName(&tag);
  EXPECT_EQ(Text(tag), "config");
  EXPECT_EQ(Attribute(root, u"version"), "2.1");
  EXPECT_EQ(Attribute(root, u"missing"), "<none>");

  IXMLElementCollection* children = nullptr;
  ASSERT_EQ(root->get_children(&children), S_OK);
  LONG length = 0;
  children->get_length(&length);
  // Words is the one child; the line breaks and spaces around it do not count.
  EXPECT_EQ(length, 1);
  IUnknown* unknown = nullptr;
  ASSERT_EQ(children->get__newEnum(&unknown), S_OK);
  IEnumVARIANT* en = nullptr;
  ASSERT_EQ(unknown->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&en)), S_OK);
  unknown->Release();
  std::vector<std::string> seen;
  VARIANT v;
  ULONG fetched = 0;
  while (en->Next(1, &v, &fetched) == S_OK && fetched == 1) {
    IXMLElement* words = nullptr;
    ASSERT_EQ(v.pdispVal->QueryInterface(IID_IXMLElement, reinterpret_cast<void**>(&words)), S_OK);
    // Drops the reference that came with the variant; words keeps its own from QueryInterface.
    VariantClear(&v);
    IXMLElementCollection* inner = nullptr;
    words->get_children(&inner);
    VARIANT index, none;
    VariantInit(&none);
    index.vt = VT_I4;
    // There is no upper bound: the loop ends at the first index item refuses. With two children, 0
    // and 1 succeed and 2 breaks out.
    for (index.lVal = 0;; ++index.lVal) {
      IDispatch* d = nullptr;
      if (inner->item(index, none, &d) != S_OK) break;
      IXMLElement* e = nullptr;
      d->QueryInterface(IID_IXMLElement, reinterpret_cast<void**>(&e));
      d->Release();
      BSTR name = nullptr;
      e->get_tagName(&name);
      std::string n = Text(name);
      seen.push_back(n + "=" + Attribute(e, n == "Bilingual" ? u"name" : u"value"));
      e->Release();
    }
    inner->Release();
    words->Release();
  }
  en->Release();
  children->Release();
  // The Translation elements do not appear, since the walk takes just the direct children of
  // Words, in document order.
  EXPECT_EQ(seen, (std::vector<std::string>{"Bilingual=Parlova Fran\xE7" "ais", "Word=IDR_MAINFRAME"}));
  // The document object lives on while an element does.
  doc->Release();
  IXMLElement* parent = nullptr;
  // S_FALSE is a success code, so the exact value is compared; SUCCEEDED could not tell a missing
  // parent from a found one.
  EXPECT_EQ(root->get_parent(&parent), S_FALSE);
  root->Release();
}

TEST_F(XmlDocument, FilesThatDoNotLoad) {
  m_prefix.write("C:\\bad.xml", "<Config version=\"1.15\"><Words></Config>");
  // A file that is found but malformed gives E_FAIL; a missing file, an http address and a network
  // share give E_INVALIDARG.
  struct Case {
    const char* path;
    HRESULT result;
  } cases[] = {
      {"C:\\bad.xml", E_FAIL},
      {"C:\\missing.xml", E_INVALIDARG},
      {"http://example.com/config.xml", E_INVALIDARG},
      {"\\\\server\\share\\config.xml", E_INVALIDARG},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    HRESULT hr = S_OK;
    IXMLDocument* doc = Load(c.path, &hr);
    ASSERT_TRUE(doc);
    EXPECT_EQ(hr, c.result);
    // Starts as a non-null dummy, so the null check below proves that get_root clears the pointer
    // itself.
    IXMLElement* root = reinterpret_cast<IXMLElement*>(1);
    EXPECT_EQ(doc->get_root(&root), S_FALSE);
    EXPECT_EQ(root, nullptr);
    doc->Release();
  }
  m_prefix.write("C:\\good.xml", "<Config version=\"3\"/>");
  // Starts as a failure, so the check passes only if Load stores a success; the file URL with
  // forward slashes must reach C:\good.xml.
  HRESULT hr = E_FAIL;
  IXMLDocument* doc = Load("file:///C:/good.xml", &hr);
  EXPECT_EQ(hr, S_OK);
  doc->Release();
}

}  // namespace
