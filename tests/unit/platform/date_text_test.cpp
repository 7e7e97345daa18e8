#include "platform/date_text.h"

#include <gtest/gtest.h>

namespace {

platform::LocalTime At(int year, int month, int day, int hour, int minute, int second, int day_of_week,
                       int millisecond = 0) {
    platform::LocalTime t;
    t.year = year;
    t.month = month;
    t.day = day;
    t.hour = hour;
    t.minute = minute;
    t.second = second;
    t.millisecond = millisecond;
    t.day_of_week = day_of_week;
    return t;
}

platform::LocaleFormats UnitedStates() {
    platform::LocaleFormats f;
    f.short_date = "M/d/yyyy";
    f.long_time = "h:mm:ss tt";
    f.short_month_names = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    f.long_month_names = {"January", "February", "March",     "April",   "May",      "June",
                          "July",    "August",   "September", "October", "November", "December"};
    f.short_day_names = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    return f;
}

TEST(FormatLocalePicture, WritesEveryWindowsPictureElement) {
    const platform::LocalTime evening = At(2026, 12, 7, 20, 30, 5, 1);
    const platform::LocalTime morning = At(2005, 3, 9, 0, 4, 9, 3);
    const platform::LocalTime noon = At(2026, 1, 1, 12, 0, 0, 4);
    struct Case {
        platform::LocalTime time;
        const char* picture;
        const char* expected;
    };
    const Case cases[] = {
        {evening, "M/d/yyyy", "12/7/2026"},
        {morning, "M/d/yyyy", "3/9/2005"},
        {morning, "dd.MM.yy", "09.03.05"},
        {morning, "y", "5"},
        {evening, "d MMM yyyy", "7 Dec 2026"},
        {morning, "dddd, MMMM d", "Wed, March 9"},  // no long day names in the record
        {evening, "ddd", "Mon"},
        {evening, "h:mm:ss tt", "8:30:05 PM"},
        {evening, "hh:m:s t", "08:30:5 P"},
        {evening, "HH:mm:ss", "20:30:05"},
        {morning, "H:mm", "0:04"},
        {morning, "h tt", "12 AM"},  // the twelve-hour clock has no hour 0
        {noon, "h tt", "12 PM"},
        {morning, "yyyy-MM-dd'T'HH", "2005-03-09T00"},
        {evening, "'d' d", "d 7"},
        {evening, "h 'o''clock'", "8 o'clock"},
        {evening, "''", "'"},
        {evening, "'unclosed d", "unclosed d"},
        {evening, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        EXPECT_EQ(platform::FormatLocalePicture(c.time, c.picture, UnitedStates()), c.expected);
    }
}

TEST(FormatLocaleDateTime, JoinsShortDateAndLongTimeAndCanLeaveOutMidnight) {
    const auto us = UnitedStates();
    platform::LocaleFormats german = us;
    german.short_date = "dd.MM.yyyy";
    german.long_time = "HH:mm:ss";

    EXPECT_EQ(platform::FormatLocaleDateTime(At(2026, 12, 7, 20, 30, 15, 1), us), "12/7/2026 8:30:15 PM");
    EXPECT_EQ(platform::FormatLocaleDateTime(At(2026, 12, 7, 20, 30, 15, 1), german), "07.12.2026 20:30:15");

    const platform::LocalTime midnight = At(2026, 12, 7, 0, 0, 0, 1);
    EXPECT_EQ(platform::FormatLocaleDateTime(midnight, us), "12/7/2026 12:00:00 AM");
    EXPECT_EQ(platform::FormatLocaleDateTime(midnight, us, true), "12/7/2026");
    EXPECT_EQ(platform::FormatLocaleDateTime(midnight, german, true), "07.12.2026");
    EXPECT_EQ(platform::FormatLocaleDateTime(At(2026, 12, 7, 0, 0, 1, 1), german, true),
              "07.12.2026 00:00:01");
    EXPECT_EQ(platform::FormatLocaleDateTime(At(2026, 12, 7, 0, 0, 0, 1, 1), german, true),
              "07.12.2026 00:00:00");
}

}  // namespace
