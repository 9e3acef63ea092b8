#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core_test_classes.h"

namespace {

using Bytes = std::vector<BYTE>;

Bytes Store(const std::function<void(CArchive&)>& write) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    write(ar);
    ar.Close();
  }
  DWORD n = file.GetLength();
  BYTE* p = file.Detach();
  Bytes out(p, p + n);
  std::free(p);
  return out;
}

// Loads from a copy of bytes; returns the cause of the CArchiveException
// thrown (CArchiveException::none when the load went through).
int Load(const Bytes& bytes, const std::function<void(CArchive&)>& read) {
  Bytes copy = bytes;
  CMemFile file(copy.data(), static_cast<UINT>(copy.size()));
  CArchive ar(&file, CArchive::load);
  try {
    read(ar);
  } catch (CArchiveException* e) {
    int cause = e->m_cause;
    e->Delete();
    return cause;
  }
  return CArchiveException::none;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

TEST(CArchive, ScalarsAreLittleEndian) {
  Bytes b = Store([](CArchive& ar) {
    ar << static_cast<BYTE>(0x12) << static_cast<WORD>(0x3456) << static_cast<LONG>(-2)
       << static_cast<DWORD>(0x89ABCDEF) << 1.5f << 2.0 << static_cast<short>(-3) << 'c' << 7;
  });
  Bytes expected = {0x12, 0x56, 0x34, 0xFE, 0xFF, 0xFF, 0xFF, 0xEF, 0xCD, 0xAB, 0x89, 0x00, 0x00, 0xC0, 0x3F,
                    0,    0,    0,    0,    0,    0,    0,    0x40, 0xFD, 0xFF, 'c',  7,    0,    0,    0};
  EXPECT_EQ(b, expected);

  BYTE by;
  WORD w;
  LONG l;
  DWORD dw;
  float f;
  double d;
  short sh;
  char ch;
  int i;
  EXPECT_EQ(Load(b, [&](CArchive& ar) { ar >> by >> w >> l >> dw >> f >> d >> sh >> ch >> i; }),
            CArchiveException::none);
  EXPECT_EQ(by, 0x12);
  EXPECT_EQ(w, 0x3456);
  EXPECT_EQ(l, -2);
  EXPECT_EQ(dw, 0x89ABCDEFu);
  EXPECT_EQ(f, 1.5f);
  EXPECT_EQ(d, 2.0);
  EXPECT_EQ(sh, -3);
  EXPECT_EQ(ch, 'c');
  EXPECT_EQ(i, 7);
}

TEST(CArchive, ShortDataThrowsEndOfFile) {
  DWORD dw;
  EXPECT_EQ(Load({1, 2, 3}, [&](CArchive& ar) { ar >> dw; }), CArchiveException::endOfFile);
  WORD w;
  EXPECT_EQ(Load({}, [&](CArchive& ar) { ar >> w; }), CArchiveException::endOfFile);
}

TEST(CArchive, CountsAtTheirBoundaries) {
  const struct {
    DWORD count;
    Bytes bytes;
  } cases[] = {
      {0, {0x00, 0x00}},
      {0xFFFE, {0xFE, 0xFF}},
      {0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
      {0x10000, {0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Store([&](CArchive& ar) { ar.WriteCount(c.count); }), c.bytes) << c.count;
    DWORD read = 0;
    EXPECT_EQ(Load(c.bytes, [&](CArchive& ar) { read = ar.ReadCount(); }), CArchiveException::none);
    EXPECT_EQ(read, c.count);
  }
}

TEST(CArchive, StringLengthPrefixesAtTheirBoundaries) {
  const struct {
    int length;
    Bytes prefix;
  } cases[] = {
      {0, {0x00}},
      {254, {0xFE}},
      {255, {0xFF, 0xFF, 0x00}},
      {0xFFFD, {0xFF, 0xFD, 0xFF}},
      {0xFFFE, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
      {0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
      {0x10000, {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00}},
  };
  for (const auto& c : cases) {
    CString s('q', c.length);
    Bytes b = Store([&](CArchive& ar) { ar << s; });
    ASSERT_EQ(b.size(), c.prefix.size() + static_cast<size_t>(c.length)) << c.length;
    EXPECT_EQ(Bytes(b.begin(), b.begin() + static_cast<long>(c.prefix.size())), c.prefix) << c.length;
    EXPECT_EQ(b.size(), qv::mfc::archived_string_size(static_cast<ULONGLONG>(c.length)));
    CString back("previous");
    EXPECT_EQ(Load(b, [&](CArchive& ar) { ar >> back; }), CArchiveException::none);
    EXPECT_EQ(back, s) << c.length;
  }
}

TEST(CArchive, UnicodeStringsAreReadAsCp1252) {
  Bytes b = {0xFF, 0xFE, 0xFF, 0x04, 'a', 0, 0xE9, 0, 0xAC, 0x20, 0x00, 0x4E};
  CString s;
  EXPECT_EQ(Load(b, [&](CArchive& ar) { ar >> s; }), CArchiveException::none);
  EXPECT_EQ(s, "a\xE9\x80?");
  // A long Unicode string: the marker, then 0xFF and a WORD length.
  Bytes longer = {0xFF, 0xFE, 0xFF, 0xFF, 0x2C, 0x01};
  for (int i = 0; i < 300; ++i) longer.insert(longer.end(), {'x', 0});
  EXPECT_EQ(Load(longer, [&](CArchive& ar) { ar >> s; }), CArchiveException::none);
  EXPECT_EQ(s, CString('x', 300));
}

TEST(CArchive, DamagedStringsThrowWithoutAllocating) {
  CString s;
  // Claims 4 GB of text.
  EXPECT_EQ(Load({0xFF, 0xFF, 0xFF, 0xF0, 0xFF, 0xFF, 0x7F, 'a'}, [&](CArchive& ar) { ar >> s; }),
            CArchiveException::endOfFile);
  EXPECT_EQ(Load({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, [&](CArchive& ar) { ar >> s; }),
            CArchiveException::endOfFile);
  EXPECT_EQ(Load({0x05, 'a', 'b'}, [&](CArchive& ar) { ar >> s; }), CArchiveException::endOfFile);
  EXPECT_EQ(Load({0xFF, 0xFE, 0xFF, 0xFF, 0xFE, 0xFF}, [&](CArchive& ar) { ar >> s; }),
            CArchiveException::badIndex);  // two Unicode markers
  EXPECT_EQ(Load({0xFF, 0xFE, 0xFF, 0x03, 'a', 0}, [&](CArchive& ar) { ar >> s; }), CArchiveException::endOfFile);
}

TEST(CArchive, ObjectsClassTagsAndReferences) {
  CTestPoint a(1, 2), b(3, 4);
  Bytes bytes = Store([&](CArchive& ar) {
    ar << &a;                                // new class (index 1), object index 2
    ar << &a;                                // reference to object 2
    ar << &b;                                // known class 1, object index 3
    ar << static_cast<CObject*>(nullptr);    // null
  });
  Bytes expected = Cat({{0xFF, 0xFF, 0x01, 0x00, 0x0A, 0x00},
                        Text("CTestPoint"),
                        {1, 0, 0, 0, 2, 0, 0, 0},
                        {0x02, 0x00},
                        {0x01, 0x80, 3, 0, 0, 0, 4, 0, 0, 0},
                        {0x00, 0x00}});
  EXPECT_EQ(bytes, expected);

  CTestPoint *p1 = nullptr, *p2 = nullptr, *p3 = nullptr, *p4 = reinterpret_cast<CTestPoint*>(1);
  EXPECT_EQ(Load(bytes, [&](CArchive& ar) { ar >> p1 >> p2 >> p3 >> p4; }), CArchiveException::none);
  ASSERT_NE(p1, nullptr);
  EXPECT_EQ(p1, p2);
  EXPECT_EQ(p1->x, 1);
  EXPECT_EQ(p1->y, 2);
  ASSERT_NE(p3, nullptr);
  EXPECT_EQ(p3->x, 3);
  EXPECT_EQ(p4, nullptr);
  delete p1;
  delete p3;
}

TEST(CArchive, CyclesAndVersionableSchema) {
  CTestNode n1, n2;
  n1.m_name = "one";
  n2.m_name = "two";
  n1.m_pLink = &n2;
  n2.m_pLink = &n1;
  Bytes bytes = Store([&](CArchive& ar) { ar << &n1; });
  // Schema 2 is written without the versionable flag.
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), (Bytes{0xFF, 0xFF, 0x02, 0x00}));
  CTestNode* pLoaded = nullptr;
  EXPECT_EQ(Load(bytes, [&](CArchive& ar) { ar >> pLoaded; }), CArchiveException::none);
  ASSERT_NE(pLoaded, nullptr);
  auto* pOther = static_cast<CTestNode*>(pLoaded->m_pLink);
  ASSERT_NE(pOther, nullptr);
  EXPECT_EQ(pOther->m_name, "two");
  EXPECT_EQ(pOther->m_pLink, pLoaded);
  EXPECT_EQ(pLoaded->m_nLoadedSchema, 2u);
  delete pOther;
  delete pLoaded;

  // Older data (schema 1) of a versionable class loads and says so.
  Bytes older = bytes;
  older[2] = 0x01;
  EXPECT_EQ(Load(older, [&](CArchive& ar) { ar >> pLoaded; }), CArchiveException::none);
  EXPECT_EQ(pLoaded->m_nLoadedSchema, 1u);
  EXPECT_EQ(static_cast<CTestNode*>(pLoaded->m_pLink)->m_nLoadedSchema, 1u);
  delete pLoaded->m_pLink;
  delete pLoaded;
}

TEST(CArchive, BadObjectData) {
  CObject* pOb = nullptr;
  CTestPoint* pPoint = nullptr;
  Bytes pointClass = Cat({{0xFF, 0xFF, 0x01, 0x00, 0x0A, 0x00}, Text("CTestPoint")});
  const struct {
    const char* what;
    Bytes bytes;
    int cause;
  } cases[] = {
      {"unknown class", Cat({{0xFF, 0xFF, 0x01, 0x00, 0x04, 0x00}, Text("CNon")}), CArchiveException::badClass},
      {"wrong schema", Cat({{0xFF, 0xFF, 0x07, 0x00, 0x0A, 0x00}, Text("CTestPoint")}), CArchiveException::badSchema},
      {"name too long", Cat({{0xFF, 0xFF, 0x01, 0x00, 0x40, 0x00}, Bytes(64, 'A')}), CArchiveException::badClass},
      {"not serializable", Cat({{0xFF, 0xFF, 0xFF, 0xFF, 0x0C, 0x00}, Text("CTestDynamic")}),
       CArchiveException::badClass},
      {"abstract library class", Cat({{0xFF, 0xFF, 0xFF, 0xFF, 0x07, 0x00}, Text("CObject")}),
       CArchiveException::badClass},
      {"reference to nothing", {0x05, 0x00}, CArchiveException::badIndex},
      {"class index to nothing", {0x03, 0x80}, CArchiveException::badIndex},
      {"class index 0", {0x00, 0x80}, CArchiveException::badIndex},
      {"big tag to nothing", {0xFF, 0x7F, 0x09, 0x00, 0x00, 0x80}, CArchiveException::badIndex},
      {"object data cut", Cat({pointClass, {1, 0, 0}}), CArchiveException::endOfFile},
      {"object tag naming a class", Cat({pointClass, {1, 0, 0, 0, 2, 0, 0, 0}, {0x01, 0x00}}),
       CArchiveException::badIndex},
      {"class tag naming an object", Cat({pointClass, {1, 0, 0, 0, 2, 0, 0, 0}, {0x02, 0x80}}),
       CArchiveException::badIndex},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Load(c.bytes,
                   [&](CArchive& ar) {
                     for (;;) {
                       ar >> pOb;
                       delete pOb;  // only fresh objects in these inputs
                     }
                   }),
              c.cause)
        << c.what;
  }
  // The expected class is checked before anything is created.
  CTestNode node;
  Bytes nodeBytes = Store([&](CArchive& ar) { ar << &node; });
  EXPECT_EQ(Load(nodeBytes, [&](CArchive& ar) { ar >> pPoint; }), CArchiveException::badClass);
  // A derived class satisfies a request for its base.
  CTestPoint3 p3;
  p3.z = 9;
  Bytes p3Bytes = Store([&](CArchive& ar) { ar << &p3; });
  EXPECT_EQ(Load(p3Bytes, [&](CArchive& ar) { ar >> pPoint; }), CArchiveException::none);
  EXPECT_EQ(static_cast<CTestPoint3*>(pPoint)->z, 9);
  delete pPoint;
}

TEST(CArchive, DeepNestingIsRefused) {
  // Each node's link is a new node: name "", then the next object.
  Bytes bytes = Cat({{0xFF, 0xFF, 0x02, 0x00, 0x09, 0x00}, Text("CTestNode"), {0x00}});
  for (int i = 0; i < 5000; ++i) bytes.insert(bytes.end(), {0x01, 0x80, 0x00});
  bytes.insert(bytes.end(), {0x00, 0x00});
  CObject* pOb = nullptr;
  EXPECT_EQ(Load(bytes, [&](CArchive& ar) { ar >> pOb; }), CArchiveException::generic);
  // Nesting within the limit loads.
  Bytes fine = Cat({{0xFF, 0xFF, 0x02, 0x00, 0x09, 0x00}, Text("CTestNode"), {0x00}});
  for (int i = 0; i < 100; ++i) fine.insert(fine.end(), {0x01, 0x80, 0x00});
  fine.insert(fine.end(), {0x00, 0x00});
  ASSERT_EQ(Load(fine, [&](CArchive& ar) { ar >> pOb; }), CArchiveException::none);
  int depth = 0;
  while (pOb) {
    CObject* pNext = static_cast<CTestNode*>(pOb)->m_pLink;
    delete pOb;
    pOb = pNext;
    ++depth;
  }
  EXPECT_EQ(depth, 101);
}

TEST(CArchive, WritingANonSerializableObjectIsNotSupported) {
  CTestDynamic d;
  EXPECT_THROW(Store([&](CArchive& ar) { ar << &d; }), CNotSupportedException*);
}

TEST(CArchive, ModeErrors) {
  CMemFile file;
  CArchive store(&file, CArchive::store);
  BYTE b;
  try {
    store >> b;
    FAIL();
  } catch (CArchiveException* e) {
    EXPECT_EQ(e->m_cause, CArchiveException::writeOnly);
    e->Delete();
  }
  EXPECT_EQ(Load({1}, [&](CArchive& ar) { ar << b; }), CArchiveException::readOnly);
}

TEST(CArchive, LargeDataThroughTheBuffer) {
  Bytes blob(10000);
  for (size_t i = 0; i < blob.size(); ++i) blob[i] = static_cast<BYTE>(i * 7);
  Bytes bytes = Store([&](CArchive& ar) {
    ar << static_cast<WORD>(1);
    ar.Write(blob.data(), static_cast<UINT>(blob.size()));
    for (int i = 0; i < 2000; ++i) ar << static_cast<DWORD>(i);
  });
  ASSERT_EQ(bytes.size(), 2u + 10000u + 8000u);
  Bytes back(blob.size());
  EXPECT_EQ(Load(bytes,
                 [&](CArchive& ar) {
                   WORD w;
                   ar >> w;
                   EXPECT_EQ(ar.Read(back.data(), static_cast<UINT>(back.size())), back.size());
                   for (DWORD i = 0; i < 2000; ++i) {
                     DWORD v;
                     ar >> v;
                     ASSERT_EQ(v, i);
                   }
                   BYTE extra[4];
                   EXPECT_EQ(ar.Read(extra, 4), 0u);
                 }),
            CArchiveException::none);
  EXPECT_EQ(back, blob);
}

TEST(CArchive, FlushOfALoadingArchiveGivesUnreadBytesBack) {
  BYTE data[10] = {1, 0, 2, 0, 3, 4, 5, 6, 7, 8};
  CMemFile file(data, sizeof data);
  CArchive ar(&file, CArchive::load);
  WORD w;
  ar >> w;
  EXPECT_EQ(file.GetPosition(), 10u);  // read ahead into the buffer
  ar.Flush();
  EXPECT_EQ(file.GetPosition(), 2u);
  ar >> w;
  EXPECT_EQ(w, 2);
  ar.Close();
  EXPECT_EQ(file.GetPosition(), 4u);
}

TEST(CArchive, SerializeClassAndMapObject) {
  CTestPoint p(5, 6);
  Bytes bytes = Store([&](CArchive& ar) {
    ar.SerializeClass(RUNTIME_CLASS(CTestPoint));
    ar.MapObject(&p);
    ar << &p;  // already mapped: a reference (class 1, object 2)
  });
  Bytes expected = Cat({{0xFF, 0xFF, 0x01, 0x00, 0x0A, 0x00}, Text("CTestPoint"), {0x02, 0x00}});
  EXPECT_EQ(bytes, expected);
  CObject* pOb = nullptr;
  EXPECT_EQ(Load(bytes,
                 [&](CArchive& ar) {
                   ar.SerializeClass(RUNTIME_CLASS(CTestPoint));
                   EXPECT_EQ(ar.GetObjectSchema(), 1u);
                   EXPECT_EQ(ar.GetObjectSchema(), static_cast<UINT>(-1));
                   ar.MapObject(&p);
                   ar >> pOb;
                 }),
            CArchiveException::none);
  EXPECT_EQ(pOb, &p);
}

TEST(CArchive, DateTimeForm) {
  COleDateTime dt(2004, 3, 15, 12, 0, 0);
  Bytes bytes = Store([&](CArchive& ar) { ar << dt; });
  ASSERT_EQ(bytes.size(), 12u);
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), (Bytes{0, 0, 0, 0}));
  COleDateTime back;
  EXPECT_EQ(Load(bytes, [&](CArchive& ar) { ar >> back; }), CArchiveException::none);
  EXPECT_EQ(back, dt);
  Bytes odd = bytes;
  odd[0] = 9;  // unknown status
  EXPECT_EQ(Load(odd, [&](CArchive& ar) { ar >> back; }), CArchiveException::none);
  EXPECT_EQ(back.GetStatus(), COleDateTime::invalid);
}

}  // namespace
