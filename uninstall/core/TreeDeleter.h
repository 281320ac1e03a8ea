#pragma once
// The keeping recursive delete of an installation tree: everything below a
// folder goes except the files whose full path holds one of the kept texts
// (the users' data, the browser's history and bookmarks). Folders that still
// hold a kept file stay, and so do their parents.
//
// Symbolic links are removed as links and never entered, so a link in the tree
// cannot lead the delete outside it. A folder without the owner's write (or
// search) permission gets it so its entries can go; a file without the owner's
// write permission gets it too, kept files included.
#include <QString>
#include <QStringList>
#include <functional>

class TTreeDeleter {
public:
    // Texts of the kept paths, compared case-sensitively against the full path.
    static const QStringList KeptTexts;
    static bool IsKeptPath(const QString& path);

    // True when the folder and everything below it is gone (also when it did
    // not exist); false when something stayed: kept files (the normal case) or
    // entries that could not be removed, which NotDeleted() lists.
    bool DeleteTree(const QString& folder);

    // Entries that should have gone but stayed, with the reason, in the order met.
    const QStringList& NotDeleted() const { return fNotDeleted; }

    // Test seam: when set and it returns true for a path, removing that entry
    // fails as a refused removal would.
    void SetRefuseRemoval(std::function<bool(const QString& path)> refuse) { fRefuse = std::move(refuse); }

private:
    bool DeleteEntries(int dirFd, const QString& path);
    bool RemoveEntry(int dirFd, const QByteArray& name, const QString& path, bool isFolder);
    void Failed(const QString& path, int error);

    QStringList fNotDeleted;
    std::function<bool(const QString&)> fRefuse;
};
