// CTime.

#include "mfc/CTime.h"

#include "datemath.h"

using namespace qv::mfc::date;

namespace {

Civil local_civil(std::time_t t, int64_t* secs_in_day, int64_t* days_out = nullptr) {
  int64_t local = utc_to_local(static_cast<int64_t>(t));
  int64_t days = local >= 0 ? local / 86400 : -((-local + 86399) / 86400);
  *secs_in_day = local - days * 86400;
  if (days_out) *days_out = days;
  return civil_from_days(days);
}

}  // namespace

CTime PASCAL CTime::GetCurrentTime() { return CTime(qv::clock::unix_time()); }

CTime::CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int) {
  int64_t local = days_from_civil(nYear, static_cast<unsigned>(nMonth), static_cast<unsigned>(nDay)) * 86400 +
                  static_cast<int64_t>(nHour) * 3600 + nMin * 60 + nSec;
  m_time = static_cast<std::time_t>(local_to_utc(local));
}

CTime::CTime(const SYSTEMTIME& st, int nDST)
    : CTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, nDST) {}

CTime::CTime(const FILETIME& ft, int) {
  uint64_t ticks = (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  int64_t secs = static_cast<int64_t>(ticks / 10000000ULL) - kFileTimeEpochSeconds;
  m_time = static_cast<std::time_t>(secs < 0 ? 0 : secs);
}

int CTime::GetYear() const {
  int64_t s;
  return local_civil(m_time, &s).year;
}
int CTime::GetMonth() const {
  int64_t s;
  return local_civil(m_time, &s).month;
}
int CTime::GetDay() const {
  int64_t s;
  return local_civil(m_time, &s).day;
}
int CTime::GetHour() const {
  int64_t s;
  local_civil(m_time, &s);
  return static_cast<int>(s / 3600);
}
int CTime::GetMinute() const {
  int64_t s;
  local_civil(m_time, &s);
  return static_cast<int>(s / 60 % 60);
}
int CTime::GetSecond() const {
  int64_t s;
  local_civil(m_time, &s);
  return static_cast<int>(s % 60);
}
int CTime::GetDayOfWeek() const {
  int64_t s, days;
  local_civil(m_time, &s, &days);
  return weekday(days) + 1;
}
