#pragma once
// Display names of presence states (0..3) and sexes (0..2). The language
// loader replaces them; used on the main thread only.
#include <QString>
#include <QStringList>

QStringList& StateNames();
QStringList& SexNames();
// The name of a code, or the empty text for a code out of range.
QString StateName(int state);
QString SexName(int sex);
