// The favourites menu against the copies on disk, the stand-in's favourites
// service and the messenger peer.
#include "WindowFixture.h"

#include "browser/favorites/OrganizeFavoritesForm.h"
#include "browser/nav/Navigation.h"
#include "browser/tabs/WebBrowserPage.h"
#include "platform/IniFile.h"
#include "suite/links/GXProcessMessages.h"
#include "suite/links/GXUtils.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QTest>
#include <QPushButton>
#include <QTreeWidget>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QToolButton>

namespace {

// Builds a Netscape bookmark file with a UTF-8 charset meta line. The body is placed inside the
// outer DL, so callers pass DT lines and nested H3 and DL blocks.
QByteArray BookmarkFile(const QByteArray& body)
{
    return "<!DOCTYPE NETSCAPE-Bookmark-file-1>\r\n<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\r\n"
           "<DL><p>\r\n" + body + "</DL><p>\r\n";
}

// Looks only at the menu's direct actions and returns the first submenu with exactly that title,
// or nullptr when there is none.
QMenu* SubMenu(QMenu* menu, const QString& title)
{
    for (QAction* a : menu->actions())
        if (a->menu() && a->menu()->title() == title)
            return a->menu();
    return nullptr;
}

// Lists the menu's leaf entries as "url=text". Submenus, separators and actions whose tooltip is
// not an http address are skipped. The text is the action text, so an ampersand appears doubled.
QStringList Tips(QMenu* menu)
{
    QStringList tips;
    for (QAction* a : menu->actions())
        if (!a->menu() && !a->isSeparator() && !a->toolTip().isEmpty() && a->toolTip().startsWith("http"))
            tips << a->toolTip() + u'=' + a->text();
    return tips;
}

// The messenger was told this favourites state.
bool Told(const std::vector<std::pair<int, QString>>& received, const QString& state)
{
    // True if any message received from the window is a CopyDataFavoritesState carrying exactly
    // this state string.
    return std::count(received.begin(), received.end(), std::make_pair(CopyDataFavoritesState, state)) > 0;
}

}  // namespace


// Reads a shared bookmark file with entities, a case-only duplicate, a long title and nested
// folders, then adds a page through the dialog and checks the shortcut, the packed file and the
// menu.
TEST_F(ServicesWindowTest, SharedFavouritesMenuAndAddingAPage)
{
    // 25 characters of 中 take 75 bytes in UTF-8. The expected menu text keeps 10 of them (30
    // bytes) and adds "...".
    const QString longTitle = QString(25, u'中');
    ASSERT_TRUE(qxtest::WriteFileBytes(
        fRoot + "Extensions/GXBookMarks.htm",
        BookmarkFile("<DT><A HREF=\"http://top.example/\">Top &amp; co</A>\r\n"
                     "<DT><H3>News</H3>\r\n<DL><p>\r\n"
                     "<DT><A HREF=\"http://daily.example/\">Daily</A>\r\n"
                     "<DT><A HREF=\"http://other.example/\">DAILY</A>\r\n"
                     "<DT><A HREF=\"http://long.example/\">" + longTitle.toUtf8() + "</A>\r\n"
                     "<DT><H3>Deep</H3>\r\n<DL><p>\r\n<DT><A HREF=\"http://deep.example/\">In</A>\r\n</DL><p>\r\n"
                     "</DL><p>\r\n")));
    MakeWindow();
    EXPECT_EQ(fMain->acAddToFavorites->text(), QStringLiteral("添加到本地公用收藏夹(&A)..."));
    EXPECT_EQ(fMain->acEditFavorites->text(), QStringLiteral("整理本地公用收藏夹(&O)"));
    EXPECT_EQ(fMain->NImAndExPortFav->title(), QStringLiteral("导入导出本地公用收藏夹..."));
    EXPECT_EQ(fMain->btnFav->toolTip(), QStringLiteral("本地公用收藏夹"));

    // &amp; is decoded to "&" and then doubled to "&&", so the menu shows a literal ampersand
    // rather than an accelerator.
    EXPECT_EQ(Tips(fMain->pmFav), QStringList{"http://top.example/=Top && co"});
    QMenu* news = SubMenu(fMain->pmFav, "News");
    ASSERT_NE(news, nullptr);
    // "Daily" and "DAILY" are one key; the long title is cut on bytes.
    EXPECT_EQ(Tips(news).size(), 2) << Tips(news).join(' ').toStdString();
    EXPECT_TRUE(Tips(news).contains("http://long.example/=" + QString(10, u'中') + "..."));
    ASSERT_NE(SubMenu(news, "Deep"), nullptr);
    EXPECT_EQ(Tips(SubMenu(news, "Deep")), QStringList{"http://deep.example/=In"});
    // The JSON list is only built for a logged-in user's copy.
    EXPECT_TRUE(fMain->FavoritesJson.isEmpty());  // only for a logged-in user

    // Adding a blank page does nothing; a real page goes through the dialog.
    fMain->acAddToFavorites->trigger();
    EXPECT_EQ(fMain->findChild<QDialog*>("AddFavoriteDialog"), nullptr);
    const QString page = fWeb->BaseURL() + "/page?x=1";
    fMain->CurrentPage()->Navigate(page);
    fMain->acAddToFavorites->trigger();
    auto* dialog = fMain->findChild<QDialog*>("AddFavoriteDialog");
    ASSERT_NE(dialog, nullptr);
    auto* folder = dialog->findChild<QComboBox*>("cbFolder");
    // Nested folders are offered as slash-separated paths.
    ASSERT_GE(folder->findText("News/Deep"), 0);
    folder->setCurrentIndex(folder->findText("News/Deep"));
    dialog->findChild<QLineEdit*>("edtName")->setText("Mine: a/b");
    dialog->accept();
    // In "Mine: a/b" the colon and the slash each become a space, which gives the two spaces in
    // the file name. The shortcut is an INI file whose InternetShortcut URL holds the page
    // address.
    const QString shortcut = fRoot + "Extensions/Favorites/Bookmarks/News/Deep/Mine  a b.gxl";
    EXPECT_EQ(ReadIniString(shortcut, "InternetShortcut", "URL", ""), page);
    EXPECT_TRUE(qxtest::ReadFileBytes(fRoot + "Extensions/GXBookMarks.htm").contains("Mine  a b"));
    EXPECT_TRUE(Tips(SubMenu(SubMenu(fMain->pmFav, "News"), "Deep")).contains(page + "=Mine  a b"));
    // The menu map key is the lowercased path with backslashes between its parts.
    EXPECT_TRUE(fMain->FavoriteMenuMap.contains("news\\deep\\mine  a b"));
    // The shared copy posts no recommendation to the service.
    EXPECT_FALSE(Posts().contains("hotfav_add"));  // the shared copy recommends nothing
}

// A logged-in user whose copy exists only on disk gets a menu from it, and the JSON built from
// titles and addresses holding quotes, brackets, apostrophes and a backslash still parses.
TEST_F(ServicesWindowTest, UserWithoutServiceCopyGetsItsOwnMenuAndSafeJson)
{
    StartMessengerPeer();
    QDir().mkpath(fRoot + "Extensions/10001");
    ASSERT_TRUE(qxtest::WriteFileBytes(
        fRoot + "Extensions/10001/GXBookMarks.htm",
        BookmarkFile("<DT><A HREF=\"http://a.example/?q=&quot;}],&quot;x&quot;:{&quot;\">It's \\</A>\r\n"
                     "<DT><A HREF=\"http://b.example/?a=1');alert(1);('\">B</A>\r\n")));
    MakeWindow();
    LogIn();
    // After flag "0" the window switches to the user copy and reports state "1" back to the
    // messenger.
    FromMessenger(CopyDataFavoritesFlag, "0");
    ASSERT_TRUE(Wait([&] { return Told(Received(), "1"); }));
    EXPECT_EQ(fMain->acAddToFavorites->text(), QStringLiteral("添加到网络收藏夹(&A)..."));
    EXPECT_EQ(fMain->btnFav->toolTip(), QStringLiteral("网络收藏夹"));
    EXPECT_EQ(fMain->FavoriteMenuMap.size(), 2);

    QJsonParseError error;
    // FavoritesJson holds the objects without the outer brackets. Wrapping it in [] and parsing it
    // with no error shows that the quotes in the data were escaped.
    const QJsonDocument doc = QJsonDocument::fromJson(("[" + fMain->FavoritesJson + "]").toUtf8(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << fMain->FavoritesJson.toStdString();
    const QJsonArray items = doc.array();
    ASSERT_EQ(items.size(), 2);
    // Sorted by title; apostrophes become spaces, the file name lost the backslash.
    EXPECT_EQ(items[0].toObject().keys(), (QStringList{"opName", "opValue"}));
    EXPECT_EQ(items[0]["opName"].toString(), "B");
    EXPECT_EQ(items[0]["opValue"].toString(), "http://b.example/?a=1 );alert(1);( ");
    // The apostrophe became a space and the trailing backslash a "-". The quotes in the address
    // come back unchanged after JSON decoding.
    EXPECT_EQ(items[1]["opName"].toString(), "It s -");
    EXPECT_EQ(items[1]["opValue"].toString(), "http://a.example/?q=\"}],\"x\":{\"");

    // Logging out shows the shared copy again and empties the list.
    FromMessenger(CopyDataLogout);
    EXPECT_EQ(fMain->acAddToFavorites->text(), QStringLiteral("添加到本地公用收藏夹(&A)..."));
    EXPECT_TRUE(fMain->FavoriteMenuMap.isEmpty());
    EXPECT_TRUE(fMain->FavoritesJson.isEmpty());
}

// When a user copy is already on disk, the messenger's ready message activates it without a
// download.
TEST_F(ServicesWindowTest, MessengerReadyShowsTheUserCopyOnDiskWithoutADownload)
{
    ASSERT_TRUE(qxtest::WriteFileBytes(fRoot + "Extensions/GXBookMarks.htm",
                                       BookmarkFile("<DT><A HREF=\"http://shared.example/\">Shared</A>\r\n")));
    QDir().mkpath(fRoot + "Extensions/10001");
    ASSERT_TRUE(qxtest::WriteFileBytes(fRoot + "Extensions/10001/GXBookMarks.htm",
                                       BookmarkFile("<DT><A HREF=\"http://mine.example/\">Mine</A>\r\n")));
    StartMessengerPeer();
    MakeWindow();
    LogIn();
    // A server error here means any download attempt would fail and show a box, so the later Box()
    // == nullptr shows that none was made.
    fWeb->SetFault(TStandinWebService::TFault::ServerError);  // a download would fail and ask
    FromMessenger(CopyDataFavoritesReady);
    ASSERT_TRUE(Wait([&] { return Told(Received(), "1"); }));
    EXPECT_EQ(fMain->acAddToFavorites->text(), QStringLiteral("添加到网络收藏夹(&A)..."));
    EXPECT_TRUE(fMain->UserFavoritesActive());
    EXPECT_EQ(Tips(fMain->pmFav), QStringList({"http://mine.example/=Mine"}));
    EXPECT_EQ(Box(), nullptr);
}

// A failed download disables adding while it runs, asks whether to retry, reports state "0" and on
// No falls back to the shared copy. A late download result after a logout must leave the actions
// enabled.
TEST_F(ServicesWindowTest, FailedDownloadOffersRetryAndFallsBackToTheSharedCopy)
{
    ASSERT_TRUE(qxtest::WriteFileBytes(fRoot + "Extensions/GXBookMarks.htm",
                                       BookmarkFile("<DT><A HREF=\"http://shared.example/\">Shared</A>\r\n")));
    StartMessengerPeer();
    MakeWindow();
    LogIn();
    fWeb->SetFault(TStandinWebService::TFault::ServerError);
    QSignalSpy changed(fMain.get(), &TGXFrmMain::NetworkFavoritesChanged);
    // Flag "1" starts a download. Adding stays disabled and NWebFavHint is visible until the
    // download ends.
    FromMessenger(CopyDataFavoritesFlag, "1");
    EXPECT_FALSE(fMain->acAddToFavorites->isEnabled());
    EXPECT_TRUE(fMain->NWebFavHint->isVisible());
    // The text includes "\n\r" exactly as the window words it, because WaitBox compares the whole
    // text.
    const QString ask = QStringLiteral("收藏夹文件没有成功下载，请检查网络设置！目前只能使用本地收藏夹，\n\r是否重新下载？");
    ASSERT_TRUE(WaitBox(ask));
    EXPECT_TRUE(fMain->acAddToFavorites->isEnabled());
    EXPECT_TRUE(Wait([&] { return Told(Received(), "0"); }));
    // Yes asks the service again. The retry fails too, so changed reaches 2 and the same question
    // comes back.
    Answer(QMessageBox::Yes);  // asks the service again
    ASSERT_TRUE(Wait([&] { return changed.size() == 2; }));
    ASSERT_TRUE(WaitBox(ask));
    Answer(QMessageBox::No);
    EXPECT_EQ(fMain->acAddToFavorites->text(), QStringLiteral("添加到本地公用收藏夹(&A)..."));
    // The shared entry's key is the lowercased title under the root, with a leading backslash.
    EXPECT_TRUE(fMain->FavoriteMenuMap.contains("\\shared"));

    // A transfer still running when the user logs out does not lock the shared copy.
    fMain->SetFavoritesActionsEnabled(false);
    FromMessenger(CopyDataLogout);
    EXPECT_TRUE(fMain->acAddToFavorites->isEnabled());
    fMain->WMFavoritesDownloaded(false, "10001");
    EXPECT_TRUE(fMain->acAddToFavorites->isEnabled());
    EXPECT_EQ(Box(), nullptr);
}

// Two tabs keep separate comment text, status and input state, and a held reply lands only on the
// tab that posted.
TEST_F(ServicesWindowTest, CommentBarKeepsEachTabsOwnState)
{
    MakeWindow();
    LogIn();
    TGXWebBrowserPage* first = fMain->CurrentPage();
    first->Navigate(fWeb->BaseURL() + "/page?x=1");
    // 201 characters are refused before anything is sent, with the length box.
    fMain->memoComment->setPlainText(QString(200, u'评') + "x");
    fMain->acAddComment->trigger();
    ASSERT_TRUE(WaitBox(QStringLiteral("评论内容过长，请发表200字以内的评论！")));
    Answer(QMessageBox::Ok);

    QSignalSpy posted(fMain.get(), &TGXFrmMain::CommentPostFinished);
    // Replies are held so that the tabs can be switched while the post is still pending.
    fWeb->HoldPostReplies();  // the reply waits until the tabs were switched
    fMain->memoComment->setPlainText(QString(200, u'评'));
    fMain->acAddComment->trigger();
    EXPECT_EQ(fMain->pnlAddingComment->text(), QStringLiteral("正在发表评论……"));
    EXPECT_FALSE(fMain->memoComment->isEnabled());
    // By path: the page's share post may be held beside the comment.
    ASSERT_TRUE(Wait([&] { return Posts().contains("/addreview.aspx"); }));
    // Another tab shows its own, empty bar; the first still shows its post on its way.
    fMain->OpenUrlInTab(fWeb->BaseURL() + "/second", true, false);
    TGXWebBrowserPage* second = fMain->CurrentPage();
    ASSERT_NE(second, first);
    EXPECT_TRUE(fMain->memoComment->isEnabled());
    EXPECT_TRUE(fMain->memoComment->toPlainText().isEmpty());
    EXPECT_FALSE(fMain->pnlAddingComment->isVisible());
    fMain->SelectPage(first, first->TabButton);
    EXPECT_EQ(fMain->pnlAddingComment->text(), QStringLiteral("正在发表评论……"));
    EXPECT_EQ(fMain->memoComment->toPlainText(), QString(200, u'评'));
    EXPECT_FALSE(fMain->memoComment->isEnabled());
    fMain->SelectPage(second, second->TabButton);
    // The reply is still held, so no post has finished yet.
    EXPECT_TRUE(posted.isEmpty());

    fWeb->ReleasePostReplies();
    ASSERT_TRUE(Wait([&] { return posted.size() == 1; }));
    // The second tab is current, so its panel stays hidden and its box stays enabled, while the
    // result is written into the first page's CommentBar.
    EXPECT_FALSE(fMain->pnlAddingComment->isVisible());  // the result went to the first page only
    EXPECT_TRUE(fMain->memoComment->isEnabled());
    EXPECT_EQ(first->CommentBar.CommentStatus, QStringLiteral("评论发表成功！"));
    fMain->SelectPage(first, first->TabButton);
    EXPECT_EQ(fMain->pnlAddingComment->text(), QStringLiteral("评论发表成功！"));
    EXPECT_TRUE(fMain->memoComment->isEnabled());
    // The request body carries the comment text as UTF-8.
    EXPECT_TRUE(Posts().contains(QString(200, u'评').toUtf8()));
}

// The organise dialog edits the shortcut folders directly, refuses invalid edits with a box, and
// repacks GXBookMarks.htm and the menu only when it closes.
TEST_F(ServicesWindowTest, OrganiseDialogEditsTheFolderAndRepacksOnClose)
{
    MakeWindow();
    // An empty folder argument puts the entry at the root of the active copy.
    ASSERT_TRUE(fMain->AddFavoriteToActiveCopy("", "Alpha", "http://a.example/", "Alpha"));
    ASSERT_TRUE(fMain->AddFavoriteToActiveCopy("", "Beta", "http://b.example/", "Beta"));
    const QString packed = fRoot + "Extensions/GXBookMarks.htm";
    fMain->acEditFavorites->trigger();
    auto* form = qobject_cast<TOrganizeFavoritesForm*>(fMain->FavoritesDialog.data());
    ASSERT_TRUE(form && form->isVisible());
    EXPECT_EQ(form->tvFavorites->topLevelItemCount(), 2);

    // Paths are relative to the Bookmarks folder and use "/"; entries are named by their .gxl file
    // names.
    EXPECT_TRUE(form->CreateFolder("", "工作"));
    EXPECT_TRUE(form->MoveEntry("Alpha.gxl", "工作"));
    EXPECT_TRUE(form->RenameEntry("工作/Alpha.gxl", "Renamed"));
    EXPECT_TRUE(form->DeleteEntry("Beta.gxl"));
    // Refused: a folder into itself, the root, a name taken.
    EXPECT_TRUE(form->CreateFolder("", "其它"));
    // Each refusal returns false and shows its own box. The box is answered and waited away before
    // the next one, so that WaitBox cannot match the previous box.
    const std::pair<std::function<bool()>, QString> refusals[] = {
        {[&] { return form->MoveEntry("工作", "工作"); },
         QStringLiteral("无法移动“工作”：目标文件夹中已有同名项，或不能移到它自身之中。")},
        {[&] { return form->DeleteEntry(""); }, QStringLiteral("请先选择要删除的收藏项。")},
        {[&] { return form->DeleteEntry("../Favorites"); }, QStringLiteral("请先选择要删除的收藏项。")},
        {[&] { return form->CreateFolder("", "工作"); }, QStringLiteral("无法创建文件夹“工作”：名称为空或已存在。")},
    };
    for (const auto& [operation, text] : refusals) {
        EXPECT_FALSE(operation()) << text.toStdString();
        ASSERT_TRUE(WaitBox(text)) << text.toStdString();
        Answer(QMessageBox::Ok);
        ASSERT_TRUE(Wait([&] { return !Box(); }));
    }
    EXPECT_TRUE(QFileInfo::exists(fRoot + "Extensions/Favorites/Bookmarks/工作/Renamed.gxl"));

    // Nothing is packed until the dialog closes.
    EXPECT_TRUE(qxtest::ReadFileBytes(packed).contains("Beta"));
    // Closing the dialog repacks the file from the folders and rebuilds the menu, with Beta now
    // removed and Alpha renamed inside 工作.
    form->btnClose->click();
    ASSERT_TRUE(Wait([&] { return !fMain->FavoritesDialog; }));
    const QByteArray after = qxtest::ReadFileBytes(packed);
    EXPECT_FALSE(after.contains("Beta"));
    EXPECT_TRUE(after.contains("Renamed"));
    QMenu* work = SubMenu(fMain->pmFav, QStringLiteral("工作"));
    ASSERT_TRUE(work);
    EXPECT_EQ(Tips(work), QStringList({"http://a.example/=Renamed"}));
}

// Import rejects a file that is not a bookmark list and leaves existing entries alone. It reports
// success, replaces or merges as asked, and leaves the old entries in place when the file to
// import is missing.
TEST_F(ServicesWindowTest, ImportTellsWrongFilesApartAndReportsSuccess)
{
    MakeWindow();
    ASSERT_TRUE(fMain->AddFavoriteToActiveCopy("", "Old", "http://old.example/", "Old"));
    const QString wrong = fRoot + "notes.txt", right = fRoot + "marks.htm";
    ASSERT_TRUE(qxtest::WriteFileBytes(wrong, "just text"));
    ASSERT_TRUE(qxtest::WriteFileBytes(right, BookmarkFile("<DT><A HREF=\"http://new.example/\">New</A>\r\n")));

    // The third argument true means replacing, as the later comments show; the wrong file is
    // refused before anything is cleared.
    fMain->ImportFavoritesFrom(wrong, false, true);
    ASSERT_TRUE(WaitBox(QStringLiteral("请导入正确格式的收藏夹文件！")));
    Answer(QMessageBox::Ok);
    EXPECT_TRUE(QFileInfo::exists(fRoot + "Extensions/Favorites/Bookmarks/Old.gxl"));  // nothing cleared

    fMain->ImportFavoritesFrom(right, false, true);  // replace the old ones
    ASSERT_TRUE(WaitBox(QStringLiteral("导入成功！")));
    Answer(QMessageBox::Ok);
    EXPECT_EQ(Tips(fMain->pmFav), QStringList({"http://new.example/=New"}));

    // A replacing import whose file cannot be read keeps what it would have replaced.
    EXPECT_FALSE(fMain->Nav->ImportFavoritesFrom(fRoot + "gone.htm", false, true));
    EXPECT_TRUE(QFileInfo::exists(fRoot + "Extensions/Favorites/Bookmarks/New.gxl"));
    EXPECT_EQ(QDir(fRoot + "Extensions/Favorites").entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList({"Bookmarks"}));
    // A merging import keeps the old entries beside the new ones.
    ASSERT_TRUE(qxtest::WriteFileBytes(right, BookmarkFile("<DT><A HREF=\"http://more.example/\">More</A>\r\n")));
    // With the third argument false, the imported entries are added next to the existing ones.
    EXPECT_TRUE(fMain->Nav->ImportFavoritesFrom(right, false, false));
    EXPECT_TRUE(QFileInfo::exists(fRoot + "Extensions/Favorites/Bookmarks/New.gxl"));
    EXPECT_TRUE(QFileInfo::exists(fRoot + "Extensions/Favorites/Bookmarks/More.gxl"));

    // The user copy words the wrong-file box with a plain "!".
    StartMessengerPeer();
    LogIn();
    FromMessenger(CopyDataFavoritesFlag, "0");
    ASSERT_TRUE(Wait([&] { return fMain->UserFavoritesActive(); }));
    fMain->ImportFavoritesFrom(wrong, false, false);
    ASSERT_TRUE(WaitBox(QStringLiteral("请导入正确格式的收藏夹文件!")));
    Answer(QMessageBox::Ok);
}

// Export opens a save dialog filtered to .htm and .html with the default suffix htm, writes the
// active copy as a Netscape bookmark file and confirms with a box.
TEST_F(ServicesWindowTest, ExportWritesTheActiveCopyThroughAFilteredSaveDialog)
{
    MakeWindow();
    ASSERT_TRUE(fMain->AddFavoriteToActiveCopy("", "Gamma", "http://g.example/", "Gamma"));
    fMain->acExportFavorites->trigger();
    auto* dlg = qobject_cast<QFileDialog*>(fMain->FavoritesDialog.data());
    ASSERT_TRUE(dlg);
    EXPECT_EQ(dlg->nameFilters().value(0), QStringLiteral("IE6、IE7适合的收藏文件(*.htm *.html)"));
    EXPECT_EQ(dlg->defaultSuffix(), "htm");
    const QString target = fRoot + "exported.htm";
    // The file is selected and accept is invoked the way a user's confirmation would do it; the
    // success box follows.
    dlg->selectFile(target);
    QMetaObject::invokeMethod(dlg, "accept");
    ASSERT_TRUE(WaitBox(QStringLiteral("导出成功！")));
    Answer(QMessageBox::Ok);
    const QByteArray bytes = qxtest::ReadFileBytes(target);
    EXPECT_TRUE(bytes.startsWith("<!DOCTYPE NETSCAPE-Bookmark-file-1>"));
    EXPECT_TRUE(bytes.contains("http://g.example/"));
}
