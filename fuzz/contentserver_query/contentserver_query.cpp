// Feeds text to the content server over the sample base. The first byte
// chooses how the rest is read (Windows-1252 text or raw UTF-16 units, lone
// surrogates included) and the world mask; the text goes through
// AnalyseQuery and every search kind, and, cut in five, as the forms
// themselves; the labels of each set are read back; the chronology look-up
// takes the text too. Inputs are cut at 4 KB.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "base/codepage.h"
#include "com/comptr.h"
#include "com/oleauto.h"
#include "contentserver/QVContentServerObjects.h"
#include "interfaces/IQVContentServer.h"
#include "kernel/test_prefix.h"
#include "registry/COXRegistry.h"

namespace {

using qv::com::ComPtr;

struct World {
  qv::ScopedTestPrefix prefix;
  ComPtr<IQVContentServer> server;
  World() {
    COXRegistry reg;
    const std::string base = qv::utf8_to_cp1252(reinterpret_cast<const char*>(QV_FUZZ_BASE));
    if (reg.Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brevanix\\Shared\\QVContentServer\\Bases"))
      reg.SetStringValue("VORNA_MEDICAL", base.c_str());
    qv::contentserver::CreateContentServer(IID_IQVContentServer, server.put_void());
    BSTR name = SysAllocString(reinterpret_cast<const OLECHAR*>(u"VORNA_MEDICAL"));
    if (server && FAILED(server->OpenBase(name, 0, 0))) server.reset();
    SysFreeString(name);
  }
};

World& world() {
  static World w;
  return w;
}

struct Text {
  BSTR b;
  explicit Text(std::u16string_view t)
      : b(SysAllocStringLen(reinterpret_cast<const OLECHAR*>(t.data()), static_cast<UINT>(t.size()))) {}
  ~Text() { SysFreeString(b); }
};

void ReadLabels(IQVContentServer* s, IQVResultSet* set) {
  if (!set) return;
  BSTR labels = nullptr;
  s->GetLabels(set, &labels);
  SysFreeString(labels);
  LONG n = 0;
  set->GetCount(&n);
  if (n > 0) {
    BSTR item = nullptr;
    set->GetItem(n - 1, &item);
    SysFreeString(item);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  IQVContentServer* s = world().server.get();
  if (!s) return 0;
  const uint8_t mode = data[0];
  const size_t n = size - 1 > 4096 ? 4096 : size - 1;
  std::u16string text;
  if (mode & 0x80) {
    for (size_t i = 0; i + 1 < n; i += 2) text += static_cast<char16_t>(data[1 + i] | (data[2 + i] << 8));
  } else {
    text = qv::cp1252_to_utf16(std::string_view(reinterpret_cast<const char*>(data + 1), n));
  }
  const LONG flags = (mode & 0x40) ? 64 : (mode & 0x08) ? 0 : (1 << (mode & 7));
  Text query(text);
  BSTR f[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
  s->AnalyseQuery(query.b, &f[0], &f[1], &f[2], &f[3], &f[4]);
  for (int kind = 0; kind < 4; ++kind) {
    ComPtr<IQVResultSet> set;
    switch (kind) {
      case 0: s->Search(f[0], f[1], f[4], f[2], f[3], flags, set.put()); break;
      case 1: s->SearchThematic(f[0], f[1], f[4], f[2], f[3], flags, set.put()); break;
      case 2: s->SearchFullText(f[0], f[1], f[1], f[2], f[3], flags, set.put()); break;
      default: s->SearchAnalysed(f[0], f[1], f[4], f[2], f[3], 0, set.put()); break;
    }
    ReadLabels(s, set.get());
  }
  for (BSTR& b : f) SysFreeString(b);
  // The text cut in five, given as the forms themselves.
  const size_t part = text.size() / 5;
  std::unique_ptr<Text> forms[5];
  for (size_t i = 0; i < 5; ++i)
    forms[i] = std::make_unique<Text>(std::u16string_view(text).substr(i * part, i == 4 ? std::u16string::npos : part));
  ComPtr<IQVResultSet> raw;
  s->SearchFullText(forms[0]->b, forms[1]->b, forms[2]->b, forms[3]->b, forms[4]->b, flags, raw.put());
  ReadLabels(s, raw.get());
  s->Search(forms[0]->b, forms[1]->b, forms[2]->b, forms[3]->b, forms[4]->b, flags, raw.put());
  ReadLabels(s, raw.get());
  LONG count = 0;
  s->LookupCount(query.b, &count);
  BSTR lookup = nullptr;
  s->LookupText(query.b, &lookup);
  SysFreeString(lookup);
  return 0;
}
