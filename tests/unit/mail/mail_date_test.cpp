#include "mail/mail_date.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

mail::MailLocale LocaleAt(int bias_minutes) {
    mail::MailLocale locale;
    locale.local_zone_bias = bias_minutes;
    locale.formats.short_month_names = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return locale;
}

std::string Format(double date) {
    const platform::LocalTime t = mail::LocalTimeOfDate(date);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    return text;
}

TEST(ParseMailDate, TheThreeFormsAndTheirZonesInLocalTime) {
    struct Case {
        const char* date;
        const char* local;  // at UTC+1 without daylight saving
    };
    const Case cases[] = {
        {"Sun, 06 Nov 1994 08:49:37 GMT", "1994-11-06 09:49:37"},
        {"Sunday, 06-Nov-94 08:49:37 GMT", "1994-11-06 09:49:37"},
        {"Sun Nov  6 08:49:37 1994", "1994-11-06 09:49:37"},
        {"6-Nov-94 08:49:37", "1994-11-06 09:49:37"},
        {"Tue, 1 Jan 19 10:00:00 +0000", "2019-01-01 11:00:00"},  // two digits below 32 are 20xx
        {"Wed, 02 Oct 2002 15:00:00 -0500", "2002-10-02 21:00:00"},
        {"Wed, 02 Oct 2002 15:00:00 +0530", "2002-10-02 10:30:00"},
        {"Wed, 02 Oct 2002 15:00:00 -0000", "2002-10-02 15:00:00"},  // local time: no shift
        {"Wed, 02 Oct 2002 15:00:00 +01", "2002-10-02 16:00:00"},    // a short zone sets nothing
        {"Wed, 02 Oct 2002 15:00:00 EST DST", "2002-10-02 20:00:00"},
        {"Wed, 02 Oct 2002 15:00:00 CEST", "2002-10-02 14:00:00"},
        {"Wed, 02 Oct 2002 15:00:00.250 GMT", "2002-10-02 16:00:00"},  // fractions of seconds fall away
        {"Mon, 5 Mar 2001 08:49 +0100", "2001-03-05 00:00:00"},        // one colon is no time
        {"Mon, 5 Mar 2001 24:00:00 +0100", "2001-03-05 00:00:00"},     // nor is an hour of 24
        {"Sat, 31 Feb 2004 12:00:00 GMT", "2004-02-29 13:00:00"},      // the day is clamped to the month
        {"Fri, 31 Feb 2003 12:00:00 GMT", "2003-02-28 13:00:00"},
        {"nonsense", "1980-01-01 01:00:00"},
        {"13 Okt 2000 12:00:00 GMT", "2000-10-13 13:00:00"},
        {"13 M\xE4r 2000 12:00:00 GMT", "2000-03-13 13:00:00"},
        {"3 d\xE9"
         "c 1999 12:00:00 GMT",
         "1999-12-03 13:00:00"},
        {"3 D\xC9"
         "C 1999 12:00:00 GMT",
         "1999-12-03 13:00:00"},
        {"1 \xDAno 2001 12:00:00 GMT", "2001-02-01 13:00:00"},
        {"Jan 1 00 00:00:00 GMT", "2000-01-01 01:00:00"},
    };
    const mail::MailLocale locale = LocaleAt(60);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date);
        EXPECT_EQ(Format(mail::ParseMailDate(c.date, locale)), c.local);
    }
    EXPECT_EQ(mail::ParseMailDate("", locale), 0);
    EXPECT_EQ(Format(0), "1899-12-30 00:00:00");
}

TEST(ParseMailDate, ZonesMonthsAndTimes) {
    EXPECT_EQ(mail::ParseZone("+0100", 0).minutes, 60);
    EXPECT_EQ(mail::ParseZone("-0330", 0).minutes, -210);
    EXPECT_EQ(mail::ParseZone("-0000", 120).minutes, 120);
    EXPECT_TRUE(mail::ParseZone("+01", 0).is_zone);
    EXPECT_FALSE(mail::ParseZone("+01", 0).minutes);
    EXPECT_EQ(mail::ParseZone("NZDT", 0).minutes, 13 * 60);
    EXPECT_EQ(mail::ParseZone("IDLW", 0).minutes, -12 * 60);
    EXPECT_FALSE(mail::ParseZone("XYZ", 0).is_zone);

    const std::array<std::string, 12> locale_months = {"led", "", "", "", "", "", "", "", "", "", "", ""};
    EXPECT_EQ(mail::MonthFromName("LED", locale_months), 1);
    EXPECT_EQ(mail::MonthFromName("DEZ", locale_months), 12);
    EXPECT_EQ(mail::MonthFromName("\xC8"
                                  "EC",
                                  locale_months),
              7);  // Czech, Windows-1250
    EXPECT_EQ(mail::MonthFromName("\xC8"
                                  "EN",
                                  locale_months),
              6);
    EXPECT_EQ(mail::MonthFromName("JANUARY", locale_months), 0);

    EXPECT_DOUBLE_EQ(mail::TimeFromText("12:00:00"), 0.5);
    EXPECT_DOUBLE_EQ(mail::TimeFromText("06:00:00GMT"), 0.25);
    EXPECT_EQ(mail::TimeFromText("1:2:3:4"), -1);
    EXPECT_EQ(mail::TimeFromText("ab:cd:ef"), -1);
}

}  // namespace
