#pragma once
// The unit converter's tables and arithmetic: six families of units a
// reader of a medical encyclopedia meets (mass, length, volume, temperature,
// pressure, energy), each unit defined by how a value becomes the family's
// reference unit (reference = value x factor + offset). Texts are
// Windows-1252; numbers are read and written the French way (decimal comma,
// a full stop accepted on input).

#include "mfc/CString.h"

struct QVUnit {
  const char* symbol;  // "mg", "°C", "mmHg"
  const char* name;    // "milligramme"
  double factor;       // to the family's reference unit
  double offset;
};

struct QVUnitFamily {
  const char* name;  // "Masse"
  const QVUnit* units;
  int count;
  // Values below this in the reference unit do not exist (absolute zero
  // for temperatures); -infinity elsewhere.
  double minimum;
};

namespace qv::units {

int FamilyCount();
// The family of an index (the caller keeps it below FamilyCount()).
const QVUnitFamily& Family(int index);

// value in unit from of family into unit to. FALSE for indexes out of range
// or a value the family cannot hold (below absolute zero, not finite).
BOOL Convert(int family, int from, int to, double value, double& out);

// A decimal number: an optional sign, digits with at most one decimal comma
// or full stop, blanks around. FALSE for anything else (and for numbers
// beyond +/-1e15, which no conversion here needs).
BOOL ParseNumber(const CString& text, double& value);
// At most six significant digits, trailing zeros dropped, decimal comma;
// very large or small magnitudes in powers of ten ("1,5 × 10^-9").
CString FormatNumber(double value);

// A quantity as a renderer hands it over: "37,5 °C", "5mg", "120 mmHg", or
// a unit alone ("kcal"). Units are found by symbol (exact case first, then
// without regard to case) or by name. FALSE when no unit of any family
// matches or the number is not one; hasValue tells whether a number came.
BOOL ParseQuantity(const CString& text, int& family, int& unit, double& value, BOOL& hasValue);

}  // namespace qv::units
