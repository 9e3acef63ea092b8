#include <gtest/gtest.h>

#include <limits>

#include "base/clock.h"
#include "mfc/afx.h"

namespace {

TEST(COleDateTime, PartsRoundTrip) {
  const struct {
    int y, mo, d, h, mi, s;
    double date;
  } cases[] = {
      {1899, 12, 30, 0, 0, 0, 0.0},
      {1899, 12, 31, 12, 0, 0, 1.5},
      {1899, 12, 29, 6, 0, 0, -1.25},
      {1900, 1, 1, 0, 0, 0, 2.0},
      {2000, 2, 29, 0, 0, 0, 36585.0},
      {100, 1, 1, 0, 0, 0, -657434.0},
      {9999, 12, 31, 0, 0, 0, 2958465.0},
  };
  for (const auto& c : cases) {
    COleDateTime dt(c.y, c.mo, c.d, c.h, c.mi, c.s);
    EXPECT_EQ(dt.GetStatus(), COleDateTime::valid);
    EXPECT_DOUBLE_EQ(static_cast<DATE>(dt), c.date) << c.y << "-" << c.mo << "-" << c.d;
    COleDateTime back(c.date);
    EXPECT_EQ(back.GetYear(), c.y);
    EXPECT_EQ(back.GetMonth(), c.mo);
    EXPECT_EQ(back.GetDay(), c.d);
    EXPECT_EQ(back.GetHour(), c.h);
    EXPECT_EQ(back.GetMinute(), c.mi);
    EXPECT_EQ(back.GetSecond(), c.s);
  }
}

TEST(COleDateTime, InvalidPartsAndDates) {
  EXPECT_EQ(COleDateTime(2001, 2, 29, 0, 0, 0).GetStatus(), COleDateTime::invalid);
  EXPECT_EQ(COleDateTime(2000, 13, 1, 0, 0, 0).GetStatus(), COleDateTime::invalid);
  EXPECT_EQ(COleDateTime(2000, 1, 1, 24, 0, 0).GetStatus(), COleDateTime::invalid);
  EXPECT_EQ(COleDateTime(99, 1, 1, 0, 0, 0).GetStatus(), COleDateTime::invalid);
  COleDateTime far(1e9);  // a DATE is taken as it is, its parts are not
  EXPECT_EQ(far.GetStatus(), COleDateTime::valid);
  EXPECT_EQ(far.GetYear(), -1);
  EXPECT_EQ(far.GetDayOfWeek(), -1);
  EXPECT_EQ(COleDateTime(std::numeric_limits<double>::quiet_NaN()).GetSecond(), -1);
  COleDateTime dt;
  EXPECT_EQ(dt.SetDate(2004, 3, 15), 0);
  EXPECT_EQ(dt.SetTime(25, 0, 0), 1);
  EXPECT_EQ(dt.GetStatus(), COleDateTime::invalid);
}

TEST(COleDateTime, RoundsToTheSecondAndWeekdays) {
  COleDateTime dt(2004, 3, 15, 23, 59, 59);
  COleDateTime almost(static_cast<DATE>(dt) + 0.9 / 86400.0);
  EXPECT_EQ(almost.GetDay(), 16);
  EXPECT_EQ(almost.GetHour(), 0);
  EXPECT_EQ(COleDateTime(2004, 3, 15, 0, 0, 0).GetDayOfWeek(), 2);  // a Monday
  EXPECT_EQ(COleDateTime(2004, 3, 1, 0, 0, 0).GetDayOfYear(), 61);
}

TEST(COleDateTime, OrderIsTimeOrderBeforeTheEpoch) {
  COleDateTime a(-1.25), b(-1.5), c(0.5);
  EXPECT_TRUE(a < b);  // 06:00 before 12:00 on the same day
  EXPECT_TRUE(b < c);
  EXPECT_TRUE(c > a);
  EXPECT_TRUE(a <= a);
  EXPECT_TRUE(a == COleDateTime(-1.25));
  EXPECT_TRUE(a != b);
}

TEST(COleDateTime, FormatAndSources) {
  COleDateTime dt(2004, 3, 5, 9, 7, 3);
  EXPECT_EQ(dt.Format("%d/%m/%Y %H:%M:%S"), "05/03/2004 09:07:03");
  EXPECT_EQ(dt.Format("%A %B %j"), "Friday March 065");
  EXPECT_EQ(COleDateTime(1e9).Format("%Y"), "");
  SYSTEMTIME st{2004, 3, 5, 5, 9, 7, 3, 0};
  EXPECT_EQ(COleDateTime(st), dt);
  // 2004-03-05 09:07:03 UTC as a FILETIME (local time is UTC under the virtual clock).
  qv::clock::use_virtual(true);
  ULONGLONG ticks = (1078477623ULL + 11644473600ULL) * 10000000ULL;
  FILETIME ft{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  EXPECT_EQ(COleDateTime(ft), dt);
  EXPECT_EQ(COleDateTime(static_cast<std::time_t>(1078477623)), dt);
  COleDateTime now = COleDateTime::GetCurrentTime();
  EXPECT_EQ(now.GetYear(), 2004);
  EXPECT_EQ(now.GetMonth(), 3);
  EXPECT_EQ(now.GetDay(), 15);
  EXPECT_EQ(now.GetHour(), 9);
  CTime t(ft);
  EXPECT_EQ(t.GetTime(), 1078477623);
  EXPECT_EQ(t.GetYear(), 2004);
  EXPECT_EQ(t.GetHour(), 9);
  EXPECT_EQ(t.GetDayOfWeek(), 6);
  EXPECT_EQ(CTime(2004, 3, 5, 9, 7, 3), t);
  EXPECT_EQ(CTime::GetCurrentTime().GetTime(), 1079343000);
  qv::clock::use_virtual(false);
}

}  // namespace
