// File times, system times and the clock's wall time.

#include "kernel/winbase.h"
#include "kernel_internal.h"

using namespace qv::kernel;

namespace {

constexpr uint64_t kTicksPerMs = 10'000;
constexpr uint64_t kTicksPerDay = 864'000'000'000ull;
// Days from 0000-03-01 (proleptic) to 1601-01-01.
constexpr int64_t kDaysTo1601 = 719468 - 134774;

// Days since 1601-01-01 of a civil date (proleptic Gregorian).
int64_t days_from_civil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  auto yoe = static_cast<unsigned>(y - era * 400);
  unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - kDaysTo1601;
}

void civil_from_days(int64_t days, int& y, unsigned& m, unsigned& d) {
  int64_t z = days + kDaysTo1601;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  auto doe = static_cast<unsigned>(z - era * 146097);
  unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned days_in_month(int y, unsigned m) {
  static const unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap(y) ? 29 : kDays[m - 1];
}

SYSTEMTIME system_time_of(uint64_t ft) {
  SYSTEMTIME s{};
  auto days = static_cast<int64_t>(ft / kTicksPerDay);
  uint64_t rest = ft % kTicksPerDay;
  int y;
  unsigned m, d;
  civil_from_days(days, y, m, d);
  s.wYear = static_cast<WORD>(y);
  s.wMonth = static_cast<WORD>(m);
  s.wDay = static_cast<WORD>(d);
  s.wDayOfWeek = static_cast<WORD>((days + 1) % 7);  // 1601-01-01 was a Monday
  uint64_t ms = rest / kTicksPerMs;
  s.wHour = static_cast<WORD>(ms / 3'600'000);
  s.wMinute = static_cast<WORD>(ms / 60'000 % 60);
  s.wSecond = static_cast<WORD>(ms / 1000 % 60);
  s.wMilliseconds = static_cast<WORD>(ms % 1000);
  return s;
}

uint64_t now_filetime() {
  int64_t ms = qv::clock::wall_ms();
  return static_cast<uint64_t>(ms + 11'644'473'600'000ll) * kTicksPerMs;
}

int64_t offset_ticks(uint64_t utc_ft) {
  int64_t wall_ms = static_cast<int64_t>(utc_ft / kTicksPerMs) - 11'644'473'600'000ll;
  return static_cast<int64_t>(qv::clock::local_offset_minutes(wall_ms)) * 60 * 1000 * static_cast<int64_t>(kTicksPerMs);
}

}  // namespace

BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime) {
  if (!lpFileTime || !lpSystemTime || (lpFileTime->dwHighDateTime & 0x80000000u)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *lpSystemTime = system_time_of(filetime_value(*lpFileTime));
  return TRUE;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* s, LPFILETIME lpFileTime) {
  if (!s || !lpFileTime || s->wYear < 1601 || s->wYear > 30827 || s->wMonth < 1 || s->wMonth > 12 || s->wDay < 1 ||
      s->wDay > days_in_month(s->wYear, s->wMonth) || s->wHour > 23 || s->wMinute > 59 || s->wSecond > 59 ||
      s->wMilliseconds > 999) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  int64_t days = days_from_civil(s->wYear, s->wMonth, s->wDay);
  uint64_t ms = ((uint64_t{s->wHour} * 60 + s->wMinute) * 60 + s->wSecond) * 1000 + s->wMilliseconds;
  *lpFileTime = make_filetime(static_cast<uint64_t>(days) * kTicksPerDay + ms * kTicksPerMs);
  return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime) {
  if (!lpFileTime || !lpLocalFileTime) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  uint64_t v = filetime_value(*lpFileTime);
  *lpLocalFileTime = make_filetime(static_cast<uint64_t>(static_cast<int64_t>(v) + offset_ticks(v)));
  return TRUE;
}

BOOL LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime, LPFILETIME lpFileTime) {
  if (!lpFileTime || !lpLocalFileTime) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  uint64_t v = filetime_value(*lpLocalFileTime);
  *lpFileTime = make_filetime(static_cast<uint64_t>(static_cast<int64_t>(v) - offset_ticks(v)));
  return TRUE;
}

LONG CompareFileTime(const FILETIME* a, const FILETIME* b) {
  uint64_t va = filetime_value(*a), vb = filetime_value(*b);
  return va < vb ? -1 : va > vb ? 1 : 0;
}

void GetSystemTime(LPSYSTEMTIME lpSystemTime) {
  if (lpSystemTime) *lpSystemTime = system_time_of(now_filetime());
}

void GetLocalTime(LPSYSTEMTIME lpSystemTime) {
  if (!lpSystemTime) return;
  uint64_t ft = now_filetime();
  *lpSystemTime = system_time_of(static_cast<uint64_t>(static_cast<int64_t>(ft) + offset_ticks(ft)));
}

void GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime) {
  if (lpSystemTimeAsFileTime) *lpSystemTimeAsFileTime = make_filetime(now_filetime());
}
