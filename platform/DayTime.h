#pragma once
// Times on the wire and in the history database: days since 1899-12-30 00:00
// as a double, the fraction being the time of day (local time, no zone).
#include <QDateTime>

double DateTimeToDays(const QDateTime& t);
QDateTime DaysToDateTime(double days);
// The current local time as a day count.
double NowDays();
