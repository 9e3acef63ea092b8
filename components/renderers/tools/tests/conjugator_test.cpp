// The conjugation tool's verbs: each model of the table in the tenses that
// set it apart, the pronouns, and the verbs it refuses.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "QVConjugator.h"

namespace {

using namespace qv::conjugation;
using T = QVConjugation;

// An unknown verb is reported but does not stop the test: the caller then gets an empty
// conjugation, and its own comparisons fail too.
QVConjugation Of(const char* verb) {
  QVConjugation c;
  EXPECT_TRUE(Conjugate(verb, c)) << verb;
  return c;
}

// Each form is followed by a comma, the last included, which is why the expected texts end in one.
std::string Joined(const CString (&forms)[6]) {
  std::string out;
  for (const CString& f : forms) out += std::string(f) + ",";
  return out;
}

// The rows pick the tense where a model's spelling shows: "manger" keeps its e before a, "avancer"
// takes ç there, "opérer" has è in the present but é in the future, while "peser" has è in the
// future.
TEST(Conjugator, ModelsOfTheTable) {
  struct Case {
    const char* verb;
    int tense;
    const char* forms;
  } cases[] = {
      {"parler", T::kPresent, "parle,parles,parle,parlons,parlez,parlent,"},
      {"manger", T::kImperfect, "mangeais,mangeais,mangeait,mangions,mangiez,mangeaient,"},
      {"avancer", T::kSimplePast, "avançai,avanças,avança,avançâmes,avançâtes,avancèrent,"},
      {"opérer", T::kPresent, "opère,opères,opère,opérons,opérez,opèrent,"},
      {"opérer", T::kFuture, "opérerai,opéreras,opérera,opérerons,opérerez,opéreront,"},
      {"peser", T::kFuture, "pèserai,pèseras,pèsera,pèserons,pèserez,pèseront,"},
      {"nettoyer", T::kSubjunctive, "nettoie,nettoies,nettoie,nettoyions,nettoyiez,nettoient,"},
      {"finir", T::kPresent, "finis,finis,finit,finissons,finissez,finissent,"},
      {"guérir", T::kSubjunctive, "guérisse,guérisses,guérisse,guérissions,guérissiez,guérissent,"},
      {"dormir", T::kPresent, "dors,dors,dort,dormons,dormez,dorment,"},
      {"souffrir", T::kPresent, "souffre,souffres,souffre,souffrons,souffrez,souffrent,"},
      {"être", T::kImperfect, "étais,étais,était,étions,étiez,étaient,"},
      {"avoir", T::kSimplePast, "eus,eus,eut,eûmes,eûtes,eurent,"},
      {"aller", T::kFuture, "irai,iras,ira,irons,irez,iront,"},
      {"faire", T::kPresent, "fais,fais,fait,faisons,faites,font,"},
      {"venir", T::kSimplePast, "vins,vins,vint,vînmes,vîntes,vinrent,"},
      {"devenir", T::kPerfect, "suis devenu(e),es devenu(e),est devenu,sommes devenu(e)s,êtes devenu(e)(s),sont devenus,"},
      {"prescrire", T::kImperfect, "prescrivais,prescrivais,prescrivait,prescrivions,prescriviez,prescrivaient,"},
      {"comprendre", T::kSubjunctive, "comprenne,comprennes,comprenne,comprenions,compreniez,comprennent,"},
      {"recevoir", T::kPresent, "reçois,reçois,reçoit,recevons,recevez,reçoivent,"},
      {"connaître", T::kSimplePast, "connus,connus,connut,connûmes,connûtes,connurent,"},
      {"conduire", T::kConditional, "conduirais,conduirais,conduirait,conduirions,conduiriez,conduiraient,"},
      {"voir", T::kSubjunctive, "voie,voies,voie,voyions,voyiez,voient,"},
      {"mourir", T::kFuture, "mourrai,mourras,mourra,mourrons,mourrez,mourront,"},
      {"naître", T::kSimplePast, "naquis,naquis,naquit,naquîmes,naquîtes,naquirent,"},
      {"parler", T::kPerfect, "ai parlé,as parlé,a parlé,avons parlé,avez parlé,ont parlé,"},
  };
  for (const Case& c : cases) {
    const QVConjugation conj = Of(c.verb);
    // The expected text goes through CString like the forms themselves, so both sides reach
    // std::string the same way. The message names verb and tense because the loop would not tell
    // which row failed.
    EXPECT_EQ(Joined(conj.forms[c.tense]), std::string(CString(c.forms))) << c.verb << " " << TenseName(c.tense);
  }
}

// These verbs have parts that cannot be had from the infinitive by the rule of their ending.
TEST(Conjugator, ParticiplesImperativeGroupAndAuxiliary) {
  const QVConjugation manger = Of("manger");
  EXPECT_STREQ(manger.presentParticiple, "mangeant");
  EXPECT_STREQ(manger.pastParticiple, "mangé");
  EXPECT_STREQ(manger.imperative[0], "mange");
  EXPECT_EQ(manger.group, 1);
  // The stem "sach" serves the participle and the imperative alike.
  const QVConjugation savoir = Of("savoir");
  EXPECT_STREQ(savoir.presentParticiple, "sachant");
  EXPECT_STREQ(savoir.imperative[1], "sachons");
  EXPECT_EQ(savoir.group, 3);
  // A verb without an imperative must give empty texts, not forms made up by rule.
  const QVConjugation pouvoir = Of("pouvoir");
  EXPECT_TRUE(pouvoir.imperative[0].IsEmpty());
  // Ends in -ir but takes the endings of the first group in the imperative, with an irregular
  // participle.
  const QVConjugation ouvrir = Of("ouvrir");
  EXPECT_STREQ(ouvrir.pastParticiple, "ouvert");
  EXPECT_STREQ(ouvrir.imperative[0], "ouvre");
  const QVConjugation aller = Of("aller");
  EXPECT_TRUE(aller.etre);
  EXPECT_STREQ(aller.imperative[0], "va");
  EXPECT_EQ(Of("finir").group, 2);
}

// Two elisions are at work: "je" shortens before a vowel or the h of "habite", and "que" before
// "il" and "ils" but not before "je" or "nous". An accented vowel counts as a vowel, as "étais"
// shows.
TEST(Conjugator, PronounsElideBeforeAVowel) {
  EXPECT_STREQ(WithPronoun(0, "aime", FALSE), "j'aime");
  EXPECT_STREQ(WithPronoun(0, "habite", FALSE), "j'habite");
  EXPECT_STREQ(WithPronoun(0, "parle", FALSE), "je parle");
  EXPECT_STREQ(WithPronoun(0, "étais", FALSE), "j'étais");
  EXPECT_STREQ(WithPronoun(0, "aie", TRUE), "que j'aie");
  EXPECT_STREQ(WithPronoun(2, "soit", TRUE), "qu'il soit");
  EXPECT_STREQ(WithPronoun(5, "aillent", TRUE), "qu'ils aillent");
  EXPECT_STREQ(WithPronoun(3, "mangions", TRUE), "que nous mangions");
}

TEST(Conjugator, KnowsItsTableAndNothingElse) {
  QVConjugation c;
  // The infinitive comes back trimmed and in lower case, not as it was typed.
  EXPECT_TRUE(Conjugate("  Soigner ", c));
  EXPECT_STREQ(c.infinitive, "soigner");
  // "soigne" is a form and not an infinitive, and "parler parler" shows that only outer blanks are
  // dropped.
  for (const char* unknown : {"", "zzz", "appeler", "soigne", "parler parler"}) EXPECT_FALSE(Conjugate(unknown, c)) << unknown;
  // The list is in alphabetical order, accents aside, and every verb conjugates.
  std::set<std::string> seen;
  for (int i = 0; i < VerbCount(); ++i) {
    EXPECT_TRUE(Conjugate(Verb(i), c)) << Verb(i);
    // insert reports false for a verb already seen; the set holds strings, so texts are compared
    // and not pointers.
    EXPECT_TRUE(seen.insert(Verb(i)).second) << Verb(i);
    // All six persons are required, so an impersonal verb could not join the table without a
    // change here.
    for (int t = 0; t < T::kTenseCount; ++t)
      for (const CString& form : c.forms[t]) EXPECT_FALSE(form.IsEmpty()) << Verb(i);
  }
  // Only a lower bound, so adding verbs does not break the test.
  EXPECT_GT(VerbCount(), 100);
  // A verb sorting before this one would need a new expectation.
  EXPECT_STREQ(Verb(0), "accélérer");
  // One past the end must give an empty string; a null pointer would fail this comparison.
  EXPECT_STREQ(Verb(VerbCount()), "");
}

}  // namespace
