#include "BookmarkExport.h"

#include "platform/AnsiText.h"
#include "platform/AtomicFile.h"
#include "platform/IniFile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace {

const QString kIndent = QStringLiteral("    ");

bool IsShortcut(const QFileInfo& fi)
{
    const QString ext = fi.suffix().toUpper();
    return ext == QLatin1String("URL") || ext == QLatin1String("GXL");
}

QString Seconds(QDateTime t)
{
    if (!t.isValid())
        t = QDateTime::currentDateTime();
    return QString::number(t.toSecsSinceEpoch());
}

QString Quoted(const QString& s)
{
    return u'"' + s + u'"';
}

// One folder level still to be written: the folder, its depth, and whether
// its entries were written (then only its closing line is left).
struct TPending {
    QString Path;
    int Level;
    bool Opened;
};

}  // namespace

QString EscapeBookmarkText(const QString& text)
{
    return text.toHtmlEscaped();
}

QByteArray TGXExportFavorite::BookmarkBytes(const QString& sourceFolder)
{
    QStringList out = {QStringLiteral("<!DOCTYPE NETSCAPE-Bookmark-file-1>"),
                       QStringLiteral("<!-- This is an automatically generated file."),
                       QStringLiteral("It will be read and overwritten."),
                       QStringLiteral("Do Not Edit! -->"),
                       QString(),
                       QStringLiteral("<TITLE>Bookmarks</TITLE>"),
                       QStringLiteral("<H1>Bookmarks</H1>"),
                       QString(),
                       QStringLiteral("<DL><P>")};
    // Depth first without recursion: a deep tree must not exhaust the stack.
    std::vector<TPending> stack{{sourceFolder, 0, false}};
    while (!stack.empty()) {
        TPending cur = stack.back();
        stack.pop_back();
        if (cur.Opened) {
            out << kIndent.repeated(cur.Level) + QStringLiteral("</DL><P>") << QString();
            continue;
        }
        const QDir dir(cur.Path);
        if (cur.Level > 0) {
            const QFileInfo fi(cur.Path);
            out << QString()
                << kIndent.repeated(cur.Level) + QStringLiteral("<DT><H3 FOLDED ADD_DATE=") +
                       Quoted(Seconds(fi.birthTime().isValid() ? fi.birthTime() : fi.lastModified())) + u'>' +
                       EscapeBookmarkText(fi.fileName()) + QStringLiteral("</H3>")
                << kIndent.repeated(cur.Level) + QStringLiteral("<DL><P>");
            stack.push_back({cur.Path, cur.Level, true});
        }
        const int level = cur.Level + 1;
        for (const QFileInfo& fi : dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
            if (!IsShortcut(fi))
                continue;
            const QString url =
                TIniFile(fi.filePath()).ReadString(QStringLiteral("InternetShortcut"), QStringLiteral("URL"),
                                                   QStringLiteral("no path"));
            out << kIndent.repeated(level) + QStringLiteral("<DT><A HREF=") + Quoted(EscapeBookmarkText(url)) +
                       QStringLiteral(" ADD_DATE=") +
                       Quoted(Seconds(fi.birthTime().isValid() ? fi.birthTime() : fi.lastModified())) +
                       QStringLiteral(" LAST_VISIT=") + Quoted(Seconds(fi.lastRead())) +
                       QStringLiteral(" LAST_MODIFIED=") + Quoted(Seconds(fi.lastModified())) + u'>' +
                       EscapeBookmarkText(fi.completeBaseName()) + QStringLiteral("</A><BR>");
        }
        // Pushed in reverse, so the subfolders come out in name order.
        const QFileInfoList subs = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
        for (qsizetype i = subs.size() - 1; i >= 0; --i)
            if (!subs[i].isSymLink())  // a link back up would never end
                stack.push_back({subs[i].filePath(), level, false});
    }
    out << QString() << QStringLiteral("</DL><P>");
    return ToAnsi(out.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

bool TGXExportFavorite::Execute()
{
    const QString source = FavoritesPath.trimmed();
    if (source.isEmpty())
        return true;
    if (!QFileInfo(TargetPath).isDir())
        return false;
    const QString file = QDir(TargetPath).filePath(TargetFileName);
    if (!WriteFileAtomically(file, BookmarkBytes(source)))
        return false;
    if (OnSuccess)
        OnSuccess(QString(SuccessMessage).replace(QLatin1String("%s"), file));
    return true;
}
