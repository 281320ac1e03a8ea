/*
 * Appends one timestamped line per message to Logs.txt, with line breaks turned into spaces and
 * the text encoded through ToAnsi. A static mutex keeps writers in this process from mixing their
 * lines. When the file cannot be opened or fully written, the line goes to stderr instead.
 */
#include "Logs.h"

#include "AnsiText.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <mutex>

void AppendLog(const QString& message, const QString& folder)
{
    static std::mutex mutex;
    QString dir = folder;
    if (dir.isEmpty())
        dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    // One line per entry, whatever the message holds.
    QString text = message;
    // CRLF is replaced first, so a Windows line break becomes one space, not two.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    const QString line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))
                         + QStringLiteral("：") + text + QStringLiteral("\r\n");
    const QByteArray bytes = ToAnsi(line);

    std::lock_guard<std::mutex> lock(mutex);
    QDir().mkpath(dir);
    QFile f(QDir(dir).filePath(QStringLiteral("Logs.txt")));
    if (f.open(QIODevice::WriteOnly | QIODevice::Append) && f.write(bytes) == bytes.size())
        return;
    // The log itself cannot be written: say so where someone may still see it.
    std::fprintf(stderr, "cannot append to %s: %s\n", qPrintable(f.fileName()), qPrintable(line.trimmed()));
}
