// COleDateTime and its archive form.

#include "mfc/COleDateTime.h"

#include <cmath>
#include <cstring>

#include "datemath.h"
#include "mfc/CArchive.h"

using namespace qv::mfc::date;

namespace {

// Days from 1970-01-01 to the DATE epoch 1899-12-30.
constexpr int64_t kDateEpoch = days_from_civil(1899, 12, 30);
// 0100-01-01 and the day after 9999-12-31, in DATE days.
constexpr double kMinDate = static_cast<double>(days_from_civil(100, 1, 1) - kDateEpoch);
constexpr double kMaxDate = static_cast<double>(days_from_civil(9999, 12, 31) - kDateEpoch);
constexpr double kHalfSecond = 1.0 / 172800.0;

struct Parts {
  int year, month, day, hour, minute, second;
  int dayOfWeek;  // 0 = Sunday
  int dayOfYear;  // 1-based
};

bool parts_from_date(DATE dt, Parts& p) {
  if (!(dt > kMinDate - 1.0 && dt < kMaxDate + 1.0)) return false;  // also NaN
  // Round to the nearest second, away from the epoch.
  double rounded = dt + (dt > 0 ? kHalfSecond : -kHalfSecond);
  int64_t days = static_cast<int64_t>(rounded);  // towards the epoch
  double frac = std::fabs(rounded - static_cast<double>(days));
  int secs = static_cast<int>(frac * 86400.0);
  if (secs > 86399) secs = 86399;
  int64_t unixDays = days + kDateEpoch;
  Civil c = civil_from_days(unixDays);
  if (c.year < 100 || c.year > 9999) return false;
  p.year = c.year;
  p.month = c.month;
  p.day = c.day;
  p.hour = secs / 3600;
  p.minute = secs / 60 % 60;
  p.second = secs % 60;
  p.dayOfWeek = weekday(unixDays);
  p.dayOfYear = static_cast<int>(unixDays - days_from_civil(c.year, 1, 1)) + 1;
  return true;
}

bool date_from_parts(int y, int mo, int d, int h, int mi, int s, DATE& dt) {
  if (y < 100 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > days_in_month(y, mo) || h < 0 || h > 23 ||
      mi < 0 || mi > 59 || s < 0 || s > 59)
    return false;
  int64_t nDate = days_from_civil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) - kDateEpoch;
  double time = (h * 3600.0 + mi * 60.0 + s) / 86400.0;
  dt = static_cast<double>(nDate) + (nDate >= 0 ? time : -time);
  return true;
}

// A DATE on a continuous scale (before the epoch the time counts back).
double linear(DATE dt) {
  if (dt >= 0) return dt;
  double whole = std::ceil(dt);
  return whole - (dt - whole);
}

}  // namespace

COleDateTime PASCAL COleDateTime::GetCurrentTime() { return COleDateTime(qv::clock::unix_time()); }

// As MFC: a DATE is taken as valid; parts of one outside the calendar's
// range read as -1.
const COleDateTime& COleDateTime::operator=(DATE dtSrc) {
  m_dt = dtSrc;
  m_status = valid;
  return *this;
}

const COleDateTime& COleDateTime::operator=(std::time_t timeSrc) {
  int64_t local = utc_to_local(static_cast<int64_t>(timeSrc));
  int64_t days = local >= 0 ? local / 86400 : -((-local + 86399) / 86400);
  int64_t secs = local - days * 86400;
  Civil c = civil_from_days(days);
  SetDateTime(c.year, c.month, c.day, static_cast<int>(secs / 3600), static_cast<int>(secs / 60 % 60),
              static_cast<int>(secs % 60));
  return *this;
}

const COleDateTime& COleDateTime::operator=(const SYSTEMTIME& st) {
  SetDateTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
  return *this;
}

const COleDateTime& COleDateTime::operator=(const FILETIME& ft) {
  uint64_t ticks = (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  int64_t secs = static_cast<int64_t>(ticks / 10000000ULL) - kFileTimeEpochSeconds;
  return *this = static_cast<std::time_t>(secs);
}

int COleDateTime::SetDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec) {
  DATE dt;
  if (date_from_parts(nYear, nMonth, nDay, nHour, nMin, nSec, dt)) {
    m_dt = dt;
    m_status = valid;
    return 0;
  }
  m_dt = 0;
  m_status = invalid;
  return 1;
}

#define QV_DATE_PART(name, expr)   \
  int COleDateTime::name() const { \
    Parts p;                       \
    if (m_status != valid || !parts_from_date(m_dt, p)) return -1; \
    return expr;                   \
  }
QV_DATE_PART(GetYear, p.year)
QV_DATE_PART(GetMonth, p.month)
QV_DATE_PART(GetDay, p.day)
QV_DATE_PART(GetHour, p.hour)
QV_DATE_PART(GetMinute, p.minute)
QV_DATE_PART(GetSecond, p.second)
QV_DATE_PART(GetDayOfWeek, p.dayOfWeek + 1)
QV_DATE_PART(GetDayOfYear, p.dayOfYear)
#undef QV_DATE_PART

bool COleDateTime::operator<(const COleDateTime& date) const { return linear(m_dt) < linear(date.m_dt); }

CString COleDateTime::Format(LPCSTR lpszFormat) const {
  Parts p;
  if (m_status != valid || !parts_from_date(m_dt, p) || lpszFormat == nullptr) return CString();
  std::tm t{};
  t.tm_year = p.year - 1900;
  t.tm_mon = p.month - 1;
  t.tm_mday = p.day;
  t.tm_hour = p.hour;
  t.tm_min = p.minute;
  t.tm_sec = p.second;
  t.tm_wday = p.dayOfWeek;
  t.tm_yday = p.dayOfYear - 1;
  t.tm_isdst = 0;
  char buf[512];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  size_t n = std::strftime(buf, sizeof buf, lpszFormat, &t);
#pragma GCC diagnostic pop
  return CString(buf, static_cast<int>(n));
}

CArchive& AFXAPI operator<<(CArchive& ar, COleDateTime dateSrc) {
  ar << static_cast<LONG>(dateSrc.m_status);
  return ar << dateSrc.m_dt;
}

CArchive& AFXAPI operator>>(CArchive& ar, COleDateTime& dateSrc) {
  LONG lStatus;
  ar >> lStatus;
  ar >> dateSrc.m_dt;
  dateSrc.m_status = (lStatus == COleDateTime::valid || lStatus == COleDateTime::null)
                         ? static_cast<COleDateTime::DateTimeStatus>(lStatus)
                         : COleDateTime::invalid;
  return ar;
}
