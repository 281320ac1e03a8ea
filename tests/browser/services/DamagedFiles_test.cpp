// Files the browser cannot read are set aside as numbered copies, the user is
// told once, and a fresh file takes their place: nothing is written over.
#include "WindowFixture.h"
#include "support/WindowCheck.h"

#include "browser/data/BookmarkImport.h"
#include "browser/nav/Navigation.h"
#include "browser/tabs/WebBrowserPage.h"
#include "platform/IniFile.h"
#include "suite/links/GXProcessMessages.h"

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

namespace {

class DamagedFilesTest : public ServicesWindowTest {
protected:
    // Makes the window and waits for the one notice it must show.
    void StartAndExpectNotice(const QString& asideName)
    {
        MakeWindow();
        ExpectNotice(asideName);
    }
    void ExpectNotice(const QString& asideName)
    {
        ASSERT_TRUE(Wait([&] { return !qxtest::NoticesShown(fMain.get()).isEmpty(); }));
        const QStringList told = qxtest::NoticesShown(fMain.get());
        ASSERT_EQ(told.size(), 1) << told.join('\n').toStdString();
        EXPECT_TRUE(told[0].contains(asideName)) << told[0].toStdString();
    }
    // The addresses of the shortcuts a bookmark file holds.
    static QString Entries(const QString& file)
    {
        const QString text = TGXImportFavorite::DecodeBookmarkBytes(qxtest::ReadFileBytes(file));
        QStringList entries;
        if (!TGXImportFavorite::IsBookmarkText(text))
            return QStringLiteral("(unreadable)");
        for (const TBookmarkEntry& e : TGXImportFavorite::ParseBookmarks(text))
            if (!e.URL.isEmpty())
                entries << e.URL;
        return entries.join(u' ');
    }
    static QByteArray Installed(const QString& name)
    {
        QFile f(QStringLiteral(":/hosttemplates/") + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(no installed copy)");
    }
};

}  // namespace

TEST_F(DamagedFilesTest, UnreadableFavouritesAreSetAsideBeforeTheFirstAddWritesAFreshFile)
{
    const QString file = fRoot + "Extensions/GXBookMarks.htm";
    // A list in an encoding the browser does not read (UTF-32), then plain junk.
    const QByteArray damaged[] = {QByteArray("\0\0\xfe\xff\0\0\0<\0\0\0D\0\0\0L", 16), "junk"};
    const QString page = fWeb->BaseURL() + "/page?fav=1";

    ASSERT_TRUE(qxtest::WriteFileBytes(file, damaged[0]));
    StartAndExpectNotice("GXBookMarks.htm.bak");
    EXPECT_FALSE(QFileInfo::exists(file));
    fMain->CurrentPage()->Navigate(page);
    fMain->acAddToFavorites->trigger();
    auto* dialog = fMain->findChild<QDialog*>("AddFavoriteDialog");
    ASSERT_NE(dialog, nullptr);
    dialog->accept();
    EXPECT_EQ(Entries(file), page);
    EXPECT_EQ(qxtest::ReadFileBytes(file + ".bak"), damaged[0]);

    // Damaged again: the first copy stays, and the shortcuts unpacked before
    // make the fresh file and the menu at once.
    fMain.reset();
    ASSERT_TRUE(qxtest::WriteFileBytes(file, damaged[1]));
    StartAndExpectNotice("GXBookMarks.htm.bak2");
    EXPECT_EQ(qxtest::ReadFileBytes(file + ".bak"), damaged[0]);
    EXPECT_EQ(qxtest::ReadFileBytes(file + ".bak2"), damaged[1]);
    EXPECT_EQ(Entries(file), page);
    QStringList tips;
    for (QAction* a : fMain->pmFav->actions())
        tips << a->toolTip();
    EXPECT_TRUE(tips.contains(page)) << tips.join(' ').toStdString();
}

TEST_F(DamagedFilesTest, DamagedHostFilesGiveWayToTheInstalledOnesAndStayAside)
{
    const QString host = fRoot + "HostConfig";
    const QByteArray first = qxtest::ReadFileBytes(host) + QByteArray("\0\0", 2);
    const QByteArray second = "[WebHost]\nQXWEB=http://nowhere/\n";  // names no host query
    ASSERT_TRUE(qxtest::WriteFileBytes(host, first));
    StartAndExpectNotice("HostConfig.bak");
    EXPECT_EQ(qxtest::ReadFileBytes(host), Installed("HostConfig"));
    EXPECT_EQ(fMain->Hosts.OnlineAddBaseHost,
              ReadIniString(host, "OnlineCommentHost", "OnlineAddBaseHost", "(none)"));

    fMain.reset();
    ASSERT_TRUE(qxtest::WriteFileBytes(host, second));
    StartAndExpectNotice("HostConfig.bak2");
    EXPECT_EQ(qxtest::ReadFileBytes(host + ".bak"), first);
    EXPECT_EQ(qxtest::ReadFileBytes(host + ".bak2"), second);
    EXPECT_EQ(qxtest::ReadFileBytes(host), Installed("HostConfig"));

    // The user's host file is read again at each login.
    for (QMessageBox* box : fMain->findChildren<QMessageBox*>("UserNoticeBox"))
        box->close();
    const QString user = fRoot + "UserHostConfig";
    const QByteArray userBytes = qxtest::ReadFileBytes(user) + QByteArray(1, '\0');
    ASSERT_TRUE(qxtest::WriteFileBytes(user, userBytes));
    LogIn();
    ExpectNotice("UserHostConfig.bak");
    EXPECT_EQ(qxtest::ReadFileBytes(user + ".bak"), userBytes);
    EXPECT_EQ(qxtest::ReadFileBytes(user), Installed("UserHostConfig"));
}

namespace {

QByteArray FavouritesFile(const QByteArray& body)
{
    return "<!DOCTYPE NETSCAPE-Bookmark-file-1>\r\n<TITLE>Bookmarks</TITLE>\r\n<DL><p>\r\n" + body + "</DL><p>\r\n";
}

QByteArray Favourite(const QByteArray& url, const QByteArray& title)
{
    return "    <DT><A HREF=\"" + url + "\">" + title + "</A>\r\n";
}

QStringList MenuAddresses(QMenu* menu)
{
    QStringList urls;
    for (QAction* a : menu->actions())
        if (a->toolTip().startsWith("http"))
            urls << a->toolTip();
    urls.sort();
    return urls;
}

}  // namespace

// A file cut short is no shorter list of favourites: the shortcuts of what it
// lacks stay, the file goes aside, and the menu shows everything again.
TEST_F(DamagedFilesTest, FavouritesFileCutShortIsSetAsideAndNoShortcutIsLost)
{
    const QString file = fRoot + "Extensions/GXBookMarks.htm";
    const QString shortcuts = fRoot + "Extensions/Favorites/Bookmarks/";
    QByteArray body;
    QStringList all;
    for (int i = 1; i <= 5; ++i) {
        const QByteArray url = "http://fav" + QByteArray::number(i) + ".example/";
        body += Favourite(url, "Fav " + QByteArray::number(i));
        all << QString::fromLatin1(url);
    }
    const QByteArray whole = FavouritesFile(body);
    ASSERT_TRUE(qxtest::WriteFileBytes(file, whole));
    MakeWindow();
    ASSERT_EQ(MenuAddresses(fMain->pmFav), all);
    fMain.reset();

    // Cut after the second favourite: the lists' closing tags are missing.
    const QByteArray cut = whole.left(whole.indexOf("    <DT><A HREF=\"http://fav3"));
    ASSERT_TRUE(qxtest::WriteFileBytes(file, cut));
    StartAndExpectNotice("GXBookMarks.htm.bak");
    EXPECT_EQ(qxtest::ReadFileBytes(file + ".bak"), cut);
    EXPECT_EQ(MenuAddresses(fMain->pmFav), all);
    for (int i = 1; i <= 5; ++i)
        EXPECT_TRUE(QFileInfo::exists(shortcuts + QStringLiteral("Fav %1.gxl").arg(i))) << i;
    EXPECT_EQ(Entries(file), all.join(u' '));
}

// The favourites file written by another program while the browser runs is
// read again before Ctrl+D writes it: its favourites join ours, and where the
// two disagree on an address, that version is kept beside and the user is told.
TEST_F(DamagedFilesTest, FavouritesFileReplacedWhileRunningIsMergedByTheNextCtrlD)
{
    const QString file = fRoot + "Extensions/GXBookMarks.htm";
    ASSERT_TRUE(qxtest::WriteFileBytes(
        file, FavouritesFile(Favourite("http://a.example/", "A") + Favourite("http://b.example/", "B"))));
    MakeWindow();
    const auto addWithCtrlD = [&](const QString& page) {
        // The key goes to the browser's window, not to a notice told before.
        for (QMessageBox* box : fMain->findChildren<QMessageBox*>("UserNoticeBox"))
            box->close();
        fMain->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(fMain.get()));
        fMain->CurrentPage()->Navigate(page);
        QTest::keyClick(fMain.get(), Qt::Key_D, Qt::ControlModifier);
        auto* dialog = fMain->findChild<QDialog*>("AddFavoriteDialog");
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QLineEdit*>("edtName")->setText("Page " + page.right(1));
        dialog->accept();
        Wait([&] { return fMain->findChild<QDialog*>("AddFavoriteDialog") == nullptr; }, 5000);
    };

    // Another version: A with another address, and C.
    const QByteArray other = FavouritesFile(Favourite("http://a-elsewhere.example/", "A") + Favourite("http://c.example/", "C"));
    ASSERT_TRUE(qxtest::WriteFileBytes(file, other));
    const QString page1 = fWeb->BaseURL() + "/page?n=1";
    addWithCtrlD(page1);
    ExpectNotice("GXBookMarks.htm.bak");
    EXPECT_EQ(qxtest::ReadFileBytes(file + ".bak"), other);
    const QStringList merged = {"http://a.example/", "http://b.example/", "http://c.example/", page1};
    EXPECT_EQ(Entries(file), merged.join(u' '));
    QStringList menu = merged;
    menu.sort();
    EXPECT_EQ(MenuAddresses(fMain->pmFav), menu);

    // A version that only adds is merged without a copy or a word.
    ASSERT_TRUE(qxtest::WriteFileBytes(file, FavouritesFile(Favourite("http://d.example/", "D"))));
    const QString page2 = fWeb->BaseURL() + "/page?n=2";
    addWithCtrlD(page2);
    const QStringList again = {"http://a.example/", "http://b.example/", "http://c.example/", "http://d.example/",
                               page1, page2};
    EXPECT_EQ(Entries(file), again.join(u' '));
    EXPECT_FALSE(QFileInfo::exists(file + ".bak2"));
    EXPECT_TRUE(qxtest::NoticesShown(fMain.get()).isEmpty());
}

// A settings file that is no INI text goes aside: the defaults start, and the
// user is told so instead of finding the pop-up blocker silently off.
TEST_F(DamagedFilesTest, DamagedConfigStartsWithDefaultsAndSaysSo)
{
    const QString config = fRoot + "Extensions/Config";
    WriteIniString(config, "WebContext", "KillPopWin", "1");
    MakeWindow();
    EXPECT_TRUE(fMain->Nav->acKillPopWindow->isChecked());
    EXPECT_TRUE(qxtest::NoticesShown(fMain.get()).isEmpty());
    fMain.reset();

    const QByteArray damaged = qxtest::ReadFileBytes(config).left(20) + QByteArray("\0\x9c\x07\xff", 4) + "KillPop";
    ASSERT_TRUE(qxtest::WriteFileBytes(config, damaged));
    StartAndExpectNotice("Config.bak");
    EXPECT_EQ(qxtest::ReadFileBytes(config + ".bak"), damaged);
    EXPECT_FALSE(fMain->Nav->acKillPopWindow->isChecked());
}
