/*
 * Appends made-up French medical articles to a source base, to make it large.
 * AddGeneratedDocuments draws types, texts, domains and links from one Generator, while the words
 * of a title follow from the document's number. The generator starts from a fixed state, so the
 * same base and count give the same documents; adding, removing or moving a draw changes what
 * comes after it.
 */
#include "QVLargeBase.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace qv::basebuild {

namespace {

struct Generator {
  // The state must not be 0: shifts and exclusive ors would keep it there, and each draw would be
  // 0.
  uint64_t state = 0x9E3779B97F4A7C15ULL;
  uint32_t Next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<uint32_t>(state >> 11);
  }
  size_t Below(size_t n) { return Next() % n; }
  // Skewed: index i comes about 1 / (i + 1) as often as index 0.
  size_t Skewed(size_t n) {
    // u lies in [0, 1), and (n + 1)^u - 1 spreads it over the indexes. With n = 64, u = 0.5 gives
    // 7.06, so index 7, and a u below about 0.166 gives index 0: half the draws fall on indexes 0
    // to 7.
    const double u = (Next() % 1000000) / 1000000.0;
    const size_t i = static_cast<size_t>(std::exp(u * std::log(static_cast<double>(n) + 1.0)) - 1.0);
    return i < n ? i : n - 1;
  }
};

const std::array<const char*, 24> kConditions = {
    "Inflammation", "Tumeur", "Infection", "Malformation", "Insuffisance", "Lésion", "Kyste", "Abcès",
    "Fibrose", "Hypertrophie", "Atrophie", "Sténose", "Traumatisme", "Nécrose", "Dysplasie", "Hémorragie",
    "Calcification", "Ischémie", "Ulcération", "Dilatation", "Obstruction", "Rupture", "Compression", "Ectopie"};
const std::array<const char*, 30> kOrgans = {
    "du cœur", "du foie", "du rein", "du poumon", "de la rate", "du pancréas", "de l'estomac", "de l'intestin",
    "du côlon", "de la vessie", "de l'aorte", "de l'artère", "de la veine", "du cerveau", "de la moelle",
    "du nerf", "de l'œil", "de l'oreille", "de la peau", "de l'os", "du muscle", "du tendon", "de la thyroïde",
    "de la prostate", "de l'utérus", "de l'ovaire", "du sein", "de la langue", "du larynx", "de l'œsophage"};
const std::array<const char*, 20> kQualifiers = {
    "aiguë", "chronique", "congénitale", "bénigne", "maligne", "diffuse", "localisée", "récidivante",
    "de l'enfant", "du sujet âgé", "post-opératoire", "héréditaire", "primitive", "secondaire", "bilatérale",
    "familiale", "isolée", "sévère", "modérée", "asymptomatique"};
// Words of the texts, most frequent first.
const std::array<const char*, 64> kWords = {
    "maladie", "patient", "traitement", "médecin", "examen", "symptôme", "diagnostic", "douleur", "sang",
    "cœur", "fièvre", "cellule", "organe", "risque", "infection", "chirurgie", "médicament", "surveillance",
    "imagerie", "biologie", "évolution", "complication", "prévention", "dépistage", "enfant", "adulte",
    "hôpital", "urgence", "anesthésie", "antibiotique", "vaccin", "virus", "bactérie", "inflammation", "œdème",
    "tension", "pression", "respiration", "digestion", "nutrition", "hormone", "glande", "nerf", "réflexe",
    "vision", "audition", "mémoire", "sommeil", "fatigue", "poids", "croissance", "grossesse", "naissance",
    "génétique", "hérédité", "épidémie", "hygiène", "soins", "rééducation", "prothèse", "greffe", "dialyse",
    "perfusion", "cicatrisation"};

std::string Text(Generator& g, size_t words) {
  std::string s;
  for (size_t i = 0; i < words; ++i) {
    // A sentence is "Le" and twelve words, so 14 words give one full sentence and a second with
    // two.
    if (i % 12 == 0) {
      if (!s.empty()) s += ". ";
      s += "Le";
    }
    s += ' ';
    s += kWords[g.Skewed(kWords.size())];
  }
  return s + ".";
}

}  // namespace

void AddGeneratedDocuments(QVSourceBase& base, size_t count) {
  Generator g;
  std::vector<std::string> leafDomains;
  for (const QVSourceDomain& d : base.domains) {
    bool parent = false;
    for (const QVSourceDomain& o : base.domains) parent = parent || o.parent == d.key;
    // Only a domain whose key no domain names as its parent takes generated documents.
    if (!parent) leafDomains.push_back(d.key);
  }
  // Types of the generated documents, by share.
  const std::vector<std::pair<const char*, int>> types = {
      {"NOM-COMMUN-NOM", 60}, {"NOM-COMMUN-AUTRE", 15}, {"PERSONNAGE", 6}, {"VILLE", 4}, {"DIVERS", 5},
      {"OEUVRE", 3},          {"CHRONO", 3},            {"ACTU-NOM-COMMUN-NOM", 4}};
  int total = 0;
  for (const auto& t : types) total += t.second;
  const int32_t first = 100000;
  base.docs.reserve(base.docs.size() + count);
  for (size_t i = 0; i < count; ++i) {
    QVSourceDoc d;
    d.id = d.idl = first + static_cast<int32_t>(i);
    d.where = "generated " + std::to_string(d.id);
    // The shares add up to 100, so pick runs from 0 to 99. A pick of 77 passes 60 and 15, which
    // leaves 2; that is below 6, so the type is PERSONNAGE.
    int pick = static_cast<int>(g.Below(static_cast<size_t>(total)));
    for (const auto& t : types) {
      if (pick < t.second) {
        d.type = t.first;
        break;
      }
      pick -= t.second;
    }
    // i runs through the conditions first, then the organs, then the qualifiers, so a combination
    // comes back only after 24 * 30 * 21 = 15120 documents. i = 750 gives c = 6, o = 1 and q = 1:
    // "Kyste du foie aiguë". q = 0 means no qualifier.
    const size_t c = i % kConditions.size(), o = (i / kConditions.size()) % kOrgans.size();
    const size_t q = (i / (kConditions.size() * kOrgans.size())) % (kQualifiers.size() + 1);
    d.title = std::string(kConditions[c]) + " " + kOrgans[o];
    if (q > 0) d.title += std::string(" ") + kQualifiers[q - 1];
    if (d.type == "CHRONO") {
      d.title = std::to_string(1800 + g.Below(220)) + " : " + d.title;
    }
    // The shift by 7 picks a different condition for the same organ, so the alternate title
    // differs from the title.
    if (g.Below(4) == 0) d.alternates.push_back(std::string(kConditions[(c + 7) % kConditions.size()]) + " " + kOrgans[o]);
    d.definition = Text(g, 10 + g.Below(10));
    d.body = Text(g, 60 + g.Below(80));
    if (!leafDomains.empty()) d.domains.push_back(leafDomains[g.Below(leafDomains.size())]);
    // Links go only to generated documents with a lower number, so the target exists and no
    // document links to itself. i > 0 is tested first because Below(0) would divide by zero.
    if (i > 0 && g.Below(3) == 0) d.links.push_back(first + static_cast<int32_t>(g.Below(i)));
    base.docs.push_back(std::move(d));
  }
}

}  // namespace qv::basebuild
