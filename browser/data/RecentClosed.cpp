/*
 * Keeps the reopen list newest first: Add drops duplicates and caps the list, LoadFile feeds a
 * saved file through Add, and SaveFile writes Lines as ANSI text with CRLF endings.
 */
#include "RecentClosed.h"

#include "platform/AnsiText.h"
#include "platform/AtomicFile.h"

#include <QFile>
#include <QRegularExpression>

QString TRecentClosedList::CaptionFor(const QString& title)
{
    // Example: a 50-byte title becomes its first 20 bytes plus "...", 23 bytes in all.
    if (AnsiLength(title) > 40)
        return AnsiLeft(title, 20) + QStringLiteral("...");
    return title;
}

void TRecentClosedList::Add(const QString& title, const QString& address)
{
    if (address == QLatin1String("about:blank"))
        return;
    TRecentClosedItem item{CaptionFor(title), address};
    for (auto it = fItems.begin(); it != fItems.end(); ++it)
        if (it->Caption == item.Caption && it->Address == item.Address) {
            fItems.erase(it);
            break;
        }
    // At twenty items the list is cut to nineteen, dropping the oldest, so the insert below leaves
    // exactly kMax.
    if (int(fItems.size()) >= kMax)
        fItems.resize(kMax - 1);
    fItems.insert(fItems.begin(), item);
}

void TRecentClosedList::RemoveAt(int index)
{
    if (index >= 0 && index < int(fItems.size()))
        fItems.erase(fItems.begin() + index);
}

QStringList TRecentClosedList::Lines() const
{
    QStringList lines;
    for (const auto& i : fItems)
        lines << i.Caption + kSeparator + i.Address;
    return lines;
}

void TRecentClosedList::LoadFile(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QStringList lines = FromAnsi(f.readAll()).split(QRegularExpression(QStringLiteral("\r?\n")));
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const qsizetype at = lines[i].indexOf(kSeparator);
        // Lines without the separator are skipped, such as the empty one after the final line
        // break.
        if (at < 0)
            continue;
        // Splits at the first separator, so an address may itself contain it.
        Add(lines[i].left(at), lines[i].mid(at + kSeparator.size()));
    }
}

bool TRecentClosedList::SaveFile(const QString& fileName) const
{
    QByteArray bytes;
    for (const QString& line : Lines())
        bytes += ToAnsi(line) + "\r\n";
    return WriteFileAtomically(fileName, bytes);
}
