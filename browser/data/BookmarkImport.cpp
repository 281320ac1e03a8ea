#include "BookmarkImport.h"

#include "platform/AnsiText.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QDirIterator>
#include <QStringDecoder>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

const QString kGxl = QStringLiteral(".gxl");

// The end of the tag that starts at `from`: the first ">" outside a quoted
// attribute value, since an address may hold one (HREF="http://b/</script>").
qsizetype TagEnd(const QString& line, qsizetype from)
{
    QChar quote;
    QChar lastMark;  // last non-blank character outside quotes
    for (qsizetype i = from; i < line.size(); ++i) {
        const QChar c = line[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if ((c == u'"' || c == u'\'') && lastMark == u'=')
            quote = c;  // only a value opens a quote; a stray apostrophe does not
        else if (c == u'>')
            return i;
        if (!c.isSpace())
            lastMark = c;
    }
    return -1;
}

// The text between the tag that starts at `from` and the closing tag.
QString TagText(const QString& line, qsizetype from, const QString& closing)
{
    const qsizetype gt = TagEnd(line, from);
    if (gt < 0)
        return {};
    qsizetype end = line.indexOf(closing, gt + 1, Qt::CaseInsensitive);
    if (end < 0)
        end = line.indexOf(u'<', gt + 1);
    return line.mid(gt + 1, end < 0 ? -1 : end - gt - 1);
}

// The value of HREF="..." in the anchor, empty without one.
QString HrefOf(const QString& line, qsizetype anchor)
{
    static const QRegularExpression kHref(QStringLiteral("\\bHREF\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)')"),
                                          QRegularExpression::CaseInsensitiveOption);
    const auto m = kHref.match(line, anchor);
    if (!m.hasMatch())
        return {};
    return m.capturedStart(1) >= 0 ? m.captured(1) : m.captured(2);
}

bool IsWebAddress(const QString& url)
{
    for (const char* s : {"http://", "https://", "ftp://"})
        if (url.startsWith(QLatin1String(s), Qt::CaseInsensitive))
            return true;
    return false;
}

QByteArray Utf8Cut(const QString& text, int maxBytes)
{
    QString cut = text;
    while (cut.toUtf8().size() > maxBytes) {
        cut.chop(1);
        if (!cut.isEmpty() && cut.back().isHighSurrogate())
            cut.chop(1);
    }
    return cut.toUtf8();
}

QByteArray ShortcutBytes(const QString& url)
{
    return "[InternetShortcut]\r\n" + ToAnsi(QStringLiteral("URL=") + url) + "\r\n";
}

// The unpacked tree is a working copy of the bookmark file, which is the one
// kept safely: a new shortcut is written plainly (thousands of synced writes
// would make every import crawl); one already there keeps its other keys.
void WriteShortcut(const QString& path, const QString& url)
{
    QFile file(path);
    if (file.open(QIODevice::NewOnly | QIODevice::WriteOnly)) {
        file.write(ShortcutBytes(url));
        return;
    }
    TIniFile(path).WriteString(QStringLiteral("InternetShortcut"), QStringLiteral("URL"), url);
}

// A merged shortcut is written only where the tree has none of that name;
// false when one was there with another address.
bool MergeShortcut(const QString& path, const QString& url)
{
    QFile file(path);
    if (file.open(QIODevice::NewOnly | QIODevice::WriteOnly)) {
        file.write(ShortcutBytes(url));
        return true;
    }
    return TIniFile(path).ReadString(QStringLiteral("InternetShortcut"), QStringLiteral("URL"), QString()) == url;
}

// A mirrored shortcut is written only when its bytes differ from what the
// file would make of it; a second bookmark of the same name is the later one.
void MirrorShortcut(const QString& path, const QString& url, QSet<QString>& made)
{
    const QByteArray bytes = ShortcutBytes(url);
    QFile file(path);
    if (!made.contains(path) && file.open(QIODevice::ReadOnly)) {
        const bool same = file.size() == bytes.size() && file.readAll() == bytes;
        file.close();
        if (same) {
            made.insert(path);
            return;
        }
    }
    made.insert(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

// Removes every file and folder below base that the import did not make.
void RemoveAllBut(const QString& base, const QSet<QString>& folders, const QSet<QString>& files)
{
    QStringList staleFolders;
    QDirIterator it(base, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = QDir::cleanPath(it.next());
        const QFileInfo info = it.fileInfo();
        if (info.isDir() && !info.isSymLink()) {
            if (!folders.contains(path))
                staleFolders << path;
        } else if (!files.contains(path)) {
            QFile::remove(path);
        }
    }
    // Deepest first: a stale folder's stale children go before it.
    std::sort(staleFolders.begin(), staleFolders.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& folder : staleFolders)
        QDir(folder).removeRecursively();
}

}  // namespace

QString DecodeBookmarkText(const QString& text)
{
    static const QRegularExpression kRef(QStringLiteral("&(#[0-9]+|#[xX][0-9a-fA-F]+|[a-zA-Z]+);"));
    QString out;
    qsizetype last = 0;
    auto it = kRef.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        const QString name = m.captured(1);
        QString rep;
        if (name.startsWith(u'#')) {
            bool ok = false;
            const uint code = (name.size() > 1 && (name[1] == u'x' || name[1] == u'X')) ? name.mid(2).toUInt(&ok, 16)
                                                                                         : name.mid(1).toUInt(&ok, 10);
            if (ok && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF)) {
                const char32_t c = code;
                rep = QString::fromUcs4(&c, 1);
            }
        } else {
            const QString n = name.toLower();
            if (n == QLatin1String("amp")) rep = QStringLiteral("&");
            else if (n == QLatin1String("lt")) rep = QStringLiteral("<");
            else if (n == QLatin1String("gt")) rep = QStringLiteral(">");
            else if (n == QLatin1String("quot")) rep = QStringLiteral("\"");
            else if (n == QLatin1String("apos")) rep = QStringLiteral("'");
            else if (n == QLatin1String("nbsp")) rep = QStringLiteral(" ");
        }
        if (rep.isNull())
            continue;  // unknown: kept as written
        out += text.mid(last, m.capturedStart() - last) + rep;
        last = m.capturedEnd();
    }
    return out + text.mid(last);
}

QString CleanBookmarkName(const QString& name, int maxBytes)
{
    QString n = name;
    for (QChar& c : n)
        if (QStringView(u"\"*/:<>?\\|").contains(c) || c.unicode() < 32)
            c = u'-';
    if (n.isEmpty() || n == QLatin1String(".") || n == QLatin1String(".."))
        n = QStringLiteral("-");
    return QString::fromUtf8(Utf8Cut(n, maxBytes));
}

QString TGXImportFavorite::DecodeBookmarkBytes(const QByteArray& bytes)
{
    if (bytes.size() >= 4 && bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return QStringDecoder(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE)
            .decode(bytes.mid(2));
    const QString utf8 = QString::fromUtf8(bytes);
    if (utf8.contains(QLatin1String("charset=UTF-8"), Qt::CaseInsensitive))
        return utf8;
    return FromAnsi(bytes);
}

bool TGXImportFavorite::IsBookmarkText(const QString& text)
{
    return text.contains(QLatin1String("<DL"), Qt::CaseInsensitive) && !text.contains(QChar(0));
}

bool TGXImportFavorite::ListsClosed(const QString& text)
{
    static const QRegularExpression kList(QStringLiteral("<(/?)DL\\b"), QRegularExpression::CaseInsensitiveOption);
    int depth = 0;
    bool opened = false;
    auto it = kList.globalMatch(text);
    while (it.hasNext()) {
        if (it.next().capturedLength(1) == 0) {
            ++depth;
            opened = true;
        } else if (depth > 0) {
            --depth;
        }
    }
    return opened && depth == 0;
}

std::vector<TBookmarkEntry> TGXImportFavorite::ParseBookmarks(const QString& text)
{
    std::vector<TBookmarkEntry> entries;
    QStringList stack;  // folder names by level, stack[0] = level 1
    int level = 0;
    auto folderPath = [&] { return QStringList(stack.mid(0, level)).join(u'\\'); };
    // Every line, the last one too: a file that ends in a bookmark keeps it.
    for (const QString& line : text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        if (line.contains(QLatin1String("</DL>"), Qt::CaseInsensitive)) {
            level = qMax(0, level - 1);
            continue;
        }
        const qsizetype anchor = line.indexOf(QLatin1String("<A "), 0, Qt::CaseInsensitive);
        if (anchor >= 0) {
            const QString url = DecodeBookmarkText(HrefOf(line, anchor));
            if (IsWebAddress(url))
                entries.push_back({folderPath(), CleanBookmarkName(DecodeBookmarkText(TagText(line, anchor, QStringLiteral("</A")))),
                                   url, level});
            continue;  // other schemes (place:, javascript:) are no favourites here
        }
        const qsizetype h3 = line.indexOf(QLatin1String("<H3"), 0, Qt::CaseInsensitive);
        if (h3 >= 0) {
            ++level;
            const QString name = CleanBookmarkName(DecodeBookmarkText(TagText(line, h3, QStringLiteral("</H3"))));
            while (stack.size() < level)
                stack << QString();
            stack[level - 1] = name;
            entries.push_back({folderPath(), QString(), QString(), level});
        }
    }
    std::stable_sort(entries.begin(), entries.end(), [](const TBookmarkEntry& a, const TBookmarkEntry& b) {
        const QByteArray fa = a.Folder.toUtf8(), fb = b.Folder.toUtf8();
        if (fa != fb)
            return fa < fb;
        return a.Title.toUtf8() < b.Title.toUtf8();
    });
    return entries;
}

bool TGXImportFavorite::Execute()
{
    if (!Enabled)
        return false;
    if (CurrentFilePath.isEmpty() || FavoritesPath.trimmed().isEmpty())
        return true;
    QFile f(QDir(CurrentFilePath).filePath(CurrentFileName));
    Unreadable = !f.open(QIODevice::ReadOnly);
    if (Unreadable)
        return false;
    const QString text = DecodeBookmarkBytes(f.readAll());
    Unreadable = !IsBookmarkText(text);
    if (Unreadable)
        return false;
    Truncated = !ListsClosed(text);
    Unreadable = Truncated && WholeFileOnly;
    if (Unreadable)
        return false;
    const QString base = QDir::cleanPath(QDir(FavoritesPath).filePath(CleanBookmarkName(TargetSubFolder)));
    QDir().mkdir(base);
    if (!QFileInfo(base).isDir())
        return false;
    const std::vector<TBookmarkEntry> entries = ParseBookmarks(text);
    QSet<QString> madeFolders{base};
    QSet<QString> madeFiles;
    for (const TBookmarkEntry& e : entries) {
        const QString folder = QDir::cleanPath(base + u'/' + QString(e.Folder).replace(u'\\', u'/'));
        // Names are cleaned; this keeps the promise even if cleaning missed a case.
        if (folder != base && !folder.startsWith(base + u'/'))
            continue;
        if (e.Title.isEmpty() && e.URL.isEmpty()) {
            QDir().mkpath(folder);
            madeFolders.insert(folder);
            continue;
        }
        if (e.Title.isEmpty() || e.URL.isEmpty())
            continue;
        QString title = e.Title;
        if (title.endsWith(QLatin1String(".url"), Qt::CaseInsensitive))
            title.chop(4);
        title = CleanBookmarkName(title, 255 - kGxl.size());
        if (!madeFolders.contains(folder)) {
            QDir().mkpath(folder);
            madeFolders.insert(folder);
        }
        const QString path = folder + u'/' + title + kGxl;
        if (Mirror)
            MirrorShortcut(path, e.URL, madeFiles);
        else if (KeepExisting)
            Conflicts += MergeShortcut(path, e.URL) ? 0 : 1;
        else
            WriteShortcut(path, e.URL);
    }
    if (Mirror)
        RemoveAllBut(base, madeFolders, madeFiles);
    if (OnAfterMakeFavorites)
        OnAfterMakeFavorites(entries);
    return true;
}
