#pragma once
// CTime: an absolute time as seconds since 1970-01-01 UTC (time_t), read
// and built in local time. Local time follows the layer's clock
// (qv::clock::local_offset_minutes), so it is UTC under the virtual clock.

#include <ctime>

#include "mfc/afxdefs.h"

class CTime {
 public:
  static CTime PASCAL GetCurrentTime();

  CTime() = default;
  CTime(std::time_t time) : m_time(time) {}
  // Local time parts; nDST is accepted for compatibility and not used.
  CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST = -1);
  CTime(const SYSTEMTIME& sysTime, int nDST = -1);
  // A UTC file time.
  CTime(const FILETIME& fileTime, int nDST = -1);

  std::time_t GetTime() const { return m_time; }
  int GetYear() const;
  int GetMonth() const;
  int GetDay() const;
  int GetHour() const;
  int GetMinute() const;
  int GetSecond() const;
  int GetDayOfWeek() const;  // 1 = Sunday

  bool operator==(CTime time) const { return m_time == time.m_time; }
  bool operator!=(CTime time) const { return m_time != time.m_time; }
  bool operator<(CTime time) const { return m_time < time.m_time; }
  bool operator>(CTime time) const { return m_time > time.m_time; }
  bool operator<=(CTime time) const { return m_time <= time.m_time; }
  bool operator>=(CTime time) const { return m_time >= time.m_time; }

 private:
  std::time_t m_time = 0;
};
