#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core_test_classes.h"

namespace {

using Bytes = std::vector<BYTE>;

Bytes Store(CObject& ob) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    ob.Serialize(ar);
  }
  DWORD n = file.GetLength();
  BYTE* p = file.Detach();
  Bytes out(p, p + n);
  std::free(p);
  return out;
}

int Load(const Bytes& bytes, CObject& ob) {
  Bytes copy = bytes;
  CMemFile file(copy.data(), static_cast<UINT>(copy.size()));
  CArchive ar(&file, CArchive::load);
  try {
    ob.Serialize(ar);
  } catch (CArchiveException* e) {
    int cause = e->m_cause;
    e->Delete();
    return cause;
  }
  return CArchiveException::none;
}

TEST(CArray, SetSizeAddInsertRemove) {
  CArray<int, int> a;
  EXPECT_EQ(a.GetSize(), 0);
  EXPECT_EQ(a.GetUpperBound(), -1);
  EXPECT_EQ(a.Add(10), 0);
  EXPECT_EQ(a.Add(20), 1);
  a.SetSize(4);
  EXPECT_EQ(a[2], 0);  // new elements are zero
  EXPECT_EQ(a[3], 0);
  a.InsertAt(1, 15, 2);
  ASSERT_EQ(a.GetSize(), 6);
  const int expected1[] = {10, 15, 15, 20, 0, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(a[i], expected1[i]);
  a.InsertAt(8, 99);  // past the end: grows with zeros
  ASSERT_EQ(a.GetSize(), 9);
  EXPECT_EQ(a[6], 0);
  EXPECT_EQ(a[8], 99);
  a.RemoveAt(0, 3);
  EXPECT_EQ(a.GetSize(), 6);
  EXPECT_EQ(a[0], 20);
  a.SetAtGrow(10, 5);
  EXPECT_EQ(a.GetSize(), 11);
  EXPECT_EQ(a.GetAt(10), 5);
  a.ElementAt(0) = 21;
  a.SetAt(1, 22);
  EXPECT_EQ(a.GetData()[0], 21);
  EXPECT_EQ(a[1], 22);
  a.SetSize(2, 16);
  EXPECT_EQ(a.GetSize(), 2);
  a.FreeExtra();
  a.RemoveAll();
  EXPECT_EQ(a.GetSize(), 0);
}

TEST(CArray, CopyAppendAndInsertArray) {
  CStringArray a, b;
  a.Add("x");
  a.Add(CString("y"));
  b.Add("1");
  b.Add("2");
  EXPECT_EQ(a.Append(b), 2);
  ASSERT_EQ(a.GetSize(), 4);
  EXPECT_EQ(a[3], "2");
  CStringArray c;
  c.Copy(a);
  EXPECT_EQ(c.GetSize(), 4);
  c.InsertAt(1, &b);
  ASSERT_EQ(c.GetSize(), 6);
  EXPECT_EQ(c[0], "x");
  EXPECT_EQ(c[1], "1");
  EXPECT_EQ(c[2], "2");
  EXPECT_EQ(c[3], "y");
  c.RemoveAt(0);
  EXPECT_EQ(c[0], "1");
  // Adding an element of the array itself while it grows.
  CStringArray self;
  self.Add("keep");
  for (int i = 0; i < 100; ++i) self.Add(self[0]);
  EXPECT_EQ(self[100], "keep");
}

TEST(CArray, ValuesWithConstructors) {
  struct Item {
    CString text;
    int n = 5;
  };
  CArray<Item, const Item&> items;
  items.SetSize(3);
  EXPECT_EQ(items[2].n, 5);
  Item it;
  it.text = "a";
  items.InsertAt(0, it);
  EXPECT_EQ(items[0].text, "a");
  EXPECT_EQ(items.GetSize(), 4);
  for (int i = 0; i < 50; ++i) items.Add(it);
  EXPECT_EQ(items[53].text, "a");
}

TEST(CArray, PointerArraysAndByteLayouts) {
  CPtrArray p;
  int x = 1;
  p.Add(&x);
  p.Add(nullptr);
  EXPECT_EQ(p[0], &x);
  EXPECT_EQ(p.GetSize(), 2);
  EXPECT_TRUE(Store(p).empty());  // not serializable: writes nothing

  CDWordArray dw;
  dw.Add(1);
  dw.Add(0x01020304);
  EXPECT_EQ(Store(dw), (Bytes{2, 0, 1, 0, 0, 0, 4, 3, 2, 1}));
  CWordArray w;
  w.Add(0x0102);
  EXPECT_EQ(Store(w), (Bytes{1, 0, 2, 1}));
  CByteArray by;
  by.Add(9);
  by.Add(8);
  EXPECT_EQ(Store(by), (Bytes{2, 0, 9, 8}));
  CByteArray byBack;
  EXPECT_EQ(Load(Store(by), byBack), CArchiveException::none);
  EXPECT_EQ(byBack.GetSize(), 2);
  EXPECT_EQ(byBack[1], 8);

  CStringArray s;
  s.Add("ab");
  s.Add("");
  EXPECT_EQ(Store(s), (Bytes{2, 0, 2, 'a', 'b', 0}));
  CStringArray sBack;
  EXPECT_EQ(Load(Store(s), sBack), CArchiveException::none);
  ASSERT_EQ(sBack.GetSize(), 2);
  EXPECT_EQ(sBack[0], "ab");

  CArray<LONG, LONG> la;
  la.Add(-1);
  EXPECT_EQ(Store(la), (Bytes{1, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(CArray, DamagedCountsThrowBeforeAllocating) {
  CByteArray by;
  EXPECT_EQ(Load({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 1, 2}, by), CArchiveException::endOfFile);
  CDWordArray dw;
  EXPECT_EQ(Load({0x03, 0x00, 1, 0, 0, 0, 2, 0, 0, 0}, dw), CArchiveException::endOfFile);
  CStringArray s;
  EXPECT_EQ(Load({0xFF, 0xFF, 0x00, 0x00, 0x00, 0x10, 0}, s), CArchiveException::endOfFile);
  CObArray ob;
  EXPECT_EQ(Load({0x10, 0x00, 0, 0}, ob), CArchiveException::endOfFile);
  CStringList sl;
  EXPECT_EQ(Load({0xFE, 0xFF, 0}, sl), CArchiveException::endOfFile);
  CMapStringToString m;
  EXPECT_EQ(Load({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0}, m), CArchiveException::endOfFile);
}

TEST(CObArray, SerializesObjectsOnce) {
  CTestPoint a(1, 2);
  CObArray arr;
  arr.Add(&a);
  arr.Add(&a);
  arr.Add(nullptr);
  Bytes bytes = Store(arr);
  CObArray back;
  ASSERT_EQ(Load(bytes, back), CArchiveException::none);
  ASSERT_EQ(back.GetSize(), 3);
  EXPECT_EQ(back[0], back[1]);
  EXPECT_EQ(back[2], nullptr);
  EXPECT_EQ(static_cast<CTestPoint*>(back[0])->y, 2);
  delete back[0];
}

TEST(CArray, TypedObjectPointers) {
  CTestPoint a(1, 2), b(3, 4);
  CArray<CTestPoint*, CTestPoint*> arr;
  arr.Add(&a);
  arr.Add(&b);
  Bytes bytes = Store(arr);
  CArray<CTestPoint*, CTestPoint*> back;
  ASSERT_EQ(Load(bytes, back), CArchiveException::none);
  ASSERT_EQ(back.GetSize(), 2);
  EXPECT_EQ(back[1]->x, 3);
  delete back[0];
  delete back[1];
  // Objects of another class are refused before they are created.
  CTestNode node;
  CObArray other;
  other.Add(&node);
  CArray<CTestPoint*, CTestPoint*> wrong;
  EXPECT_EQ(Load(Store(other), wrong), CArchiveException::badClass);
}

TEST(CList, Operations) {
  CStringList l;
  EXPECT_TRUE(l.IsEmpty());
  POSITION pb = l.AddTail("b");
  l.AddHead("a");
  l.AddTail("d");
  l.InsertAfter(pb, "c");
  l.InsertBefore(l.GetHeadPosition(), "0");
  EXPECT_EQ(l.GetCount(), 5);
  std::string all;
  for (POSITION pos = l.GetHeadPosition(); pos != nullptr;) all += static_cast<LPCSTR>(l.GetNext(pos));
  EXPECT_EQ(all, "0abcd");
  std::string back;
  for (POSITION pos = l.GetTailPosition(); pos != nullptr;) back += static_cast<LPCSTR>(l.GetPrev(pos));
  EXPECT_EQ(back, "dcba0");
  EXPECT_EQ(l.Find("c"), l.FindIndex(3));
  EXPECT_EQ(l.Find("c", l.FindIndex(3)), nullptr);
  EXPECT_EQ(l.FindIndex(5), nullptr);
  EXPECT_EQ(l.FindIndex(-1), nullptr);
  l.SetAt(l.FindIndex(0), "zero");
  EXPECT_EQ(l.GetHead(), "zero");
  EXPECT_EQ(l.RemoveHead(), "zero");
  EXPECT_EQ(l.RemoveTail(), "d");
  l.RemoveAt(l.Find("b"));
  EXPECT_EQ(l.GetCount(), 2);
  EXPECT_EQ(l.GetHead(), "a");
  EXPECT_EQ(l.GetTail(), "c");

  CStringList other;
  other.AddTail("x");
  other.AddTail("y");
  l.AddHead(&other);
  l.AddTail(&other);
  all.clear();
  for (POSITION pos = l.GetHeadPosition(); pos != nullptr;) all += static_cast<LPCSTR>(l.GetNext(pos));
  EXPECT_EQ(all, "xyacxy");

  EXPECT_EQ(Store(other), (Bytes{2, 0, 1, 'x', 1, 'y'}));
  CStringList loaded;
  ASSERT_EQ(Load(Store(l), loaded), CArchiveException::none);
  EXPECT_EQ(loaded.GetCount(), 6);
  EXPECT_EQ(loaded.GetTail(), "y");
  l.RemoveAll();
  EXPECT_TRUE(l.IsEmpty());
  EXPECT_EQ(l.GetHeadPosition(), nullptr);
}

TEST(CList, ObjectAndPointerLists) {
  CTestPoint a(1, 1);
  CObList ol;
  ol.AddTail(&a);
  ol.AddTail(&a);
  CObList back;
  ASSERT_EQ(Load(Store(ol), back), CArchiveException::none);
  ASSERT_EQ(back.GetCount(), 2);
  EXPECT_EQ(back.GetHead(), back.GetTail());
  delete back.GetHead();

  CPtrList pl;
  int v = 0;
  pl.AddTail(&v);
  EXPECT_EQ(pl.Find(&v), pl.GetHeadPosition());
  CPtrList pl2;
  pl2.AddTail(&pl);
  EXPECT_EQ(pl2.GetCount(), 1);
}

TEST(CMap, LookupSetRemove) {
  CMapStringToString m;
  m.SetAt("a", "1");
  m["b"] = "2";
  m.SetAt("a", "one");
  EXPECT_EQ(m.GetCount(), 2);
  CString v;
  EXPECT_TRUE(m.Lookup("a", v));
  EXPECT_EQ(v, "one");
  EXPECT_FALSE(m.Lookup("A", v));
  EXPECT_TRUE(m.RemoveKey("a"));
  EXPECT_FALSE(m.RemoveKey("a"));
  EXPECT_EQ(m.GetCount(), 1);
  m.RemoveAll();
  EXPECT_TRUE(m.IsEmpty());
  EXPECT_EQ(m.GetStartPosition(), nullptr);

  CMapPtrToPtr pp;
  int x;
  pp[&x] = &pp;
  void* pv = nullptr;
  EXPECT_TRUE(pp.Lookup(&x, pv));
  EXPECT_EQ(pv, &pp);

  CMapWordToPtr wp;
  wp.SetAt(7, &x);
  EXPECT_TRUE(wp.Lookup(7, pv));
  EXPECT_FALSE(wp.Lookup(8, pv));

  CMap<int, int, CString, const CString&> im;
  im[3] = "three";
  EXPECT_EQ(im[3], "three");
  EXPECT_EQ(im[4], "");  // added empty
  EXPECT_EQ(im.GetCount(), 2);
}

TEST(CMap, IterationOrderIsMfcs) {
  // Keys 0..15 share bucket 0 (the hash is the key shifted right by 4); a
  // bucket is visited newest first, buckets in index order.
  CMap<int, int, int, int> m;
  for (int k : {1, 2, 16, 3, 40}) m[k] = k * 10;
  std::vector<int> order;
  for (POSITION pos = m.GetStartPosition(); pos != nullptr;) {
    int k, v;
    m.GetNextAssoc(pos, k, v);
    EXPECT_EQ(v, k * 10);
    order.push_back(k);
  }
  EXPECT_EQ(order, (std::vector<int>{3, 2, 1, 16, 40}));

  // Strings hash as h * 33 + c modulo the table size.
  CMapStringToPtr sm;
  sm.InitHashTable(7);
  EXPECT_EQ(sm.GetHashTableSize(), 7u);
  const char* keys[] = {"a", "b", "c", "h", "\xE9"};
  for (const char* k : keys) sm.SetAt(k, nullptr);
  std::vector<std::string> sorder;
  for (POSITION pos = sm.GetStartPosition(); pos != nullptr;) {
    CString k;
    void* v;
    sm.GetNextAssoc(pos, k, v);
    sorder.push_back(static_cast<LPCSTR>(k));
  }
  // 'a'=97%7=6, 'b'=0, 'c'=1, 'h'=104%7=6, 0xE9 as -23 -> 4294967273 % 7 = 3
  EXPECT_EQ(sorder, (std::vector<std::string>{"b", "c", "\xE9", "h", "a"}));
  EXPECT_EQ(HashKey<LPCSTR>("ab"), 97u * 33u + 98u);

  // Changing the table size keeps the keys.
  sm.InitHashTable(101);
  void* pv;
  for (const char* k : keys) EXPECT_TRUE(sm.Lookup(k, pv)) << k;
}

TEST(CMap, Serialization) {
  CMapStringToString m;
  m.SetAt("k", "v");
  EXPECT_EQ(Store(m), (Bytes{1, 0, 1, 'k', 1, 'v'}));
  CMapStringToString back;
  ASSERT_EQ(Load(Store(m), back), CArchiveException::none);
  CString v;
  EXPECT_TRUE(back.Lookup("k", v));
  EXPECT_EQ(v, "v");

  CTestPoint p(7, 8);
  CMapStringToOb mo;
  mo["pt"] = &p;
  CMapStringToOb moBack;
  ASSERT_EQ(Load(Store(mo), moBack), CArchiveException::none);
  CObject* pOb = nullptr;
  ASSERT_TRUE(moBack.Lookup("pt", pOb));
  EXPECT_EQ(static_cast<CTestPoint*>(pOb)->x, 7);
  delete pOb;

  CMap<WORD, WORD, DWORD, DWORD> wd;
  wd[0x0102] = 0x03040506;
  EXPECT_EQ(Store(wd), (Bytes{1, 0, 2, 1, 6, 5, 4, 3}));
}

}  // namespace
