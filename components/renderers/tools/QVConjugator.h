#pragma once
// The conjugation tool's verbs: a table of French verbs (regular verbs of
// the first and second groups, the usual irregular verbs and their
// families) conjugated in the simple tenses of the indicative, the present
// subjunctive, the imperative and the perfect, with their participles.
// Texts are Windows-1252. A verb outside the table is refused rather than
// guessed.

#include "mfc/CString.h"

struct QVConjugation {
  // The tenses of the six persons, in this order.
  enum Tense { kPresent, kImperfect, kSimplePast, kFuture, kConditional, kSubjunctive, kPerfect, kTenseCount };

  CString infinitive;
  int group = 1;         // 1, 2 or 3
  BOOL etre = FALSE;     // the perfect takes "être"
  CString forms[kTenseCount][6];  // the verb forms alone ("parle", "suis allé(e)")
  CString imperative[3];          // tu, nous, vous; empty when the verb has none
  CString presentParticiple;
  CString pastParticiple;
};

namespace qv::conjugation {

// The verb's conjugation; FALSE (out untouched) for a verb outside the
// table. Blanks around and upper case are forgiven.
BOOL Conjugate(const CString& verb, QVConjugation& out);
// A form with its subject pronoun (person 0 to 5): "je parle", "j'aime",
// "il parle", and with "que" for the subjunctive ("qu'il parle").
CString WithPronoun(int person, const CString& form, BOOL subjunctive);
// The verbs of the table, in alphabetical order.
int VerbCount();
const char* Verb(int index);
// The French name of a tense ("Présent", "Passé simple"...).
const char* TenseName(int tense);

}  // namespace qv::conjugation
