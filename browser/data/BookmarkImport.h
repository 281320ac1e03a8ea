#pragma once
// Reads a bookmark file in the Netscape format (ours, and what other browsers
// export: CP936, UTF-8 with or without a byte-order mark, CR LF or LF) and
// makes a folder tree of ".gxl" shortcut files below TargetSubFolder of the
// target folder. Every file stays below that folder, whatever the names say.
#include <QString>

#include <functional>
#include <vector>

struct TBookmarkEntry {
    QString Folder;  // folder path, names joined by "\"
    QString Title;   // empty for a folder
    QString URL;     // empty for a folder
    int Level = 0;   // 1 at the top
};

class TGXImportFavorite {
public:
    QString CurrentFilePath;  // folder of the bookmark file
    QString CurrentFileName = QStringLiteral("newbook.htm");
    QString FavoritesPath;  // target root; empty: nothing to do
    QString TargetSubFolder = QStringLiteral("Bookmarks");
    bool Enabled = true;
    std::function<void(const std::vector<TBookmarkEntry>&)> OnAfterMakeFavorites;

    bool Execute();

    // The file's text, decoded as the file says (UTF-8 mark or charset, else CP936).
    static QString DecodeBookmarkBytes(const QByteArray& bytes);
    // Folder and shortcut entries, sorted by folder then title.
    static std::vector<TBookmarkEntry> ParseBookmarks(const QString& text);
};

// Decodes character references (&amp; &lt; &gt; &quot; &apos; &nbsp; &#N; &#xN;).
QString DecodeBookmarkText(const QString& text);
// A title or folder name as a file name: characters a file name cannot hold
// become "-", so do the names "." and ".."; cut to 255 bytes on a character boundary.
QString CleanBookmarkName(const QString& name, int maxBytes = 255);
