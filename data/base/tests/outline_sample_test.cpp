// The sample base holds articles for every family of heading tags the
// document outline reads: their served markup gives the outlines below.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "QVMarkup.h"
#include "QVSourceBase.h"
#include "base/codepage.h"
#include "kernel/test_prefix.h"
#include "navcontrols/CQVOutline.h"

namespace qv::basebuild {
namespace {

// The entries as "kind anchor text" with the text's tags removed.
std::vector<std::string> Outline(const std::string& markup) {
  CQVOutline outline;
  outline.SelectTagSet(markup.c_str());
  outline.BuildOutline(markup.c_str());
  std::vector<std::string> out;
  for (int i = 0; i < outline.GetItemCount(); ++i) {
    const CQVOutlineItem* item = outline.GetItem(i);
    CString text;
    item->GetMarkup(text);
    std::string line = std::to_string(item->GetKind()) + " " + std::string(item->GetAnchor());
    const std::string plain(CQVOutlineItem::RemoveTags(text));
    if (!plain.empty()) line += " " + plain;
    out.push_back(line);
  }
  return out;
}

TEST(SampleOutlines, EveryFamilyOfHeadingTagsHasItsArticle) {
  const qv::ScopedTestPrefix prefix;
  const char* source = std::getenv("QV_SOURCE_DIR");
  QVSourceBase base;
  ASSERT_TRUE(ReadSourceBase(std::string(source ? source : ".") + "/data/base/manifest.txt", base));
  struct Case {
    int id;
    const char* family;  // the level-1 tag chosen
    std::vector<std::string> entries;
  };
  const Case cases[] = {
      {1001, "CONTRIBUTION",  // "## " headings: SOUS-CONTRIBUTION, level 2
       {"0 t1001 Cœur", "5 t1001", "2 s1001_1 Anatomie", "2 s1001_2 Fonctionnement",
        "2 s1001_3 Principales maladies"}},
      {1002, "CONTRIBUTION", {"0 t1002 Sang", "5 t1002", "2 s1002_1 Les groupes sanguins"}},  // three entries
      {1099, "CONTRIBUTION", {"0 t1099", "5 t1099"}},  // an empty title
      {1301, "CONTRIBUTION",
       {"0 t1301 Appendicite", "5 t1301", "5 0", "1 a1301_1 Symptômes", "2 a1301_2 Examen",
        "3 a1301_3 Échographie", "4 a1301_4 Opération"}},
      {1302, "ENCYCLOPEDIE",
       {"0 v1302_a Calculs biliaires", "5 v1302_a", "5 0", "1 v1302_1 Formation", "2 v1302_2 Colique hépatique",
        "3 v1302_3 Régime", "5 0", "0 v1302_b Ablation de la vésicule", "5 v1302_b", "5 0",
        "1 v1302_4 Intervention", "5 0", "0 v1302_5 Après l'opération"}},
      {1303, "CONTRIBUTION",  // no part tag: the numbered headings
       {"0 t1303", "5 t1303", "5 0", "1 p1303_1 Préparer la consultation", "2 p1303_2 Les documents à apporter",
        "3 p1303_3 Carnet de santé", "4 p1303_4 Ordonnances en cours", "2 p1303_5 Les questions à poser"}},
      {1304, "CONTRIBUTION",  // a repeated anchor, two anchors "0", an empty heading, a box
       {"0 t1304 Ulcère gastrique", "5 t1304", "5 0", "1 u1304_1 Causes",
        "2 u1304_2 La bactérie Helicobacter pylori", "3 0 Dépistage", "3 0 Traitement", "4 u1304_3 Durée", "5 0",
        "5 0", "0 u1304_5 À retenir"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const QVSourceDoc* doc = nullptr;
    for (const QVSourceDoc& d : base.docs)
      if (d.id == c.id) doc = &d;
    ASSERT_NE(doc, nullptr);
    // The base is UTF-8; the viewer reads Windows-1252.
    const std::string markup = qv::utf8_to_cp1252(ServedDocument(*doc));
    CQVOutline outline;
    outline.SelectTagSet(markup.c_str());
    EXPECT_EQ(std::string(outline.m_strLevelTag[1]), c.family);
    EXPECT_EQ(Outline(markup), c.entries);
  }
}

}  // namespace
}  // namespace qv::basebuild
