/*
 * Converts values by way of each family's reference unit and handles the French text around them.
 * The constant tables drive everything: a family and a unit are known by their positions in
 * kFamilies and its unit arrays, so the indexes ParseQuantity hands back go straight into Convert.
 * ParseQuantity cuts a text into number and symbol and leaves the number to ParseNumber. Nothing
 * here changes at run time, so calls may come in any order.
 */
#include "QVUnitConverter.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace qv::units {

namespace {

// With this floor the test in Convert is false for a finite reference, so families without a
// minimum need no special case.
constexpr double kNoMinimum = -std::numeric_limits<double>::infinity();
constexpr double kLargest = 1e15;

constexpr QVUnit kMass[] = {
    {"kg", "kilogramme", 1.0, 0.0},
    {"g", "gramme", 1e-3, 0.0},
    {"mg", "milligramme", 1e-6, 0.0},
    {"µg", "microgramme", 1e-9, 0.0},
    {"t", "tonne", 1e3, 0.0},
    {"lb", "livre anglaise", 0.45359237, 0.0},
    {"oz", "once", 0.028349523125, 0.0},
};

constexpr QVUnit kLength[] = {
    {"m", "mètre", 1.0, 0.0},
    {"km", "kilomètre", 1e3, 0.0},
    {"cm", "centimètre", 1e-2, 0.0},
    {"mm", "millimètre", 1e-3, 0.0},
    {"µm", "micromètre", 1e-6, 0.0},
    {"in", "pouce", 0.0254, 0.0},
    {"ft", "pied", 0.3048, 0.0},
    {"mi", "mille terrestre", 1609.344, 0.0},
};

constexpr QVUnit kVolume[] = {
    {"L", "litre", 1.0, 0.0},
    {"dL", "décilitre", 0.1, 0.0},
    {"cL", "centilitre", 0.01, 0.0},
    {"mL", "millilitre", 1e-3, 0.0},
    {"m³", "mètre cube", 1e3, 0.0},
    {"cm³", "centimètre cube", 1e-3, 0.0},
    {"gal", "gallon américain", 3.785411784, 0.0},
    {"fl oz", "once liquide américaine", 0.0295735295625, 0.0},
    {"c. à s.", "cuillère à soupe", 0.015, 0.0},
    {"c. à c.", "cuillère à café", 0.005, 0.0},
};

// Reference: the kelvin.
constexpr QVUnit kTemperature[] = {
    {"°C", "degré Celsius", 1.0, 273.15},
    {"°F", "degré Fahrenheit", 5.0 / 9.0, 273.15 - 32.0 * 5.0 / 9.0},
    {"K", "kelvin", 1.0, 0.0},
};

constexpr QVUnit kPressure[] = {
    {"mmHg", "millimètre de mercure", 133.322387415, 0.0},
    {"cmH2O", "centimètre d'eau", 98.0665, 0.0},
    {"kPa", "kilopascal", 1e3, 0.0},
    {"hPa", "hectopascal", 1e2, 0.0},
    {"Pa", "pascal", 1.0, 0.0},
    {"bar", "bar", 1e5, 0.0},
    {"atm", "atmosphère", 101325.0, 0.0},
    {"psi", "livre par pouce carré", 6894.757293168361, 0.0},
};

constexpr QVUnit kEnergy[] = {
    {"kcal", "kilocalorie", 4184.0, 0.0},
    {"cal", "calorie", 4.184, 0.0},
    {"kJ", "kilojoule", 1e3, 0.0},
    {"J", "joule", 1.0, 0.0},
    {"Wh", "wattheure", 3600.0, 0.0},
    {"kWh", "kilowattheure", 3.6e6, 0.0},
};

// N is deduced from the array, so a unit added to a table is counted without further edits.
template <int N>
constexpr QVUnitFamily Family(const char* name, const QVUnit (&units)[N], double minimum = kNoMinimum) {
  return {name, units, N, minimum};
}

// The order is part of the interface: callers pass these positions, and the tests use family 0 as
// mass. Only temperature has a floor, so negative masses or lengths convert.
const QVUnitFamily kFamilies[] = {
    Family("Masse", kMass),
    Family("Longueur", kLength),
    Family("Volume", kVolume),
    Family("Température", kTemperature, 0.0),
    Family("Pression", kPressure),
    Family("Énergie", kEnergy),
};

constexpr int kFamilyCount = static_cast<int>(sizeof kFamilies / sizeof kFamilies[0]);

// '\xA0' is the no-break space of Windows-1252.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\xA0'; }

}  // namespace

int FamilyCount() { return kFamilyCount; }

const QVUnitFamily& Family(int index) { return kFamilies[index]; }

BOOL Convert(int family, int from, int to, double value, double& out) {
  if (family < 0 || family >= kFamilyCount || !std::isfinite(value)) return FALSE;
  const QVUnitFamily& f = kFamilies[family];
  // The unit bounds depend on the family, so they can be tested only after its index has passed.
  if (from < 0 || from >= f.count || to < 0 || to >= f.count) return FALSE;
  // 37 °C becomes 310.15 K; for °F the offset 255.372 is taken off and the rest divided by 5/9,
  // which gives 98.6.
  const double reference = value * f.units[from].factor + f.units[from].offset;
  // A rounding error of the offsets must not turn 0 K into an impossible value.
  if (reference < f.minimum - 1e-9) return FALSE;
  out = (reference - f.units[to].offset) / f.units[to].factor;
  // Subtracting offsets can leave a tiny residue where zero is meant, as for 32 °F in °C. Results
  // this small are reported as zero.
  if (std::fabs(out) < 1e-12) out = 0.0;
  // A huge value can overflow in the division. out is already written by then, so it counts only
  // on TRUE.
  return std::isfinite(out);
}

BOOL ParseNumber(const CString& text, double& value) {
  const int n = text.GetLength();
  int i = 0;
  while (i < n && IsBlank(text[i])) ++i;
  bool negative = false;
  // The sign must touch the number: "- 4" stops the digit loop at the blank and is refused.
  if (i < n && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  double whole = 0.0, scale = 1.0;
  int digits = 0;
  bool decimal = false;
  for (; i < n; ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      ++digits;
      // Leading zeros and decimals count towards the 18 digits too.
      if (digits > 18) return FALSE;
      if (decimal) {
        scale /= 10.0;
        // For "37,5" whole is 37 when the comma comes, then 5 x 0.1 is added.
        whole += (c - '0') * scale;
      } else {
        whole = whole * 10.0 + (c - '0');
      }
    } else if ((c == ',' || c == '.') && !decimal) {
      decimal = true;
    } else {
      break;
    }
  }
  while (i < n && IsBlank(text[i])) ++i;
  // Leftover characters, such as a second comma, fail here, and so does a text without digits. The
  // bound is tested before the sign is applied, so it holds on both sides.
  if (i != n || digits == 0 || whole > kLargest) return FALSE;
  value = negative ? -whole : whole;
  return TRUE;
}

CString FormatNumber(double value) {
  if (!std::isfinite(value)) return "?";
  if (value == 0.0) return "0";
  const double magnitude = std::fabs(value);
  char buffer[64];
  if (magnitude >= 1e-4 && magnitude < 1e10) {
    // Six significant digits, never an exponent.
    const int exponent = static_cast<int>(std::floor(std::log10(magnitude)));
    // 98.6 has exponent 1, hence four decimals: "98.6000", trimmed below to "98,6".
    int decimals = 5 - exponent;
    if (decimals < 0) decimals = 0;
    if (decimals > 9) decimals = 9;
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    CString text(buffer);
    // Without this test the zero of "-40" would be trimmed as well.
    if (text.Find('.') >= 0) {
      text.TrimRight('0');
      text.TrimRight('.');
    }
    text.Replace('.', ',');
    return text == "-0" ? CString("0") : text;
  }
  std::snprintf(buffer, sizeof buffer, "%.4e", value);
  CString text(buffer);
  const int e = text.Find('e');
  CString mantissa = text.Left(e);
  if (mantissa.Find('.') >= 0) {
    mantissa.TrimRight('0');
    mantissa.TrimRight('.');
  }
  mantissa.Replace('.', ',');
  // atoi drops the plus sign and leading zeros of the exponent: "e-09" gives -9.
  const int power = std::atoi(static_cast<LPCSTR>(text) + e + 1);
  CString out;
  out.Format("%s × 10^%d", static_cast<LPCSTR>(mantissa), power);
  return out;
}

BOOL ParseQuantity(const CString& text, int& family, int& unit, double& value, BOOL& hasValue) {
  CString t = text;
  t.Replace('\xA0', ' ');
  t.TrimLeft();
  t.TrimRight();
  if (t.IsEmpty() || t.GetLength() > 64) return FALSE;
  // The number is the longest head made of number characters.
  int split = 0;
  while (split < t.GetLength()) {
    const char c = t[split];
    // A sign counts only in first place, so "5-3 kg" leaves "-3 kg" as the symbol and matches
    // nothing.
    if ((c >= '0' && c <= '9') || c == ',' || c == '.' || ((c == '-' || c == '+') && split == 0))
      ++split;
    else
      break;
  }
  CString number = t.Left(split);
  CString symbol = t.Mid(split);
  symbol.TrimLeft();
  // Written even when the call then fails; family, unit and value change only on a match.
  hasValue = !number.IsEmpty();
  double v = 0.0;
  if (hasValue && !ParseNumber(number, v)) return FALSE;
  if (symbol.IsEmpty()) return FALSE;
  // Exact symbols first, then without regard to case, then names.
  for (int pass = 0; pass < 3; ++pass) {
    // The passes enclose the families, so an exact symbol in the last family wins over a looser
    // match in the first.
    for (int f = 0; f < kFamilyCount; ++f) {
      for (int u = 0; u < kFamilies[f].count; ++u) {
        const QVUnit& candidate = kFamilies[f].units[u];
        const bool match = pass == 0   ? symbol == candidate.symbol
                           : pass == 1 ? symbol.CompareNoCase(candidate.symbol) == 0
                                       : symbol.CompareNoCase(candidate.name) == 0;
        if (!match) continue;
        family = f;
        unit = u;
        value = v;
        return TRUE;
      }
    }
  }
  return FALSE;
}

}  // namespace qv::units
