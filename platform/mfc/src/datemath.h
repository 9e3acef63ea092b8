#pragma once
// Proleptic Gregorian calendar arithmetic shared by CTime and COleDateTime.

#include <cstdint>

#include "base/clock.h"

namespace qv::mfc::date {

// Days since 1970-01-01 of a civil date.
constexpr int64_t days_from_civil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

struct Civil {
  int year;
  int month;
  int day;
};

constexpr Civil civil_from_days(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return Civil{static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

constexpr bool is_leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

constexpr int days_in_month(int y, int m) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && is_leap(y) ? 29 : kDays[m - 1];
}

// 0 = Sunday.
constexpr int weekday(int64_t days_since_1970) {
  int64_t w = (days_since_1970 + 4) % 7;
  return static_cast<int>(w < 0 ? w + 7 : w);
}

// Seconds between 1601-01-01 and 1970-01-01.
constexpr int64_t kFileTimeEpochSeconds = 11644473600LL;

// Local time is UTC shifted by the clock's offset at that moment.
inline int64_t utc_to_local(int64_t utc_seconds) {
  return utc_seconds + static_cast<int64_t>(qv::clock::local_offset_minutes(utc_seconds * 1000)) * 60;
}
inline int64_t local_to_utc(int64_t local_seconds) {
  int64_t guess = local_seconds - static_cast<int64_t>(qv::clock::local_offset_minutes(local_seconds * 1000)) * 60;
  return local_seconds - static_cast<int64_t>(qv::clock::local_offset_minutes(guess * 1000)) * 60;
}

}  // namespace qv::mfc::date
