/*
 * Checks CJulianDay's static conversions. Day.month.year texts become Julian day numbers, with
 * 1582 October 5 to 14 refused, negative years for BC and no year 0. Time texts become day
 * fractions. Numbers convert back to zero-padded date and time texts. Other tests cover the
 * leap-year rule of each calendar era, ConvertDateTime, date-time text checks and reordering into
 * month/day/year. Round trips over long ranges check that both directions agree day by day.
 */
#include "datecore/JulianDay.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using J = CJulianDay;

TEST(JulianDay, DatesToJulianDays)
{
    EXPECT_EQ(J::DateToJulianDay(L"1.1.2000"), 2451545.0);
    // The calendar reform removed 5 to 14 October 1582: the 4th is followed by the 15th.
    EXPECT_EQ(J::DateToJulianDay(L"4.10.1582"), 2299160.0);
    EXPECT_EQ(J::DateToJulianDay(L"15.10.1582"), 2299161.0);
    for (const wchar_t* removed : { L"5.10.1582", L"10.10.1582", L"14.10.1582" }) {
        EXPECT_EQ(J::DateToJulianDay(removed), -1.0) << removed;
        EXPECT_FALSE(J::IsValidDateText(removed)) << removed;
    }
    // Day zero is 1 January 4713 BC, written with the negative year.
    EXPECT_EQ(J::DateToJulianDay(L"1.1.-4713"), 0.0);
    EXPECT_EQ(J::DateToJulianDay(L"17.11.1858"), 2400001.0);
    // Year -1 comes straight before year 1, so 31.12.-1 and 1.1.1 are consecutive numbers.
    EXPECT_EQ(J::DateToJulianDay(L"1.1.1"), 1721424.0);
    EXPECT_EQ(J::DateToJulianDay(L"31.12.-1"), 1721423.0);
    EXPECT_EQ(J::DateToJulianDay(L"1.1.0"), -1.0);  // there is no year 0
    EXPECT_EQ(J::DateToJulianDay(L"1.2000"), -1.0);
    EXPECT_EQ(J::DateToJulianDay(L"abc"), -1.0);
}

TEST(JulianDay, DateAndTime)
{
    // Midnight is 0.5 below the date's number and noon equals it, so the day count turns over at
    // noon.
    EXPECT_EQ(J::DateTimeToJulianDay(L"1.1.2000", L"00:00:00"), 2451544.5);
    EXPECT_EQ(J::DateTimeToJulianDay(L"1.1.2000", L"12:00:00"), 2451545.0);
    EXPECT_EQ(J::DateTimeToJulianDay(L"1.1.2000", L"25:00:00"), -1.0);
    EXPECT_LT(J::DateTimeToJulianDay(L"x", L"12:00:00"), 0.0);
}

TEST(JulianDay, TimeFractions)
{
    // 18 of 24 hours is 0.75. Seconds may be left out, and one-digit hours are accepted.
    EXPECT_EQ(J::TimeToDayFraction(L"18:00:00"), 0.75);
    EXPECT_DOUBLE_EQ(J::TimeToDayFraction(L"01:02:03"), (3600 + 120 + 3) / 86400.0);
    EXPECT_DOUBLE_EQ(J::TimeToDayFraction(L"12:30"), 12.5 / 24);
    EXPECT_DOUBLE_EQ(J::TimeToDayFraction(L"9:15"), 9.25 / 24);
    // Trailing characters, out-of-range parts and a text with no colon all give -1.
    EXPECT_EQ(J::TimeToDayFraction(L"12:30m"), -1.0);
    EXPECT_EQ(J::TimeToDayFraction(L"12:60:00"), -1.0);
    EXPECT_EQ(J::TimeToDayFraction(L"24:00:00"), -1.0);
    EXPECT_EQ(J::TimeToDayFraction(L"1:-30:00"), -1.0);  // negative parts are no time of day
    EXPECT_EQ(J::TimeToDayFraction(L"1200"), -1.0);
}

TEST(JulianDay, JulianDaysToTexts)
{
    EXPECT_EQ(J::JulianDayToDate(2451545.7).str(), L"01.01.2000");
    EXPECT_EQ(J::JulianDayToDate(2299160).str(), L"04.10.1582");
    EXPECT_EQ(J::JulianDayToDate(2299161).str(), L"15.10.1582");
    EXPECT_EQ(J::JulianDayToDate(0).str(), L"01.01.-4713");
    EXPECT_EQ(J::JulianDayToDate(1721423).str(), L"31.12.-1");
    EXPECT_EQ(J::JulianDayToDate(NAN).str(), L"");
    EXPECT_EQ(J::JulianDayToDate(1e300).str(), L"");
    // A negative fraction gives the time of the day before: -0.25 shows as 18:00. A value of 1 and
    // above keeps counting hours instead.
    EXPECT_EQ(J::JulianDayToTime(-0.25).str(), L"18:00:00");
    // 0.999999 of a day is 86399.91 seconds, which rounds to 86400 and shows as 24:00:00 rather
    // than 23:59:59.
    EXPECT_EQ(J::JulianDayToTime(0.999999).str(), L"24:00:00");
    EXPECT_EQ(J::JulianDayToTime(1.25).str(), L"30:00:00");  // hours are not wrapped
    // The second argument selects the hms form with letters in place of colons.
    EXPECT_EQ(J::JulianDayToTime(0.25, true).str(), L"06h00m00s");
    EXPECT_EQ(J::JulianDayToTime((8 * 3600 + 5 * 60 + 9) / 86400.0, true).str(), L"08h05m09s");
    EXPECT_EQ(J::JulianDayToTime(INFINITY).str(), L"");
}

TEST(JulianDay, DateTextsRoundTripAcrossTheReform)
{
    // Every day around the reform and around 1 AD, and every 211th day from 4713 BC to AD 3000.
    auto roundTrip = [](double n) {
        CString text = J::JulianDayToDate(n);
        return J::DateToJulianDay(text) == n;
    };
    // Single-day steps around both era boundaries catch off-by-one errors that the sparse sweep
    // would skip.
    for (double n = 2299161 - 800; n <= 2299161 + 800; n += 1) ASSERT_TRUE(roundTrip(n)) << n;
    for (double n = 1721424 - 800; n <= 1721424 + 800; n += 1) ASSERT_TRUE(roundTrip(n)) << n;
    for (double n = 0; n <= 2817152; n += 211) {
        CString text = J::JulianDayToDate(n);
        ASSERT_EQ(J::DateToJulianDay(text), n) << text.ToUtf8();
    }
    // Negative Julian days stay exact too.
    for (double n = -5000; n < 0; n += 37) ASSERT_EQ(J::DateToJulianDay(J::JulianDayToDate(n)), n);
}

TEST(JulianDay, LeapYearsOfTheHistoricalCalendar)
{
    // 1500 is a leap year under the rule before the reform, where every fourth year counts; 1700
    // is not, under the rule after it.
    EXPECT_TRUE(J::IsLeapYear(1500));
    EXPECT_FALSE(J::IsLeapYear(1700));
    EXPECT_TRUE(J::IsLeapYear(2000));
    EXPECT_TRUE(J::IsValidDate(1500, 2, 29));
    // Year -1 is astronomical year 0, so it is a leap year, and -5 (astronomical -4) is one too.
    EXPECT_TRUE(J::IsLeapYear(-1));   // 1 BC
    EXPECT_FALSE(J::IsLeapYear(-4));  // 4 BC
    EXPECT_TRUE(J::IsValidDate(-5, 2, 29));
    EXPECT_FALSE(J::IsValidDate(2001, 2, 29));
    EXPECT_FALSE(J::IsValidDate(2001, 0, 1));
    EXPECT_FALSE(J::IsValidDate(2001, 1, 0));
    EXPECT_EQ(J::MonthLength(2, true), 29);
    EXPECT_EQ(J::MonthLength(4, false), 30);
}

TEST(JulianDay, ConvertDateTime)
{
    CString date, time;
    // The fraction 0.25 past the noon boundary is 18:00 on 1 January; 0.75 past it is 06:00 on 2
    // January.
    double jd = 2451545.25;
    // ConvertDateTime returns FALSE on success. With an empty text it writes the date and time of
    // jd.
    EXPECT_FALSE(J::ConvertDateTime(date, time, L"", jd));
    EXPECT_EQ(date.str(), L"01.01.2000");
    EXPECT_EQ(time.str(), L"18:00:00");
    jd = 2451545.75;
    EXPECT_FALSE(J::ConvertDateTime(date, time, L"", jd));
    EXPECT_EQ(date.str(), L"02.01.2000");
    EXPECT_EQ(time.str(), L"06:00:00");

    date = time = L"";
    jd = -1;
    // A date text is written back zero-padded, and jd becomes that date's day number.
    EXPECT_FALSE(J::ConvertDateTime(date, time, L"5.3.2001", jd));
    EXPECT_EQ(date.str(), L"05.03.2001");
    EXPECT_EQ(jd, J::DateToJulianDay(L"5.3.2001"));
    // A time text fills only the time and sets jd to -1. Unreadable text returns TRUE.
    EXPECT_FALSE(J::ConvertDateTime(date, time, L"7:5:3", jd));
    EXPECT_EQ(time.str(), L"07:05:03");
    EXPECT_EQ(jd, -1.0);  // a time is no date
    EXPECT_TRUE(J::ConvertDateTime(date, time, L"nonsense", jd));
}

TEST(JulianDay, DateTimeTexts)
{
    // 24:00:00 is accepted inside a date-time text, although TimeToDayFraction refuses it. A time
    // alone passes, and a date alone does not.
    EXPECT_TRUE(J::IsValidDateTimeText(L"01.01.2000 24:00:00"));
    EXPECT_TRUE(J::IsValidDateTimeText(L"12:30:00"));
    EXPECT_FALSE(J::IsValidDateTimeText(L"01.01.2000 12:60:00"));
    EXPECT_FALSE(J::IsValidDateTimeText(L"1.2000 10:00:00"));
    EXPECT_FALSE(J::IsValidDateTimeText(L"01.01.2000"));
    int h, m, s;
    // Blanks between and after the parts are tolerated. The parts are packed as hhmmss to compare
    // them at once.
    ASSERT_TRUE(J::SplitDateTime(L"01.01.2000   7:08:09  ", h, m, s));
    EXPECT_EQ(h * 10000 + m * 100 + s, 70809);
}

TEST(JulianDay, MonthDayYear)
{
    // Leading zeros are kept as written: a padded date stays padded and an unpadded one stays
    // unpadded.
    CString date = L"24.01.1992";
    EXPECT_TRUE(J::ToMonthDayYear(date));
    EXPECT_EQ(date.str(), L"01/24/1992");
    date = L"1.5.2000";
    EXPECT_TRUE(J::ToMonthDayYear(date));
    EXPECT_EQ(date.str(), L"5/1/2000");
    // An impossible date and an empty text return false.
    date = L"31.02.1992";
    EXPECT_FALSE(J::ToMonthDayYear(date));
    date = L"";
    EXPECT_FALSE(J::ToMonthDayYear(date));
}

}
