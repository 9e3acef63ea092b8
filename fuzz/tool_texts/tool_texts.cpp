// The texts the tool renderers are handed (LoadDocument, restored states):
// a quantity or unit for the converter, a verb for the conjugation table.
#include <cstddef>
#include <cstdint>

#include "QVConjugator.h"
#include "QVUnitConverter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const CString text(reinterpret_cast<const char*>(data), static_cast<int>(size));
  int family = 0, unit = 0;
  double value = 0.0;
  BOOL hasValue = FALSE;
  if (qv::units::ParseQuantity(text, family, unit, value, hasValue)) {
    for (int to = 0; to < qv::units::Family(family).count; ++to) {
      double out = 0.0;
      if (qv::units::Convert(family, unit, to, value, out)) qv::units::FormatNumber(out);
    }
  }
  if (qv::units::ParseNumber(text, value)) qv::units::FormatNumber(value);
  QVConjugation conjugation;
  if (qv::conjugation::Conjugate(text, conjugation))
    for (int person = 0; person < 6; ++person)
      qv::conjugation::WithPronoun(person, conjugation.forms[QVConjugation::kSubjunctive][person], TRUE);
  return 0;
}
