#pragma once
// COleDateTime: an automation DATE (days since 1899-12-30; for dates before
// it the integer part counts back and the fraction is the time of day
// forward) with a status, valid from year 100 to 9999.

#include <ctime>

#include "mfc/CString.h"

typedef double DATE;
class CArchive;

class COleDateTime {
 public:
  enum DateTimeStatus { valid = 0, invalid = 1, null = 2 };

  // Now, in local time.
  static COleDateTime PASCAL GetCurrentTime();

  COleDateTime() = default;
  // Valid whatever the value (as MFC); the parts of a date outside years
  // 100 to 9999 read as -1.
  COleDateTime(DATE dtSrc) { *this = dtSrc; }
  // Local time of a time_t.
  COleDateTime(std::time_t timeSrc) { *this = timeSrc; }
  COleDateTime(const SYSTEMTIME& systimeSrc) { *this = systimeSrc; }
  // A UTC file time, shown in local time.
  COleDateTime(const FILETIME& filetimeSrc) { *this = filetimeSrc; }
  COleDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec) {
    SetDateTime(nYear, nMonth, nDay, nHour, nMin, nSec);
  }

  const COleDateTime& operator=(DATE dtSrc);
  const COleDateTime& operator=(std::time_t timeSrc);
  const COleDateTime& operator=(const SYSTEMTIME& systimeSrc);
  const COleDateTime& operator=(const FILETIME& filetimeSrc);

  DateTimeStatus GetStatus() const { return m_status; }
  void SetStatus(DateTimeStatus status) { m_status = status; }
  operator DATE() const { return m_dt; }

  // Each returns 0 and sets a valid date, or returns 1 and marks the date
  // invalid when a part is out of range.
  int SetDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec);
  int SetDate(int nYear, int nMonth, int nDay) { return SetDateTime(nYear, nMonth, nDay, 0, 0, 0); }
  int SetTime(int nHour, int nMin, int nSec) { return SetDateTime(1899, 12, 30, nHour, nMin, nSec); }

  // Parts rounded to the second; -1 for a date that is not valid or out of
  // range.
  int GetYear() const;
  int GetMonth() const;
  int GetDay() const;
  int GetHour() const;
  int GetMinute() const;
  int GetSecond() const;
  int GetDayOfWeek() const;  // 1 = Sunday
  int GetDayOfYear() const;  // 1 = January 1st

  // Equality compares status and value; the order is that of time, also
  // for dates before 1899-12-30.
  bool operator==(const COleDateTime& date) const { return m_status == date.m_status && m_dt == date.m_dt; }
  bool operator!=(const COleDateTime& date) const { return !(*this == date); }
  bool operator<(const COleDateTime& date) const;
  bool operator>(const COleDateTime& date) const { return date < *this; }
  bool operator<=(const COleDateTime& date) const { return !(date < *this); }
  bool operator>=(const COleDateTime& date) const { return !(*this < date); }

  // strftime codes (C locale names); empty for a null, invalid or
  // out-of-range date.
  CString Format(LPCSTR lpszFormat) const;

  DATE m_dt = 0;
  DateTimeStatus m_status = valid;
};

// The archive form: the status as a LONG, then the DATE as a double. A
// status outside the three known values loads as invalid.
CArchive& AFXAPI operator<<(CArchive& ar, COleDateTime dateSrc);
CArchive& AFXAPI operator>>(CArchive& ar, COleDateTime& dateSrc);
