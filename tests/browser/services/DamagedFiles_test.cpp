// Files the browser cannot read are set aside as numbered copies, the user is
// told once, and a fresh file takes their place: nothing is written over.
#include "WindowFixture.h"
#include "support/WindowCheck.h"

#include "browser/data/BookmarkImport.h"
#include "browser/tabs/WebBrowserPage.h"
#include "platform/IniFile.h"
#include "suite/links/GXProcessMessages.h"

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QMenu>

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
