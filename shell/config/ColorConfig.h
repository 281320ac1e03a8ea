#pragma once
// Skins/ColorConfig.xml: the colours of the colour menu, in file order.
#include "platform/graphics/ColorChange.h"

#include <QList>
#include <QString>

struct TColorEntry {
    QString Name;  // "colorName", the menu caption
    TColor Color = 0;
};

// The listed colours; an entry whose "colorstr" is exactly "FFFFFF" is left
// out. A missing or damaged file, or a "colorstr" that is not integer text
// (decimal, or hexadecimal after "$"), ends the reading: error says why and
// entries keeps what was read after the fault, as the menu shows them.
bool ReadColorConfig(const QString& fileName, QList<TColorEntry>& entries, QString* error = nullptr);
