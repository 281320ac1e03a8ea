/*
 * Tests the conversion between QDateTime and a fractional day count whose zero is midnight on
 * 1899-12-30, and the 32-bit tick counter. Known pairs are checked in both directions, then odd
 * times are round-tripped to the millisecond, and finally counts beyond the first and last
 * calendar day are probed. The tick test spins until at least 20 ticks have passed.
 */
#include "platform/DayTime.h"
#include "platform/TickCount.h"

#include <QThread>
#include <cmath>
#include <gtest/gtest.h>

TEST(DayTime, KnownDayCounts)
{
    // Before day zero the whole part counts days back and the fraction is still the time of day:
    // 1899-12-29 06:00 is -1.25, not the linear -0.75.
    const struct {
        QDateTime time;
        double days;
    } cases[] = {
        {QDateTime(QDate(1899, 12, 30), QTime(0, 0)), 0.0},
        {QDateTime(QDate(1900, 1, 1), QTime(0, 0)), 2.0},
        {QDateTime(QDate(1899, 12, 30), QTime(18, 0)), 0.75},
        {QDateTime(QDate(1899, 12, 29), QTime(6, 0)), -1.25},
        {QDateTime(QDate(1899, 12, 28), QTime(0, 0)), -2.0},
        {QDateTime(QDate(2000, 1, 1), QTime(12, 0)), 36526.5},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(DateTimeToDays(c.time), c.days) << qPrintable(c.time.toString());
        EXPECT_EQ(DaysToDateTime(c.days), c.time) << c.days;
    }
}

TEST(DayTime, RoundTripKeepsMilliseconds)
{
    for (const QDateTime& t : {QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999)),
                               QDateTime(QDate(1999, 12, 31), QTime(0, 0, 0, 1)),
                               QDateTime(QDate(1899, 12, 1), QTime(13, 14, 15, 16)),
                               QDateTime(QDate(2038, 1, 19), QTime(3, 14, 8, 500))}) {
        // The milliseconds must survive the double, including dates before day zero, where the
        // negative encoding applies.
        EXPECT_EQ(DaysToDateTime(DateTimeToDays(t)), t) << qPrintable(t.toString(Qt::ISODateWithMs));
    }
    // Just below midnight rounds into the next day, not to an invalid time.
    EXPECT_EQ(DaysToDateTime(1.0 - 1e-10), QDateTime(QDate(1899, 12, 31), QTime(0, 0)));
}

TEST(TickCount, MovesForwardAndMeasuresAcrossTheWrap)
{
    const uint32_t start = TickCount();
    uint32_t last = start;
    // Watch the counter advance; it never steps back.
    while (TickElapsed(start, last) < 20) {
        const uint32_t now = TickCount();
        ASSERT_LE(TickElapsed(start, last), TickElapsed(start, now));
        last = now;
        QThread::yieldCurrentThread();
    }
    // From 0xFFFFFFF0 to the wrap is 16 ticks and 16 more reach 0x10, so 0x20 in all.
    EXPECT_EQ(TickElapsed(0xFFFFFFF0u, 0x10u), 0x20u);
}

TEST(DayTime, CountsOutsideTheCalendarGiveNoTime)
{
    for (double bad : {std::nan(""), double(INFINITY), -double(INFINITY), 1e300, -1e300, 2958466.0, -693594.0})
        EXPECT_FALSE(DaysToDateTime(bad).isValid()) << bad;
    // 2958465.5 is noon on the last day; one half-day more, 2958466.0, is out of range above.
    EXPECT_EQ(DaysToDateTime(2958465.5), QDateTime(QDate(9999, 12, 31), QTime(12, 0)));
    // -693593 is the first day; -693594 in the list above is one day too early.
    EXPECT_EQ(DaysToDateTime(-693593.0), QDateTime(QDate(1, 1, 1), QTime(0, 0)));
}
