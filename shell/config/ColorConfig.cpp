#include "shell/config/ColorConfig.h"

#include "platform/XmlFile.h"

namespace {

// Integer text as the file writes it: decimal, or hexadecimal after "$".
bool ParseColorText(const QString& text, int& value)
{
    bool ok = false;
    if (text.startsWith(QLatin1Char('$'))) {
        const QString digits = text.mid(1);
        value = int(digits.toUInt(&ok, 16));
        return ok && !digits.isEmpty() && !digits.startsWith(QLatin1Char('+')) && !digits.startsWith(QLatin1Char('-'));
    }
    value = text.toInt(&ok, 10);
    return ok;
}

}  // namespace

bool ReadColorConfig(const QString& fileName, QList<TColorEntry>& entries, QString* error)
{
    entries.clear();
    QDomDocument doc;
    if (!LoadXmlFile(fileName, doc, error))
        return false;
    // Walked from the last entry up, each going to the top, as the menu is built.
    for (QDomElement e = doc.documentElement().lastChildElement(); !e.isNull(); e = e.previousSiblingElement()) {
        const QString text = e.attribute(QStringLiteral("colorstr"));
        if (text == QLatin1String("FFFFFF"))
            continue;
        int value = 0;
        if (!ParseColorText(text, value)) {
            if (error)
                *error = QStringLiteral("%1: \"%2\" is not a colour value").arg(fileName, text);
            return false;
        }
        entries.prepend({e.attribute(QStringLiteral("colorName")), TColor(uint32_t(value))});
    }
    return true;
}
