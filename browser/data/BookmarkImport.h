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
    // The tree below the target becomes exactly what the file holds: only
    // shortcuts that differ are written, and what the file no longer holds is
    // removed (a start with thousands of bookmarks writes nothing new).
    bool Mirror = false;
    // A shortcut already in the tree stays as it is (a merge: the tree's own
    // favourites win); Conflicts counts those the file names with another address.
    bool KeepExisting = false;
    int Conflicts = 0;
    // A file whose lists do not all close was cut short. With WholeFileOnly it
    // is refused as unreadable (a mirror of half a file would delete the rest);
    // Truncated tells why.
    bool WholeFileOnly = false;
    bool Truncated = false;
    std::function<void(const std::vector<TBookmarkEntry>&)> OnAfterMakeFavorites;

    // False when the file cannot be opened or read as a bookmark file (then
    // Unreadable is set: the file must not be written over before it is set
    // aside) or when the target cannot be made.
    bool Execute();
    bool Unreadable = false;

    // The file's text, decoded as the file says (UTF-8 or UTF-16 mark, UTF-8
    // charset, else CP936).
    static QString DecodeBookmarkBytes(const QByteArray& bytes);
    // Whether the text is a bookmark file at all: one holds a list ("<DL"),
    // even when it is empty. A file in an encoding we do not read does not.
    static bool IsBookmarkText(const QString& text);
    // Whether every list the text opens ("<DL") is closed ("</DL>") again.
    static bool ListsClosed(const QString& text);
    // Folder and shortcut entries, sorted by folder then title.
    static std::vector<TBookmarkEntry> ParseBookmarks(const QString& text);
};

// Decodes character references (&amp; &lt; &gt; &quot; &apos; &nbsp; &#N; &#xN;).
QString DecodeBookmarkText(const QString& text);
// A title or folder name as a file name: characters a file name cannot hold
// become "-", so do the names "." and ".."; cut to 255 bytes on a character boundary.
QString CleanBookmarkName(const QString& name, int maxBytes = 255);
