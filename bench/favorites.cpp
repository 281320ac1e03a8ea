// One add-favourite round of the browser (shortcut written, folder packed into
// the bookmark file, unpacked tree cleared, file imported again, menu rebuilt)
// over 5,000 bookmarks in 200 folders, beside deleting and re-creating the
// same tree with plain file writes in the same run.
#include "bench/support/BrowserBench.h"
#include "browser/data/BookmarkExport.h"
#include "browser/main/MainFrm.h"
#include "platform/AtomicFile.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kFolders = 200;
constexpr int kPerFolder = 25;
constexpr int kRuns = 5;

QString FolderName(int f)
{
    return QStringLiteral("文件夹 %1").arg(f, 3, 10, QLatin1Char('0'));
}

QString Title(int f, int i)
{
    return QStringLiteral("页面标题 %1-%2 Example").arg(f).arg(i);
}

QString Address(int f, int i)
{
    return QStringLiteral("http://site%1.example/path/page%2.html?q=%3").arg(f).arg(i).arg(f * 100 + i);
}

// The tree as the import makes it, written with plain file writes.
void WriteTree(const QString& base)
{
    for (int f = 0; f < kFolders; ++f) {
        const QString folder = base + u'/' + FolderName(f);
        QDir().mkpath(folder);
        for (int i = 0; i < kPerFolder; ++i) {
            QFile file(folder + u'/' + Title(f, i) + QStringLiteral(".gxl"));
            if (!file.open(QIODevice::WriteOnly))
                std::abort();
            file.write("[InternetShortcut]\r\nURL=" + Address(f, i).toUtf8() + "\r\n");
        }
    }
}

double Reference(const QString& base)
{
    QElapsedTimer t;
    t.start();
    QDir(base).removeRecursively();
    WriteTree(base);
    return t.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char** argv)
{
    qxbench::TBrowserBenchApp app(argc, argv);

    // The shared copy with 5,000 bookmarks, packed as the browser keeps it.
    QTemporaryDir folder;
    const QString root = folder.path() + QStringLiteral("/Extensions/");
    const QString bookmarks = root + QStringLiteral("Favorites/Bookmarks");
    WriteTree(bookmarks);
    if (!WriteFileAtomically(root + QStringLiteral("GXBookMarks.htm"), TGXExportFavorite::BookmarkBytes(bookmarks)))
        return 1;
    QDir(folder.path()).mkpath(QStringLiteral("plain"));
    const QString plain = folder.path() + QStringLiteral("/plain/Bookmarks");

    TGXFrmMain main(folder.path() + u'/');
    const int itemsAtStart = int(main.FavoriteMenuMap.size());
    std::vector<double> ours, reference;
    Reference(plain);  // warm the file system's caches once
    for (int run = 0; run < kRuns; ++run) {
        reference.push_back(Reference(plain));
        QElapsedTimer t;
        t.start();
        const QString name = QStringLiteral("Added %1").arg(run);
        if (!main.AddFavoriteToActiveCopy(FolderName(run), name, QStringLiteral("http://added.example/%1").arg(run), name))
            return 1;
        ours.push_back(t.nsecsElapsed() / 1e6);
    }
    // The rounds must really have rebuilt the whole menu, the new pages included.
    const int itemsAtEnd = int(main.FavoriteMenuMap.size());
    if (itemsAtStart != kFolders * (kPerFolder + 1) || itemsAtEnd != itemsAtStart + kRuns) {
        std::printf("menu has %d items at start and %d at the end: the round is broken\n", itemsAtStart, itemsAtEnd);
        return 1;
    }
    // Where a round's time goes, for whoever speeds it up next.
    QElapsedTimer phase;
    phase.start();
    main.ExportFavorites(root);
    const double exportMs = phase.nsecsElapsed() / 1e6;
    phase.restart();
    main.RebuildFavoritesMenu(root);
    const double rebuildMs = phase.nsecsElapsed() / 1e6;
    std::printf("one round's parts: pack the tree %.0f ms, clear, unpack and rebuild the menu %.0f ms\n", exportMs,
                rebuildMs);
    const double o = qxbench::Median(ours), r = qxbench::Median(reference);
    std::printf("add-favourite round over %d bookmarks in %d folders (median of %d): ours %.0f ms, "
                "delete and re-create the tree %.0f ms, ratio %.2f (goal < 2)\n",
                kFolders * kPerFolder, kFolders, kRuns, o, r, o / r);
    return 0;
}
