#pragma once
// Writes a folder tree of Internet-shortcut files (".gxl", ".url") as one
// bookmark file in the Netscape bookmark-file format (CP936, CR LF): a
// folder's shortcuts come before its subfolders, top-level shortcuts before
// the top-level folders. Titles and addresses are HTML-escaped.
#include <QString>

#include <functional>

class TGXExportFavorite {
public:
    QString FavoritesPath;  // the source folder; empty: nothing to do
    QString TargetPath;     // folder of the bookmark file; must exist
    QString TargetFileName = QStringLiteral("newbook.htm");
    QString SuccessMessage = QStringLiteral("Your favorites have been successfully exported to %s");
    std::function<void(const QString& message)> OnSuccess;

    // True when the file was written, or when there is no source folder;
    // false when the target folder is missing or the file cannot be written.
    bool Execute();

    // Writes the bookmark text for the tree (exposed for callers that upload it).
    static QByteArray BookmarkBytes(const QString& sourceFolder);
};

// &, <, > and " as character references.
QString EscapeBookmarkText(const QString& text);
