// Reads damaged archives: each input is a loading archive whose own bytes
// choose what to read next (an operation byte, then that operation's data):
// strings, counts, scalars, objects and every serializable collection. The
// reads must end in a CArchiveException (or succeed), never crash, hang or
// allocate more than the data can describe. Every object the archive creates
// is tracked and freed afterwards, so that leaks show too.

#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

#include "mfc/afx.h"

namespace {

std::set<CObject*>& live() {
  static std::set<CObject*> s;
  return s;
}

// Library classes the data may name are created as tracked subclasses.
template <class T>
class Tracked : public T {
 public:
  Tracked() { live().insert(this); }
  ~Tracked() override { live().erase(this); }
};

template <class T>
CObject* create_tracked() {
  return new Tracked<T>;
}

}  // namespace

class CFuzzNode : public CObject {
  DECLARE_SERIAL(CFuzzNode)
 public:
  CFuzzNode() { live().insert(this); }
  ~CFuzzNode() override { live().erase(this); }
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      ar << m_name << m_pLink << m_value;
    } else {
      ar >> m_name >> m_pLink >> m_value;
    }
  }
  CString m_name;
  CObject* m_pLink = nullptr;  // not owned
  DWORD m_value = 0;
};
IMPLEMENT_SERIAL(CFuzzNode, CObject, 1)

class CFuzzVersioned : public CFuzzNode {
  DECLARE_SERIAL(CFuzzVersioned)
 public:
  void Serialize(CArchive& ar) override {
    CFuzzNode::Serialize(ar);
    if (ar.IsLoading()) {
      UINT schema = ar.GetObjectSchema();
      if (schema >= 2) ar >> m_extra;
      if (schema >= 3) m_list.Serialize(ar);
    }
  }
  CString m_extra;
  CStringList m_list;
};
IMPLEMENT_SERIAL(CFuzzVersioned, CFuzzNode, VERSIONABLE_SCHEMA | 3)

namespace {

void track_library_classes() {
  static bool done = false;
  if (done) return;
  done = true;
  RUNTIME_CLASS(CByteArray)->m_pfnCreateObject = create_tracked<CByteArray>;
  RUNTIME_CLASS(CWordArray)->m_pfnCreateObject = create_tracked<CWordArray>;
  RUNTIME_CLASS(CDWordArray)->m_pfnCreateObject = create_tracked<CDWordArray>;
  RUNTIME_CLASS(CObArray)->m_pfnCreateObject = create_tracked<CObArray>;
  RUNTIME_CLASS(CStringArray)->m_pfnCreateObject = create_tracked<CStringArray>;
  RUNTIME_CLASS(CObList)->m_pfnCreateObject = create_tracked<CObList>;
  RUNTIME_CLASS(CStringList)->m_pfnCreateObject = create_tracked<CStringList>;
  RUNTIME_CLASS(CMapStringToString)->m_pfnCreateObject = create_tracked<CMapStringToString>;
  RUNTIME_CLASS(CMapStringToOb)->m_pfnCreateObject = create_tracked<CMapStringToOb>;
}

template <class T>
void load(CArchive& ar) {
  T collection;
  collection.Serialize(ar);
}

void run(CArchive& ar) {
  for (int step = 0; step < 64; ++step) {
    BYTE op;
    ar >> op;
    switch (op % 20) {
      case 0: {
        CString s;
        ar >> s;
        break;
      }
      case 1:
        (void)ar.ReadCount();
        break;
      case 2: {
        CObject* pOb;
        ar >> pOb;
        break;
      }
      case 3: {
        CFuzzNode* pNode;
        ar >> pNode;
        break;
      }
      case 4:
        load<CObArray>(ar);
        break;
      case 5:
        load<CStringArray>(ar);
        break;
      case 6:
        load<CObList>(ar);
        break;
      case 7:
        load<CStringList>(ar);
        break;
      case 8:
        load<CMapStringToString>(ar);
        break;
      case 9:
        load<CMapStringToOb>(ar);
        break;
      case 10:
        load<CDWordArray>(ar);
        break;
      case 11:
        load<CByteArray>(ar);
        break;
      case 12:
        load<CWordArray>(ar);
        break;
      case 13:
        load<CArray<CFuzzNode*, CFuzzNode*>>(ar);
        break;
      case 14:
        load<CArray<CString, const CString&>>(ar);
        break;
      case 15: {
        COleDateTime dt;
        ar >> dt;
        (void)dt.GetYear();
        (void)dt.Format("%Y-%m-%d %H:%M:%S %j");
        break;
      }
      case 16: {
        WORD n;
        ar >> n;
        std::vector<BYTE> buf(n);
        ar.Read(buf.data(), n);
        break;
      }
      case 17: {
        UINT schema;
        DWORD tag;
        ar.ReadClass(nullptr, &schema, &tag);
        break;
      }
      case 18:
        ar.Flush();
        break;
      default: {
        double d;
        LONG l;
        ar >> d >> l;
        (void)COleDateTime(d).GetDayOfWeek();
        break;
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  track_library_classes();
  std::vector<BYTE> copy(data, data + size);
  // The first byte picks a buffer size, to move the refill boundaries.
  int nBufSize = size > 0 ? 16 + (copy[0] % 8) * 512 : 4096;
  CMemFile file(copy.data(), static_cast<UINT>(copy.size()));
  {
    CArchive ar(&file, CArchive::load, nBufSize);
    try {
      run(ar);
    } catch (CException* e) {
      e->Delete();
    }
  }
  while (!live().empty()) delete *live().begin();
  return 0;
}
