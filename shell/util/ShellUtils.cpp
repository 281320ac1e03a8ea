/*
 * Small helpers. Pinyin initials are found by converting text to CP936 bytes and looking up each
 * double-byte code in a range table. The file also sums folder sizes recursively, reads file
 * sizes, plays sounds without waiting, deletes entries by mask and cuts a picture strip into
 * square frames. The only shared state is the sound hook, a function-local static; callers set it
 * through PlaySoundHook before sounds are played.
 */
#include "ShellUtils.h"

#include "platform/AnsiText.h"
#include "platform/graphics/BitmapHelpers.h"
#include "platform/graphics/ColorChange.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QSoundEffect>
#include <QUrl>
#include <QWidget>

#include <stdexcept>

namespace {

// One table row: every code from first to last, both ends included, gets the row's letter.
struct PinyinRange {
    int first;
    int last;
    char letter;
};

// Pinyin order of the level-1 hanzi of GB2312 (no I, U or V).
constexpr PinyinRange kPinyinRanges[] = {
    {0xB0A1, 0xB0C4, 'A'}, {0xB0C5, 0xB2C0, 'B'}, {0xB2C1, 0xB4ED, 'C'}, {0xB4EE, 0xB6E9, 'D'},
    {0xB6EA, 0xB7A1, 'E'}, {0xB7A2, 0xB8C0, 'F'}, {0xB8C1, 0xB9FD, 'G'}, {0xB9FE, 0xBBF6, 'H'},
    {0xBBF7, 0xBFA5, 'J'}, {0xBFA6, 0xC0AB, 'K'}, {0xC0AC, 0xC2E7, 'L'}, {0xC2E8, 0xC4C2, 'M'},
    {0xC4C3, 0xC5B5, 'N'}, {0xC5B6, 0xC5BD, 'O'}, {0xC5BE, 0xC6D9, 'P'}, {0xC6DA, 0xC8BA, 'Q'},
    {0xC8BB, 0xC8F5, 'R'}, {0xC8F6, 0xCBF9, 'S'}, {0xCBFA, 0xCDD9, 'T'}, {0xCDDA, 0xCEF3, 'W'},
    {0xCEF4, 0xD1B8, 'X'}, {0xD1B9, 0xD4D0, 'Y'}, {0xD4D1, 0xD7F9, 'Z'},
};

// Every kind of entry, hidden and system ones included, but never "." or "..", which would make
// the folder walk enter the folder itself or its parent.
const QDir::Filters kEverything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

}  // namespace

char PinyinInitialOfCode(int code)
{
    // Linear scan of the ranges. A code that falls in none of them gives 0, which
    // GetPinyinInitials takes as "no letter".
    for (const PinyinRange& r : kPinyinRanges)
        if (code >= r.first && code <= r.last)
            return r.letter;
    return 0;
}

QString GetPinyinInitials(const QString& text)
{
    const QByteArray bytes = ToAnsi(text);
    QString result;
    for (int i = 0; i < bytes.size(); ++i) {
        const auto lead = uchar(bytes[i]);
        // In CP936 a byte from 0x81 up starts a two-byte character. If such a byte is the last
        // byte of the text, it has no partner and is skipped.
        if (lead < 0x81 || i + 1 >= bytes.size())
            continue;  // single-byte character
        // Example: the bytes 0xB0 0xA1 give 0xB0 * 256 + 0xA1 = 0xB0A1.
        const int code = lead * 256 + uchar(bytes[i + 1]);
        // The second byte is used up here, so it is never mistaken for the lead byte of another
        // character.
        ++i;
        if (const char letter = PinyinInitialOfCode(code))
            result += QLatin1Char(letter);
    }
    return result;
}

qint64 GetFolderSize(const QString& folder)
{
    qint64 total = 0;
    const QFileInfoList entries = QDir(folder).entryInfoList(kEverything);
    for (const QFileInfo& entry : entries) {
        // A link adds nothing, which also stops a link to a parent folder from making the walk
        // recurse forever.
        if (entry.isSymLink())
            continue;
        // A subfolder that cannot be read gives an empty entry list and so adds 0.
        if (entry.isDir())
            total += GetFolderSize(entry.absoluteFilePath());
        else
            total += entry.size();
    }
    return total;
}

qint64 FileSizeByName(const QString& fileName)
{
    QFile file(fileName);
    // A file that cannot be opened for reading throws, and the message carries Qt's error text.
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("I/O error reading the size of %1: %2")
                                     .arg(fileName, file.errorString())
                                     .toStdString());
    return file.size();
}

std::function<void(const QString& fileName)>& PlaySoundHook()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

void PlaySoundAsync(const QString& fileName)
{
    // When a hook is set, the file is neither checked nor played.
    if (PlaySoundHook()) {
        PlaySoundHook()(fileName);
        return;
    }
    // Without an application object there is no parent to own the effect and no event loop to
    // deliver its signals.
    if (!QFileInfo(fileName).isFile() || !QCoreApplication::instance())
        return;
    // The effect is a child of the application and deletes itself once playing stops or loading
    // fails, so the caller owns nothing and does not wait.
    auto* effect = new QSoundEffect(QCoreApplication::instance());
    QObject::connect(effect, &QSoundEffect::playingChanged, effect, [effect] {
        if (!effect->isPlaying())
            effect->deleteLater();
    });
    QObject::connect(effect, &QSoundEffect::statusChanged, effect, [effect] {
        if (effect->status() == QSoundEffect::Error)
            effect->deleteLater();
    });
    effect->setSource(QUrl::fromLocalFile(fileName));
    effect->play();
}

void DeleteFilesSilently(const QString& folder, const QString& mask)
{
    QDir dir(folder);
    // mask is a QDir name filter. A matching folder is removed with everything below it, and any
    // failure is ignored.
    const QFileInfoList entries = dir.entryInfoList({mask}, kEverything);
    for (const QFileInfo& entry : entries) {
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.absoluteFilePath()).removeRecursively();
        else
            QFile::remove(entry.absoluteFilePath());
    }
}

QList<QImage> LoadImageStrip(const QString& fileName)
{
    QImage strip;
    // A zero height would make the frame size 0, and the loop below would then never advance.
    if (!strip.load(fileName) || strip.height() == 0)
        return {};
    strip = WithoutKeyColor(strip);
    QList<QImage> frames;
    const int size = strip.height();
    // Example: a 100x32 strip gives frames at x = 0, 32 and 64; the last 4 columns are too narrow
    // for a frame and are dropped.
    for (int x = 0; x + size <= strip.width(); x += size)
        frames << strip.copy(x, 0, size, size);
    return frames;
}
