/*
 * Conjugates a fixed list of French verbs. Conjugate finds the verb's entry, and the entry's model
 * chooses the function that fills a local result: first-group verbs have their own, the others
 * pass through FillFrom, which derives the tenses from a few stems, and then correct what differs.
 * The compound past comes last because it needs the past participle. Text is handled one byte per
 * letter, with é as \xE9, so the literals and the caller's text must share that single-byte
 * encoding. The tables are constant, and the sorted list behind Verb is built on first use.
 */
#include "QVConjugator.h"

#include <algorithm>
#include <string>
#include <vector>

namespace qv::conjugation {

namespace {

// How a verb is conjugated: by the rules of its group, by the rules of two
// small families of the third group, or from the forms of an irregular model.
enum class Model { kFirst, kSecond, kDormir, kOuvrir, kIrregular };

// An irregular model: the forms of the verb whose infinitive ends with
// `ending`; a verb of its family puts what precedes its ending in front of
// every form ("pres" + "crire").
struct Irregular {
  // Its length is what FillIrregular cuts from the infinitive, so each verb using the model must
  // really end with it: "survivre" less "vivre" leaves "sur".
  const char* ending;
  // Also the source of stems: the "nous" form less "ons" serves the imperfect and the "ils" form
  // less "ent" the subjunctive, unless the fields below replace them.
  const char* present[6];
  const char* imperfect;  // stem; null: the "nous" form less "ons"
  char simpleKind;        // passé simple endings: 'a', 'i', 'u' or 'n' (-ins)
  const char* simpleStem;
  const char* future;      // stem of the future and the conditional
  const char* subjunctive[6];  // null first form: from the present and the imperfect
  // Null and "" differ: {} leaves a null first form and takes the imperative from the present,
  // while {"", "", ""} gives three empty forms, as for "pouvoir".
  const char* imperative[3];   // null first form: from the present; "" forms: none
  const char* presentParticiple;  // null: the imperfect stem + "ant"
  const char* pastParticiple;
};

// The imperfect stem has to be given here, since "sommes" does not end in "ons" and cutting three
// letters would leave "som".
const Irregular kEtre = {"être",  {"suis", "es", "est", "sommes", "êtes", "sont"}, "ét", 'u', "f", "ser",
                         {"sois", "sois", "soit", "soyons", "soyez", "soient"}, {"sois", "soyons", "soyez"},
                         "étant", "été"};
const Irregular kAvoir = {"avoir", {"ai", "as", "a", "avons", "avez", "ont"}, nullptr, 'u', "e", "aur",
                          {"aie", "aies", "ait", "ayons", "ayez", "aient"}, {"aie", "ayons", "ayez"},
                          "ayant", "eu"};
const Irregular kAller = {"aller", {"vais", "vas", "va", "allons", "allez", "vont"}, nullptr, 'a', "all", "ir",
                          {"aille", "ailles", "aille", "allions", "alliez", "aillent"}, {"va", "allons", "allez"},
                          nullptr, "allé"};
const Irregular kFaire = {"faire", {"fais", "fais", "fait", "faisons", "faites", "font"}, nullptr, 'i', "f", "fer",
                          {"fasse", "fasses", "fasse", "fassions", "fassiez", "fassent"}, {}, nullptr, "fait"};
const Irregular kDire = {"dire", {"dis", "dis", "dit", "disons", "dites", "disent"}, nullptr, 'i', "d", "dir", {},
                         {}, nullptr, "dit"};
const Irregular kPouvoir = {"pouvoir", {"peux", "peux", "peut", "pouvons", "pouvez", "peuvent"}, nullptr, 'u', "p",
                            "pourr", {"puisse", "puisses", "puisse", "puissions", "puissiez", "puissent"},
                            {"", "", ""}, nullptr, "pu"};
const Irregular kVouloir = {"vouloir", {"veux", "veux", "veut", "voulons", "voulez", "veulent"}, nullptr, 'u',
                            "voul", "voudr", {"veuille", "veuilles", "veuille", "voulions", "vouliez", "veuillent"},
                            {"veuille", "veuillons", "veuillez"}, nullptr, "voulu"};
const Irregular kSavoir = {"savoir", {"sais", "sais", "sait", "savons", "savez", "savent"}, nullptr, 'u', "s", "saur",
                           {"sache", "saches", "sache", "sachions", "sachiez", "sachent"},
                           {"sache", "sachons", "sachez"}, "sachant", "su"};
const Irregular kDevoir = {"devoir", {"dois", "dois", "doit", "devons", "devez", "doivent"}, nullptr, 'u', "d", "devr",
                           {}, {"", "", ""}, nullptr, "dû"};
const Irregular kVoir = {"voir", {"vois", "vois", "voit", "voyons", "voyez", "voient"}, nullptr, 'i', "v", "verr",
                         {}, {}, nullptr, "vu"};
const Irregular kCroire = {"croire", {"crois", "crois", "croit", "croyons", "croyez", "croient"}, nullptr, 'u', "cr",
                           "croir", {}, {}, nullptr, "cru"};
const Irregular kBoire = {"boire", {"bois", "bois", "boit", "buvons", "buvez", "boivent"}, nullptr, 'u', "b", "boir",
                          {}, {}, nullptr, "bu"};
const Irregular kLire = {"lire", {"lis", "lis", "lit", "lisons", "lisez", "lisent"}, nullptr, 'u', "l", "lir", {}, {},
                         nullptr, "lu"};
const Irregular kCourir = {"courir", {"cours", "cours", "court", "courons", "courez", "courent"}, nullptr, 'u',
                           "cour", "courr", {}, {}, nullptr, "couru"};
const Irregular kVivre = {"vivre", {"vis", "vis", "vit", "vivons", "vivez", "vivent"}, nullptr, 'u', "véc", "vivr",
                          {}, {}, nullptr, "vécu"};
const Irregular kNaitre = {"naître", {"nais", "nais", "naît", "naissons", "naissez", "naissent"}, nullptr, 'i',
                           "naqu", "naîtr", {}, {}, nullptr, "né"};
const Irregular kMourir = {"mourir", {"meurs", "meurs", "meurt", "mourons", "mourez", "meurent"}, nullptr, 'u',
                           "mour", "mourr", {}, {}, nullptr, "mort"};
// Families.
const Irregular kEnir = {"enir", {"iens", "iens", "ient", "enons", "enez", "iennent"}, nullptr, 'n', "", "iendr", {},
                         {}, nullptr, "enu"};
const Irregular kPrendre = {"prendre", {"prends", "prends", "prend", "prenons", "prenez", "prennent"}, nullptr, 'i',
                            "pr", "prendr", {}, {}, nullptr, "pris"};
const Irregular kMettre = {"mettre", {"mets", "mets", "met", "mettons", "mettez", "mettent"}, nullptr, 'i', "m",
                           "mettr", {}, {}, nullptr, "mis"};
const Irregular kCrire = {"crire", {"cris", "cris", "crit", "crivons", "crivez", "crivent"}, nullptr, 'i', "criv",
                          "crir", {}, {}, nullptr, "crit"};
const Irregular kAitre = {"aître", {"ais", "ais", "aît", "aissons", "aissez", "aissent"}, nullptr, 'u', "", "aîtr", {},
                          {}, nullptr, "u"};
const Irregular kUire = {"uire", {"uis", "uis", "uit", "uisons", "uisez", "uisent"}, nullptr, 'i', "uis", "uir", {},
                         {}, nullptr, "uit"};
// The cedilla is written into the forms where "c" comes before "o" or "u": "recevoir" gives
// "reçois" and "reçus", but "recevons" and "recevrai".
const Irregular kCevoir = {"cevoir", {"çois", "çois", "çoit", "cevons", "cevez", "çoivent"}, nullptr, 'u', "ç",
                           "cevr", {}, {}, nullptr, "çu"};

// One verb of the list. A kIrregular entry must have its model in irregular, because Conjugate
// dereferences it without a test; etre chooses "être" over "avoir" as the auxiliary.
struct Entry {
  const char* infinitive;
  Model model;
  const Irregular* irregular = nullptr;
  bool etre = false;
};

constexpr Model kF = Model::kFirst;
constexpr Model kS = Model::kSecond;
constexpr Model kI = Model::kIrregular;

// The order here does not matter to the lookups: Find scans the whole table and Sorted makes its
// own ordering. "être" leaves its etre flag false because its own compound past takes "avoir": "ai
// été".
const Entry kVerbs[] = {
    {"accélérer", kF}, {"acheter", kF}, {"affaiblir", kS}, {"agir", kS}, {"aimer", kF},
    {"aller", kI, &kAller, true}, {"amener", kF}, {"apercevoir", kI, &kCevoir}, {"apparaître", kI, &kAitre},
    {"apprendre", kI, &kPrendre}, {"appuyer", kF}, {"arriver", kF, nullptr, true}, {"ausculter", kF},
    {"avancer", kF}, {"avoir", kI, &kAvoir}, {"bander", kF}, {"boire", kI, &kBoire}, {"calmer", kF},
    {"céder", kF}, {"changer", kF}, {"chanter", kF}, {"choisir", kS}, {"commencer", kF},
    {"comprendre", kI, &kPrendre}, {"conduire", kI, &kUire}, {"connaître", kI, &kAitre},
    {"construire", kI, &kUire}, {"consulter", kF}, {"courir", kI, &kCourir}, {"couvrir", Model::kOuvrir},
    {"croire", kI, &kCroire}, {"décevoir", kI, &kCevoir}, {"décrire", kI, &kCrire},
    {"découvrir", Model::kOuvrir}, {"détruire", kI, &kUire}, {"devenir", kI, &kEnir, true},
    {"devoir", kI, &kDevoir}, {"diagnostiquer", kF}, {"digérer", kF}, {"dire", kI, &kDire},
    {"disparaître", kI, &kAitre}, {"donner", kF}, {"dormir", Model::kDormir}, {"doser", kF},
    {"écouter", kF}, {"écrire", kI, &kCrire}, {"employer", kF}, {"enlever", kF}, {"entrer", kF, nullptr, true},
    {"espérer", kF}, {"essuyer", kF}, {"être", kI, &kEtre}, {"examiner", kF}, {"faire", kI, &kFaire},
    {"fatiguer", kF}, {"finir", kS}, {"grandir", kS}, {"grossir", kS}, {"guérir", kS}, {"habiter", kF},
    {"hospitaliser", kF}, {"injecter", kF}, {"inscrire", kI, &kCrire}, {"jouer", kF}, {"lever", kF},
    {"lire", kI, &kLire}, {"maigrir", kS}, {"maintenir", kI, &kEnir}, {"manger", kF}, {"marcher", kF},
    {"masser", kF}, {"mener", kF}, {"mentir", Model::kDormir}, {"mettre", kI, &kMettre},
    {"monter", kF, nullptr, true}, {"mourir", kI, &kMourir, true}, {"nager", kF}, {"naître", kI, &kNaitre, true},
    {"nettoyer", kF}, {"nourrir", kS}, {"obtenir", kI, &kEnir}, {"offrir", Model::kOuvrir}, {"opérer", kF},
    {"ouvrir", Model::kOuvrir}, {"pâlir", kS}, {"palper", kF}, {"panser", kF}, {"paraître", kI, &kAitre},
    {"parler", kF}, {"partir", Model::kDormir, nullptr, true}, {"passer", kF}, {"penser", kF},
    {"permettre", kI, &kMettre}, {"peser", kF}, {"placer", kF}, {"pouvoir", kI, &kPouvoir},
    {"préférer", kF}, {"prélever", kF}, {"prendre", kI, &kPrendre}, {"prescrire", kI, &kCrire},
    {"produire", kI, &kUire}, {"promettre", kI, &kMettre}, {"prononcer", kF}, {"réagir", kS},
    {"recevoir", kI, &kCevoir}, {"reconnaître", kI, &kAitre}, {"réfléchir", kS}, {"regarder", kF},
    {"remplir", kS}, {"rentrer", kF, nullptr, true}, {"respirer", kF}, {"rester", kF, nullptr, true},
    {"retourner", kF, nullptr, true}, {"réussir", kS}, {"revenir", kI, &kEnir, true}, {"revoir", kI, &kVoir},
    {"rougir", kS}, {"saigner", kF}, {"savoir", kI, &kSavoir}, {"sentir", Model::kDormir},
    {"servir", Model::kDormir}, {"soigner", kF}, {"sortir", Model::kDormir, nullptr, true},
    {"souffrir", Model::kOuvrir}, {"soulager", kF}, {"survivre", kI, &kVivre}, {"tenir", kI, &kEnir},
    {"tomber", kF, nullptr, true}, {"tousser", kF}, {"traduire", kI, &kUire}, {"travailler", kF},
    {"trouver", kF}, {"vacciner", kF}, {"venir", kI, &kEnir, true}, {"vieillir", kS}, {"vivre", kI, &kVivre},
    {"voir", kI, &kVoir}, {"vomir", kS}, {"vouloir", kI, &kVouloir},
};

constexpr int kVerbCount = static_cast<int>(sizeof kVerbs / sizeof kVerbs[0]);

// The rows follow SimpleIndex ('a', 'i', 'u', 'n') and the columns the persons, from "je" at 0 to
// "ils" at 5, as in the other ending tables.
const char* const kSimpleEndings[4][6] = {
    {"ai", "as", "a", "âmes", "âtes", "èrent"},
    {"is", "is", "it", "îmes", "îtes", "irent"},
    {"us", "us", "ut", "ûmes", "ûtes", "urent"},
    {"ins", "ins", "int", "înmes", "întes", "inrent"},
};
const char* const kPresentEr[6] = {"e", "es", "e", "ons", "ez", "ent"};
const char* const kImperfectEndings[6] = {"ais", "ais", "ait", "ions", "iez", "aient"};
const char* const kFutureEndings[6] = {"ai", "as", "a", "ons", "ez", "ont"};
const char* const kSubjunctiveEndings[6] = {"e", "es", "e", "ions", "iez", "ent"};
const char* const kPronouns[6] = {"je", "tu", "il", "nous", "vous", "ils"};
// What "être" adds to the participle, per person. The pronouns "il" and "ils" settle gender and
// number, so they get "" and "s"; the other persons keep the open letters in brackets, as in
// "sommes allé(e)s".
const char* const kAgreement[6] = {"(e)", "(e)", "", "(e)s", "(e)(s)", "s"};

// Knows lower-case letters, accented ones included, and counts "y" as a vowel; callers pass text
// that is already in lower case.
bool IsVowel(char c) {
  return CString("aeiouyâàäéèêëîïôöûùü").Find(c) >= 0;
}

bool EndsWith(const CString& text, const char* end) {
  const int n = static_cast<int>(std::char_traits<char>::length(end));
  return text.GetLength() >= n && text.Right(n) == end;
}

// Cutting more letters than there are gives an empty string, not a negative length.
CString Less(const CString& text, int n) { return text.Left(std::max(text.GetLength() - n, 0)); }

// Any kind other than 'a', 'i' or 'u' falls to the -ins row.
int SimpleIndex(char kind) { return kind == 'a' ? 0 : kind == 'i' ? 1 : kind == 'u' ? 2 : 3; }

// A first-group stem with an ending: "g" keeps its sound with an "e" and
// "c" takes a cedilla before a, â and o ("mangeons", "avançait").
CString AttachEr(const CString& stem, const char* ending) {
  // The ending must not be empty. "mang" + "âmes" gives "mangeâmes", while "mang" + "èrent" and
  // "mang" + "ions" are joined unchanged.
  const char first = ending[0];
  const bool hard = first == 'a' || first == 'o' || first == '\xE2';  // â
  if (hard && EndsWith(stem, "g")) return stem + "e" + ending;
  if (hard && EndsWith(stem, "c")) return Less(stem, 1) + "\xE7" + ending;  // ç
  return stem + ending;
}

// The stem before a mute ending (e, es, ent), and the future's stem, of a
// first-group verb: "cède", "lève" / "lèverai", "emploie" / "emploierai".
void FirstGroupStems(const CString& infinitive, const CString& stem, CString& mute, CString& future) {
  mute = stem;
  future = infinitive;
  const int n = stem.GetLength();
  // "employ" becomes "emploi" before a mute ending, and the future stem follows it as "emploier".
  // This is tested first because "y" counts as a vowel and would end the search below without a
  // change.
  if (n >= 2 && stem[n - 1] == 'y' && (stem[n - 2] == 'o' || stem[n - 2] == 'u')) {
    mute = Less(stem, 1) + "i";
    future = mute + "er";
    return;
  }
  // Looks back for the last vowel of the stem. "ced" with an accent, the stem of "céder", stops at
  // index 1.
  int last = n - 1;
  while (last >= 0 && !IsVowel(stem[last])) --last;
  // A stem without a vowel, or one ending in a vowel, keeps its spelling: "jou" and "fatigu" stop
  // here.
  if (last < 0 || last == n - 1) return;
  // The future keeps the infinitive's é, so "céder" gives "cède" but "céderai".
  if (stem[last] == '\xE9') {  // é followed by consonants
    mute.SetAt(last, '\xE8');
  } else if (stem[last] == 'e' && last == n - 2 && (last == 0 || !IsVowel(stem[last - 1]))) {
    mute.SetAt(last, '\xE8');  // e followed by one consonant
    future = mute + "er";
  }
}

void FillFirstGroup(const CString& infinitive, QVConjugation& c) {
  const CString stem = Less(infinitive, 2);
  CString mute, future;
  FirstGroupStems(infinitive, stem, mute, future);
  for (int p = 0; p < 6; ++p) {
    // "je", "tu", "il" and "ils" have mute endings and take the altered stem; "nous" and "vous"
    // keep the plain one: "lève" but "levons".
    const bool silent = p < 3 || p == 5;
    c.forms[QVConjugation::kPresent][p] = silent ? mute + kPresentEr[p] : AttachEr(stem, kPresentEr[p]);
    c.forms[QVConjugation::kImperfect][p] = AttachEr(stem, kImperfectEndings[p]);
    c.forms[QVConjugation::kSimplePast][p] = AttachEr(stem, kSimpleEndings[0][p]);
    c.forms[QVConjugation::kFuture][p] = future + kFutureEndings[p];
    c.forms[QVConjugation::kConditional][p] = future + kImperfectEndings[p];
    c.forms[QVConjugation::kSubjunctive][p] = silent ? mute + kSubjunctiveEndings[p] : AttachEr(stem, kSubjunctiveEndings[p]);
  }
  // The "tu" imperative drops the "s" of the present: "tu manges", but "mange".
  c.imperative[0] = mute + "e";
  c.imperative[1] = AttachEr(stem, "ons");
  c.imperative[2] = stem + "ez";
  c.presentParticiple = AttachEr(stem, "ant");
  // Taken from the plain stem, as the ending is sounded: "levé", "employé".
  c.pastParticiple = stem + "\xE9";  // é
}

// The tenses that follow from a present, an imperfect stem, a passé simple,
// a future stem and a subjunctive made of the "ils" stem and the imperfect stem.
void FillFrom(QVConjugation& c, const CString (&present)[6], const CString& imperfect, char kind,
              const CString& simpleStem, const CString& future, const CString& subjunctiveStem) {
  // The past participle and the compound past are left out here, so each caller sets the first and
  // Conjugate the second.
  for (int p = 0; p < 6; ++p) {
    c.forms[QVConjugation::kPresent][p] = present[p];
    c.forms[QVConjugation::kImperfect][p] = imperfect + kImperfectEndings[p];
    c.forms[QVConjugation::kSimplePast][p] = simpleStem + kSimpleEndings[SimpleIndex(kind)][p];
    c.forms[QVConjugation::kFuture][p] = future + kFutureEndings[p];
    c.forms[QVConjugation::kConditional][p] = future + kImperfectEndings[p];
    // "nous" and "vous" build the subjunctive on the imperfect stem, the others on the "ils" stem:
    // "recevoir" gives "reçoive" from "reçoivent" but "recevions" from "recevons".
    const bool plural = p == 3 || p == 4;
    c.forms[QVConjugation::kSubjunctive][p] = (plural ? imperfect : subjunctiveStem) + kSubjunctiveEndings[p];
  }
  // Persons 1, 3 and 5 of the grammar's commands are "tu", "nous" and "vous", at indexes 1, 3 and
  // 4 of the present: "dis", "disons", "dites".
  c.imperative[0] = present[1];
  c.imperative[1] = present[3];
  c.imperative[2] = present[4];
  c.presentParticiple = imperfect + "ant";
}

void FillIrregular(const CString& infinitive, const Irregular& m, QVConjugation& c) {
  // For "prescrire" and the ending "crire" the prefix is "pres"; the present then holds
  // "prescrivons", the imperfect stem is "prescriv" and the passé simple begins with "prescrivis".
  const CString prefix = Less(infinitive, static_cast<int>(std::char_traits<char>::length(m.ending)));
  CString present[6];
  for (int p = 0; p < 6; ++p) present[p] = prefix + m.present[p];
  const CString imperfect = m.imperfect ? prefix + m.imperfect : Less(present[3], 3);
  FillFrom(c, present, imperfect, m.simpleKind, prefix + m.simpleStem, prefix + m.future, Less(present[5], 3));
  // The model's own forms are written over those of FillFrom, so these steps must stay after it.
  // The first form alone is tested: a model that gives it must give the others too.
  if (m.subjunctive[0])
    for (int p = 0; p < 6; ++p) c.forms[QVConjugation::kSubjunctive][p] = prefix + m.subjunctive[p];
  // An empty form stays empty instead of becoming the bare prefix, so a missing imperative can be
  // recognised.
  if (m.imperative[0])
    for (int p = 0; p < 3; ++p) c.imperative[p] = *m.imperative[p] ? prefix + m.imperative[p] : CString();
  if (m.presentParticiple) c.presentParticiple = prefix + m.presentParticiple;
  c.pastParticiple = prefix + m.pastParticiple;
}

void FillSecondGroup(const CString& infinitive, QVConjugation& c) {
  const CString stem = Less(infinitive, 2);
  // "finir" gives "fin" and "finiss": the short stem makes "finis" and "finit", the long one
  // "finissons", the imperfect "finissais" and the subjunctive "finisse".
  const CString longStem = stem + "iss";
  const CString present[6] = {stem + "is", stem + "is", stem + "it", longStem + "ons", longStem + "ez", longStem + "ent"};
  FillFrom(c, present, longStem, 'i', stem, infinitive, longStem);
  c.pastParticiple = stem + "i";
}

// dormir, partir, sortir, sentir, servir, mentir: "dors", "dormons".
void FillDormir(const CString& infinitive, QVConjugation& c) {
  const CString stem = Less(infinitive, 2);
  // The singular loses the stem's last consonant: "dorm" gives "dor" for "dors" and "dort", and
  // "part" gives "par" for "pars" and "part".
  const CString shortStem = Less(stem, 1);
  const CString present[6] = {shortStem + "s", shortStem + "s", shortStem + "t", stem + "ons", stem + "ez", stem + "ent"};
  FillFrom(c, present, stem, 'i', stem, infinitive, stem);
  c.pastParticiple = stem + "i";
}

// ouvrir, offrir, souffrir, couvrir: a present of the first group, "ouvert".
void FillOuvrir(const CString& infinitive, QVConjugation& c) {
  const CString stem = Less(infinitive, 2);
  CString present[6];
  for (int p = 0; p < 6; ++p) present[p] = stem + kPresentEr[p];
  FillFrom(c, present, stem, 'i', stem, infinitive, stem);
  // FillFrom has just copied "ouvres" from the present; the imperative is "ouvre", so this must
  // follow that call.
  c.imperative[0] = stem + "e";
  // Removes the "r" of the stem before the ending: "ouvr" becomes "ouv", then "ouvert".
  c.pastParticiple = Less(stem, 1) + "ert";
}

// Compares exactly, accents included, so the text must already be trimmed and in lower case.
// Returns null for a verb outside the table.
const Entry* Find(const CString& verb) {
  for (const Entry& e : kVerbs)
    if (verb == e.infinitive) return &e;
  return nullptr;
}

// Letters without their accents, for the alphabetical order.
std::string SortKey(const char* word) {
  // The two strings run in parallel, so a letter added to one needs its plain letter at the same
  // place in the other. By raw bytes "écouter" would sort after "vouloir"; its key "ecouter" puts
  // it among the e's.
  static const CString accented("àâäéèêëîïôöûùüç");
  static const char plain[] = "aaaeeeeiioouuuc";
  std::string key;
  for (const char* p = word; *p; ++p) {
    const int at = accented.Find(*p);
    key += at >= 0 ? plain[at] : *p;
  }
  return key;
}

const std::vector<const char*>& Sorted() {
  // Sorted once, on the first call. The pointers lead to string literals, so they remain valid for
  // the whole program.
  static const std::vector<const char*> sorted = [] {
    std::vector<const char*> v;
    for (const Entry& e : kVerbs) v.push_back(e.infinitive);
    std::sort(v.begin(), v.end(), [](const char* a, const char* b) { return SortKey(a) < SortKey(b); });
    return v;
  }();
  return sorted;
}

}  // namespace

BOOL Conjugate(const CString& verb, QVConjugation& out) {
  CString key = verb;
  key.TrimLeft();
  key.TrimRight();
  key.MakeLower();
  // Spaces around the verb and capitals are accepted: " Finir " is found as "finir". On failure
  // out is left untouched, because the result is built in a local and copied at the end.
  const Entry* entry = Find(key);
  if (!entry) return FALSE;
  QVConjugation c;
  c.infinitive = entry->infinitive;
  c.etre = entry->etre;
  // Every model except the first two counts as the third group, so "aller" gets 3 in spite of its
  // "er".
  c.group = entry->model == Model::kFirst ? 1 : entry->model == Model::kSecond ? 2 : 3;
  switch (entry->model) {
    case Model::kFirst: FillFirstGroup(c.infinitive, c); break;
    case Model::kSecond: FillSecondGroup(c.infinitive, c); break;
    case Model::kDormir: FillDormir(c.infinitive, c); break;
    case Model::kOuvrir: FillOuvrir(c.infinitive, c); break;
    case Model::kIrregular: FillIrregular(c.infinitive, *entry->irregular, c); break;
  }
  // The perfect: the auxiliary's present and the past participle, which
  // agrees with the subject after "être".
  QVConjugation auxiliary;
  // The infinitive equals the model's ending here, so the prefix is empty and the auxiliary's
  // forms come out as they stand in the table.
  FillIrregular(entry->etre ? "être" : "avoir", entry->etre ? kEtre : kAvoir, auxiliary);
  for (int p = 0; p < 6; ++p)
    c.forms[QVConjugation::kPerfect][p] =
        auxiliary.forms[QVConjugation::kPresent][p] + " " + c.pastParticiple + (entry->etre ? kAgreement[p] : "");
  out = c;
  return TRUE;
}

// Puts the subject before a form, and "que" for the subjunctive: person 0 with "ai chanté" gives
// "j'ai chanté", and with "aime" in the subjunctive "que j'aime". A person outside 0 to 5 returns
// the form alone.
CString WithPronoun(int person, const CString& form, BOOL subjunctive) {
  if (person < 0 || person > 5) return form;
  // The empty test guards form[0]. An initial "h" is treated as mute, which suits the list's
  // "habiter" and "hospitaliser": "j'habite".
  const bool elide = !form.IsEmpty() && (IsVowel(form[0]) || form[0] == 'h');
  CString pronoun = kPronouns[person];
  CString text = person == 0 && elide ? "j'" + form : pronoun + " " + form;
  if (!subjunctive) return text;
  // "que" elides before "il" and "ils", the two pronouns that begin with a vowel.
  return person == 2 || person == 5 ? "qu'" + text : "que " + text;
}

int VerbCount() { return kVerbCount; }

// The index is a place in the alphabetical list, not in kVerbs; outside 0 to VerbCount() - 1 the
// result is "", never null.
const char* Verb(int index) { return index >= 0 && index < kVerbCount ? Sorted()[static_cast<size_t>(index)] : ""; }

const char* TenseName(int tense) {
  // Indexed by the tense constants of QVConjugation, so a tense added or moved there needs the
  // same change here.
  static const char* const names[QVConjugation::kTenseCount] = {
      "Présent", "Imparfait", "Passé simple", "Futur simple", "Conditionnel présent", "Subjonctif présent",
      "Passé composé"};
  return tense >= 0 && tense < QVConjugation::kTenseCount ? names[tense] : "";
}

}  // namespace qv::conjugation
