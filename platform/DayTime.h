#pragma once
// Times on the wire and in the history database: days since 1899-12-30 00:00
// as a double, the fraction being the time of day (local time, no zone).
#include <QDateTime>

double DateTimeToDays(const QDateTime& t);
// A count that is not a number or lies outside years 1..9999 gives an invalid QDateTime.
QDateTime DaysToDateTime(double days);
// The current local time as a day count.
double NowDays();
