#include "DayTime.h"

#include <QTimeZone>

#include <cmath>

namespace {
const QDate kEpoch(1899, 12, 30);
constexpr qint64 kMsPerDay = 86400000;
constexpr double kMinDays = -693593.0;  // 0001-01-01
constexpr double kMaxDays = 2958466.0;  // 10000-01-01
}  // namespace

double DateTimeToDays(const QDateTime& t)
{
    // The day count is wall-clock time without a zone: take the local fields.
    const qint64 days = kEpoch.daysTo(t.date());
    const qint64 ms = t.time().msecsSinceStartOfDay();
    // Before the epoch the whole part is negative and the fraction still adds
    // the time of day (the platform's convention: -1.25 is 1899-12-29 06:00).
    if (days < 0)
        return double(days) - double(ms) / double(kMsPerDay);
    return double(days) + double(ms) / double(kMsPerDay);
}

QDateTime DaysToDateTime(double days)
{
    // Day counts arrive from the wire: anything outside years 1..9999
    // (or not a number at all) is no time, not undefined behaviour.
    if (!std::isfinite(days) || days < kMinDays || days >= kMaxDays)
        return QDateTime();
    double whole = std::trunc(days);
    double frac = std::fabs(days - whole);
    qint64 ms = qint64(std::llround(frac * double(kMsPerDay)));
    if (ms >= kMsPerDay) {
        ms -= kMsPerDay;
        whole += days < 0 ? -1 : 1;
    }
    return QDateTime(kEpoch.addDays(qint64(whole)), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

double NowDays()
{
    return DateTimeToDays(QDateTime::currentDateTime());
}
