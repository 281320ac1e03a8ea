#include "BrowserFixture.h"

#include "browser/nav/Navigation.h"
#include "browser/tabs/TabContainer.h"
#include "browser/tabs/ToolButton.h"
#include "browser/options/GXAboutForm.h"
#include "browser/options/GXOptionFrm.h"
#include "browser/main/TitleBar.h"
#include "suite/links/GXUtils.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QMouseEvent>
#include <QCursor>
#include <QRadioButton>
#include <QFrame>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QPainter>

namespace {

class SettingsTest : public BrowserTest {
protected:
    QString Key(const char* section, const char* key, const char* def = "missing")
    {
        return ReadIniString(fFolder + "Extensions/Config", QString::fromLatin1(section), QString::fromLatin1(key),
                             QString::fromLatin1(def));
    }
    TGXOptionForm* OpenOptions()
    {
        fMain->acGXSet->trigger();
        auto* form = qobject_cast<TGXOptionForm*>(fMain->OptionsDialog.data());
        EXPECT_TRUE(form && form->isVisible());
        return form;
    }
};

}  // namespace

TEST_F(SettingsTest, StartStyleOpensTheListedPagesEachInItsTab)
{
    Config("StartPageOpenStyle", "Default", "3");
    Config("StartOpenPageList", "0", fServer.Url("/page/a?title=A"));
    Config("StartOpenPageList", "1", "");
    Config("StartOpenPageList", "2", fServer.Url("/page/b?title=B"));
    MakeWindow();
    ASSERT_EQ(fMain->TabStrip()->TabCount(), 2);
    EXPECT_TRUE(Wait([&] { return Caption(0) == "A" && Caption(1) == "B"; })) << Caption(0).toStdString();
    EXPECT_EQ(fMain->CurrentPage(), fMain->Pages().value(1));
    // The first run is over: the next start opens no welcome page.
    EXPECT_EQ(ReadIniString(fFolder + "DefaultConfig", "FirstRun", "Default", ""), "0");
}

// The first start of an installation restores from maximised to 1085 x 710;
// the next start keeps the window's own size.
TEST_F(SettingsTest, FirstStartRestoresToItsOwnSize)
{
    MakeWindow();
    ASSERT_TRUE(fMain->isMaximized());
    QTest::mouseClick(fMain->tbarTitle->tbarState, Qt::LeftButton);
    ASSERT_TRUE(Wait([&] { return !fMain->isMaximized(); }));
    EXPECT_EQ(fMain->size(), QSize(1085, 710));
    fMain.reset();

    MakeWindow();
    QTest::mouseClick(fMain->tbarTitle->tbarState, Qt::LeftButton);
    ASSERT_TRUE(Wait([&] { return !fMain->isMaximized(); }));
    EXPECT_NE(fMain->size(), QSize(1085, 710));
}

TEST_F(SettingsTest, NewInstallationShowsTheDefaults)
{
    MakeWindow();
    TGXOptionForm* f = OpenOptions();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), "翠鸣互动浏览器选项");
    EXPECT_EQ(f->lstOptions->count(), 6);
    EXPECT_EQ(f->lstOptions->currentRow(), 0);
    for (QRadioButton* r : {f->rbOpenHome, f->rbOpenLast, f->rbOpenList, f->rbDefaultHome, f->rbUserHome})
        EXPECT_FALSE(r->isChecked()) << r->text().toStdString();
    for (QCheckBox* on : {f->ckbBottomBar, f->ckbShowWebIcon, f->ckbCloseButton, f->ckbWebShare})
        EXPECT_TRUE(on->isChecked()) << on->text().toStdString();
    for (QCheckBox* off : {f->ckbCommentShare, f->ckbEnterNewPage, f->ckbAddressAppend, f->ckbNeedClear,
                           f->ckbKillPop, f->ckbKillFly})
        EXPECT_FALSE(off->isChecked()) << off->text().toStdString();
    for (QCheckBox* off : f->WebElementBoxes + f->ClearBoxes)
        EXPECT_FALSE(off->isChecked()) << off->text().toStdString();
    EXPECT_TRUE(f->rbAutoUpdate->isChecked());
    EXPECT_TRUE(f->rbCommentHide->isChecked());
    EXPECT_TRUE(f->rbChatHide->isChecked());
    EXPECT_TRUE(f->rbTabRight->isChecked());
    EXPECT_FALSE(f->URLList->isEnabled());
    EXPECT_FALSE(f->edtHomePage->isEnabled());
    EXPECT_EQ(f->edtHomePage->text(), "about:blank");
    for (QCheckBox* b : f->ClearBoxes)
        EXPECT_FALSE(b->isEnabled());
    // The list picks the page.
    f->lstOptions->setCurrentRow(4);
    EXPECT_EQ(f->pcOptions->currentIndex(), 4);
    f->close();
}

TEST_F(SettingsTest, EachControlWritesItsKeyAtOnce)
{
    Config("OtherCon", "TabAppendStyle", "5");  // any value but 1 shows as "at the end"
    Config("CommentSideBar", "ShowStyle", "9");
    MakeWindow();
    TGXOptionForm* f = OpenOptions();
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->rbTabEnd->isChecked());
    EXPECT_TRUE(f->rbCommentHide->isChecked());
    struct {
        QAbstractButton* control;
        const char* section;
        const char* key;
        const char* value;
    } const rows[] = {
        {f->rbOpenLast, "StartPageOpenStyle", "Default", "2"},
        {f->rbUserHome, "UseHomePageStyle", "Default", "2"},
        {f->ckbWebShare, "WebShare", "default", "0"},
        {f->rbCommentDockShow, "CommentSideBar", "ShowStyle", "2"},
        {f->rbCommentDockHide, "CommentSideBar", "ShowStyle", "1"},
        {f->ckbBottomBar, "BottomBar", "Default", "0"},
        {f->ckbShowWebIcon, "OtherCon", "ShowWebIcon", "0"},
        {f->ckbEnterNewPage, "EnterNewPage", "Default", "1"},
        {f->ckbCloseButton, "OtherCon", "CloseButtonShow", "0"},
        {f->rbTabRight, "OtherCon", "TabAppendStyle", "1"},
        {f->ckbAddressAppend, "OtherCon", "AddressAppendPage", "1"},
        {f->WebElementBoxes.value(0), "WebElement", "NoImages", "1"},
        {f->WebElementBoxes.value(6), "WebElement", "NOExeJava", "1"},
        {f->ckbNeedClear, "NeedClearData", "Default", "1"},
        {f->ClearBoxes.value(0), "NeedClearData", "ClearInternetTmpFile", "1"},
        {f->ClearBoxes.value(5), "NeedClearData", "ClearHistoryFile", "1"},
        {f->ckbKillPop, "WebContext", "KillPopWin", "1"},
        {f->ckbKillFly, "WebContext", "KillFlyWin", "1"},
        {f->rbUserUpdate, "AutoUpdate", "default", "0"},
    };
    for (const auto& r : rows) {
        ASSERT_TRUE(r.control);
        r.control->click();
        EXPECT_EQ(Key(r.section, r.key), QString::fromLatin1(r.value)) << r.section << "/" << r.key;
    }
    EXPECT_EQ(ReadIniString(fFolder + "Extensions/CommentShareConfig", "CommentShare", "Default", ""), "");
    f->ckbCommentShare->click();
    EXPECT_EQ(ReadIniString(fFolder + "Extensions/CommentShareConfig", "CommentShare", "Default", ""), "1");
    // Unchecking the master switch disables the six boxes but keeps their values.
    f->ckbNeedClear->click();
    EXPECT_FALSE(f->ClearBoxes.value(0)->isEnabled());
    EXPECT_EQ(Key("NeedClearData", "ClearInternetTmpFile"), "1");
    // Closing re-applies what the window keeps in memory, the search file too.
    ASSERT_TRUE(qxtest::WriteFileBytes(fFolder + "SearchConfig",
                                       "[SearchEngine]\r\nbaidu=http://b.test/s?wd=\r\ngoogle=http://g.test/q?\r\n"));
    QTest::mouseClick(f->btnClose, Qt::LeftButton);
    ASSERT_TRUE(Wait([&] { return !fMain->OptionsDialog; }));
    EXPECT_EQ(fMain->Nav->SearchPrefixes.Baidu, "http://b.test/s?wd=");
    EXPECT_EQ(fMain->Nav->SearchPrefixes.Google, "http://g.test/q?");
    EXPECT_TRUE(fMain->Nav->acKillPopWindow->isChecked());
    EXPECT_TRUE(fMain->PageOptions.BlockPopups);
    EXPECT_TRUE(fMain->CurrentPage()->BlockPopups);
    EXPECT_FALSE(fMain->PageOptions.ShareMode);
    EXPECT_TRUE(fMain->EnterNewPage);
    EXPECT_EQ(fMain->TabAppendStyle, 1);
    EXPECT_TRUE(fMain->Nav->AddressOpensNewTab);
    EXPECT_FALSE(fMain->pnlBottom->isVisible());
    EXPECT_FALSE(fMain->CloseButtonShow);
}

TEST_F(SettingsTest, StartListAndHomePageAreSavedOnClose)
{
    MakeWindow();
    TGXOptionForm* f = OpenOptions();
    ASSERT_TRUE(f);
    f->rbOpenList->click();
    EXPECT_TRUE(f->URLList->isEnabled());
    f->URLList->setPlainText("http://a/\n\n   \nhttp://b/\n");
    // No DefaultHomePage in HostConfig: "默认主页" stores the blank page.
    f->rbDefaultHome->click();
    EXPECT_EQ(Key("StartHomePage", "Default"), "about:blank");
    f->btnUseBlank->click();
    EXPECT_EQ(f->URLList->toPlainText(), "about:blank");
    f->URLList->setPlainText("http://a/\n\n   \nhttp://b/\n");
    f->rbUserHome->click();
    EXPECT_TRUE(f->edtHomePage->isEnabled());
    f->edtHomePage->setText("http://mine/");
    QTest::keyClick(f, Qt::Key_Escape);
    ASSERT_TRUE(Wait([&] { return !fMain->OptionsDialog; }));
    EXPECT_EQ(Key("StartOpenPageList", "0"), "http://a/");
    EXPECT_EQ(Key("StartOpenPageList", "1"), "http://b/");
    EXPECT_EQ(Key("StartOpenPageList", "2"), "missing");
    EXPECT_EQ(Key("StartHomePage", "Default"), "http://mine/");
    EXPECT_EQ(Key("StartPageOpenStyle", "Default"), "3");
}

TEST_F(SettingsTest, BottomBarSwitchesWriteAndReachOpenPages)
{
    MakeWindow();
    TGXWebBrowserPage* page = fMain->CurrentPage();
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->ShareMode);  // sharing is on for a new installation
    EXPECT_EQ(fMain->acNavNoRecord->toolTip(), "非隐私保护模式，浏览时会留下历史记录\n\r适合个人电脑使用");
    fMain->acNavNoRecord->trigger();
    EXPECT_TRUE(page->PrivateMode);
    EXPECT_TRUE(page->ShareMode);  // privacy keeps sharing's own setting
    EXPECT_EQ(Key("WebNavStyle", "default"), "1");
    EXPECT_EQ(fMain->acNavNoRecord->toolTip(), "隐私保护模式，浏览时不留下历史记录\n\r适合公用电脑使用");
    fMain->acShareNav->trigger();
    EXPECT_FALSE(page->ShareMode);
    EXPECT_EQ(Key("WebShare", "default"), "0");
    EXPECT_EQ(fMain->acShareNav->toolTip(), "非网页分享浏览模式");
    fMain->acEnterNewPageSet->trigger();
    EXPECT_TRUE(fMain->EnterNewPage);
    EXPECT_EQ(Key("EnterNewPage", "Default"), "1");
    EXPECT_EQ(fMain->acEnterNewPageSet->toolTip(), "新页面：总是激活");

    // The ad-filter counter's hint follows both switches.
    EXPECT_EQ(fMain->acKillSet->toolTip(), "当前没有开启广告过滤功能\n\r已拦截：0个窗口");
    EXPECT_EQ(fMain->acKillSet->text(), "0");
    fMain->Nav->acKillSpashAdd->trigger();
    EXPECT_EQ(fMain->acKillSet->toolTip(), "当前开启：浮动广告过滤\n\r已拦截：0个窗口");
    fMain->Nav->acKillPopWindow->trigger();
    EXPECT_EQ(fMain->acKillSet->toolTip(), "当前开启：弹出窗口拦截、浮动广告过滤\n\r已拦截：0个窗口");
    EXPECT_TRUE(page->BlockPopups);
    EXPECT_FALSE(fMain->pmKillPro->isEnabled());
}

TEST_F(SettingsTest, CompactModeKeepsASwitchedOffBottomBarHidden)
{
    MakeWindow();
    QWidget* major = fMain->findChild<QWidget*>("pnlMajor");
    ASSERT_TRUE(major && fMain->pnlBottom);
    EXPECT_TRUE(fMain->pnlBottom->isVisible());
    QTest::keyClick(fMain.get(), Qt::Key_F11);
    EXPECT_FALSE(major->isVisible());
    EXPECT_FALSE(fMain->pnlBottom->isVisible());
    QTest::keyClick(fMain.get(), Qt::Key_F11);
    EXPECT_TRUE(major->isVisible());
    EXPECT_TRUE(fMain->pnlBottom->isVisible());

    Config("BottomBar", "Default", "0");
    fMain->LoadSettings();
    EXPECT_FALSE(fMain->pnlBottom->isVisible());
    QTest::keyClick(fMain.get(), Qt::Key_F11);
    QTest::keyClick(fMain.get(), Qt::Key_F11);
    EXPECT_TRUE(major->isVisible());
    EXPECT_FALSE(fMain->pnlBottom->isVisible());
}

TEST_F(SettingsTest, AboutBoxShowsTheInstalledVersion)
{
    MakeWindow();
    {
        TGXAboutForm box(fFolder);
        EXPECT_EQ(box.windowTitle(), "关于翠鸣互动浏览器 ");
        EXPECT_EQ(box.lbVersion->text(), "翠鸣互动浏览器 ");
    }
    WriteIniString(fFolder + "Update/Updategrad.ini", "Update", "QXShowVer", "2010");
    WriteIniString(fFolder + "Update/Updategrad.ini", "Update", "GXBrowserVer", "1.2.3");
    WriteIniString(fFolder + "HostConfig", "WebHost", "QXWEB", fServer.Url("/page/site?title=Site"));
    fMain->acAbout->trigger();
    TGXAboutForm* box = fMain->findChild<TGXAboutForm*>();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->windowTitle(), "关于翠鸣互动浏览器 20101.2.3");
    EXPECT_EQ(box->lbVersion->text(), "翠鸣互动浏览器 20101.2.3");
    const int tabs = fMain->TabStrip()->TabCount();
    emit box->lbWebAddress->linkActivated(fServer.Url("/page/site?title=Site"));
    EXPECT_EQ(fMain->TabStrip()->TabCount(), tabs + 1);
    EXPECT_TRUE(Wait([&] { return !fMain->findChild<TGXAboutForm*>(); }));
}

TEST_F(SettingsTest, SideBarDocksClosedOrOpenAndKeepsItsWidth)
{
    // A new installation's docked bar opens at its usual width, not 0 pixels.
    Config("CommentSideBar", "ShowStyle", "2");
    MakeWindow();
    EXPECT_EQ(fMain->LeftBarState, 2);
    EXPECT_FALSE(fMain->pnlLeftSdock->isVisible());
    ASSERT_TRUE(Wait([&] { return fMain->cxSptLeft->sizes().value(0) == 196; }))
        << fMain->cxSptLeft->sizes().value(0);
    // Dragging the splitter stores the new width.
    QSplitterHandle* handle = fMain->cxSptLeft->handle(1);
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(2, 10));
    QMouseEvent move(QEvent::MouseMove, QPointF(62, 10), handle->mapToGlobal(QPointF(62, 10)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &move);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(62, 10));
    const int dragged = fMain->cxSptLeft->sizes().value(0);
    EXPECT_GT(dragged, 196);
    EXPECT_EQ(Key("CommentSideBar", "BarWidth"), QString::number(dragged));
    // The bar's own close button closes the splitter; the strip's button opens it again.
    QTest::mouseClick(fMain->tbnLefBarClose, Qt::LeftButton);
    EXPECT_EQ(fMain->cxSptLeft->sizes().value(0), 0);
    fMain->acShowLeftBar->trigger();
    EXPECT_EQ(fMain->cxSptLeft->sizes().value(0), dragged);

    // Next start: docked but closed, the width comes back when opened.
    fMain.reset();
    Config("CommentSideBar", "ShowStyle", "1");
    MakeWindow();
    EXPECT_EQ(fMain->LeftBarState, 2);
    EXPECT_EQ(fMain->cxSptLeft->sizes().value(0), 0);
    fMain->acShowLeftBar->trigger();
    EXPECT_EQ(fMain->cxSptLeft->sizes().value(0), dragged);
}

TEST_F(SettingsTest, FloatingSideBarSlidesOutOverTheStripAndHidesAgain)
{
    Config("CommentSideBar", "BarWidth", "-5");  // unusable: the usual width
    MakeWindow();
    EXPECT_EQ(fMain->LeftBarState, 3);
    ASSERT_TRUE(fMain->pnlLeftSdock->isVisible());
    EXPECT_FALSE(fMain->pnlLeft->isVisible());
    const QPoint strip = fMain->pnlLeftSdock->mapToGlobal(QPoint(4, fMain->pnlLeftSdock->height() / 2));
    QCursor::setPos(strip);
    ASSERT_TRUE(Wait([&] { return fMain->pnlLeft->isVisible(); }, 5000)) << "cursor " << QCursor::pos().x();
    EXPECT_EQ(fMain->pnlLeft->width(), 196);
    EXPECT_EQ(fMain->pnlLeft->x(), fMain->pnlLeftSdock->mapTo(fMain.get(), QPoint(0, 0)).x() + 8);
    // Over the bar it stays; far to the right it goes.
    QCursor::setPos(fMain->pnlLeft->mapToGlobal(QPoint(100, 50)));
    QCursor::setPos(fMain->mapToGlobal(QPoint(fMain->width() / 2, fMain->height() / 2)));
    EXPECT_TRUE(Wait([&] { return !fMain->pnlLeft->isVisible(); }, 5000));
    // The state button docks the floating bar open.
    fMain->btnLeftSetState->click();
    EXPECT_EQ(fMain->LeftBarState, 2);
    EXPECT_FALSE(fMain->pnlLeftSdock->isVisible());
    EXPECT_EQ(fMain->cxSptLeft->sizes().value(0), 196);
}

TEST_F(SettingsTest, MessengerColourTintsTheBarsAndNotTheOtherButtons)
{
    MakeWindow();
    const QImage title = fMain->tbarTitle->Background, tabs = fMain->TabStrip()->Background;
    const QList<QImage> search = fMain->Icons->ImageList("ImgLSearch");
    const QList<QImage> window = fMain->Icons->ImageList("ImgMajor");
    QToolButton* newTab = fMain->TabStrip()->findChild<QToolButton*>("btnAddNewBank");
    ASSERT_TRUE(newTab);
    QToolButton* post = nullptr;
    for (QToolButton* b : fMain->findChildren<QToolButton*>())
        if (b->defaultAction() == fMain->acAddComment)
            post = b;
    ASSERT_TRUE(post);
    fMain->ShowStatusText("http://example.com/");
    const QImage newTabSeen = newTab->grab().toImage(), postSeen = post->grab().toImage(),
                 statusSeen = fMain->pnlStatus->grab().toImage();
    fMain->WMCopyData(9024, "not a colour");
    EXPECT_EQ(fMain->tbarTitle->Background, title);
    fMain->WMCopyData(9024, QString::number(RGBColor(0x20, 0xA0, 0x40)));
    EXPECT_NE(fMain->tbarTitle->Background, title);
    EXPECT_NE(fMain->TabStrip()->Background, tabs);
    EXPECT_NE(fMain->Icons->ImageList("ImgMajor"), window);
    EXPECT_EQ(fMain->Icons->ImageList("ImgLSearch"), search);
    // What the user sees: the title row is drawn in the new colour.
    const QColor seen = fMain->tbarTitle->grab().toImage().pixelColor(fMain->tbarTitle->width() / 2, 3);
    EXPECT_GT(seen.green(), seen.red());
    // On screen: the new-tab button takes the colour; the comment button's
    // picture (top left) keeps its own while the bar behind it changes.
    EXPECT_NE(newTab->grab().toImage(), newTabSeen);
    EXPECT_NE(fMain->pnlStatus->grab().toImage().pixelColor(1, 1), statusSeen.pixelColor(1, 1));
    const QImage postNow = post->grab().toImage();
    EXPECT_EQ(postNow.copy(0, 0, 16, 16), postSeen.copy(0, 0, 16, 16));
    EXPECT_NE(postNow.pixelColor(post->width() - 2, post->height() - 2),
              postSeen.pixelColor(post->width() - 2, post->height() - 2));
}

TEST_F(SettingsTest, ToolButtonsDrawTheirStateFromTheSkin)
{
    MakeWindow();
    // The side bar's float/dock switch draws three images lower while docked.
    fMain->DockLeftBar(true);
    const QImage docked = fMain->btnLeftSetState->grab().toImage();
    fMain->FloatLeftBar();
    EXPECT_NE(fMain->btnLeftSetState->grab().toImage(), docked);
    fMain->DockLeftBar(true);
    EXPECT_EQ(fMain->btnLeftSetState->grab().toImage(), docked);
    // A pressed button draws its pressed image; the search button shows the chosen engine.
    QToolButton* newTab = fMain->TabStrip()->findChild<QToolButton*>("btnAddNewBank");
    const QImage up = newTab->grab().toImage();
    newTab->setDown(true);
    EXPECT_NE(newTab->grab().toImage(), up);
    newTab->setDown(false);
    const QImage google = fMain->Nav->btnSearch->grab().toImage();
    fMain->Nav->SelectSearchEngine(TSearchEngine::Baidu);
    EXPECT_NE(fMain->Nav->btnSearch->grab().toImage(), google);
    // The zoom button keeps its caption beside the picture.
    auto* zoom = fMain->findChild<QToolButton*>("btnZoom");
    ASSERT_TRUE(zoom);
    EXPECT_GE(zoom->width(), 25 + zoom->fontMetrics().horizontalAdvance("100%"));
}

TEST_F(SettingsTest, FloatingSideBarIsSizedByItsRightEdge)
{
    MakeWindow();  // a new installation: floating, no width stored
    ASSERT_EQ(fMain->LeftBarState, 3);
    QCursor::setPos(fMain->pnlLeftSdock->mapToGlobal(QPoint(4, fMain->pnlLeftSdock->height() / 2)));
    ASSERT_TRUE(Wait([&] { return fMain->pnlLeft->isVisible(); }, 5000));
    QFrame* bar = fMain->pnlLeft;
    ASSERT_EQ(bar->width(), 196);
    const int y = bar->height() / 2;
    // Near the right edge the bar shows a raised edge; in its middle it does not.
    QCursor::setPos(bar->mapToGlobal(QPoint(bar->width() - 2, y)));
    EXPECT_TRUE(Wait([&] { return bar->frameShadow() == QFrame::Raised; }, 5000));
    QCursor::setPos(bar->mapToGlobal(QPoint(100, y)));
    EXPECT_TRUE(Wait([&] { return bar->frameShadow() != QFrame::Raised; }, 5000));

    const auto drag = [&](int fromX, int dx) {
        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(fromX, y));
        const QPointF to(fromX + dx, y);
        QMouseEvent move(QEvent::MouseMove, to, bar->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(bar, &move);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(fromX + dx, y));
    };
    // A drag away from the edge does not size the bar.
    drag(100, 60);
    EXPECT_EQ(bar->width(), 196);
    EXPECT_EQ(Key("CommentSideBar", "BarWidth"), "missing");
    // From the edge it does, the width is stored, and the bar stays out.
    QCursor::setPos(bar->mapToGlobal(QPoint(bar->width() - 3, y)));
    drag(bar->width() - 3, 60);
    EXPECT_EQ(bar->width(), 256);
    EXPECT_EQ(Key("CommentSideBar", "BarWidth"), "256");
    EXPECT_TRUE(bar->isVisible());

    // The next start slides the bar out at the stored width.
    fMain.reset();
    MakeWindow();
    QCursor::setPos(fMain->pnlLeftSdock->mapToGlobal(QPoint(4, fMain->pnlLeftSdock->height() / 2)));
    ASSERT_TRUE(Wait([&] { return fMain->pnlLeft->isVisible(); }, 5000));
    EXPECT_EQ(fMain->pnlLeft->width(), 256);
}

TEST_F(SettingsTest, StatusPanelGetsOutOfTheMousesWay)
{
    MakeWindow();
    const QPoint away = fMain->mapToGlobal(QPoint(fMain->width() / 2, 120));
    QCursor::setPos(away);
    fMain->ShowStatusText("http://example.com/a");
    QWidget* panel = fMain->pnlStatus;
    ASSERT_TRUE(panel->isVisible());
    // Left, right of the dock strip, just above the bottom bar.
    EXPECT_EQ(panel->x(), 10);
    EXPECT_EQ(panel->geometry().bottom() + 1, fMain->PageArea()->mapTo(fMain.get(), QPoint(0, fMain->PageArea()->height())).y());
    EXPECT_LT(panel->geometry().bottom(), fMain->pnlBottom->mapTo(fMain.get(), QPoint(0, 0)).y());
    const int right = fMain->width() - panel->width() - 8;
    const auto hover = [&] {
        QLabel* label = fMain->lblStatus;
        const QPointF at = label->rect().center();
        QMouseEvent move(QEvent::MouseMove, at, label->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(label, &move);
    };

    // The mouse over the panel moves it to the right.
    hover();
    EXPECT_EQ(panel->x(), right);
    // A new text while the mouse stays where the panel was keeps it out of the way.
    QCursor::setPos(fMain->mapToGlobal(QPoint(20, panel->y() + panel->height() / 2)));
    fMain->ShowStatusText("http://example.com/b");
    EXPECT_EQ(panel->x(), right);
    // Over the panel at the right, the mouse is not over the left place: back to the left.
    hover();
    EXPECT_EQ(panel->x(), 10);
    QCursor::setPos(away);
    fMain->ShowStatusText("http://example.com/c");
    EXPECT_EQ(panel->x(), 10);
}

TEST_F(SettingsTest, DraggingTheBottomBarMovesTheWindowUnlessMaximised)
{
    MakeWindow();
    int asked = 0;
    fMain->StartSystemMove = [&] {
        ++asked;
        return false;  // as offscreen: the system cannot move it
    };
    QWidget* bottom = fMain->pnlBottom;
    const QPoint background(1, 1);  // the bar's margin, no control there
    ASSERT_EQ(bottom->childAt(background), nullptr);
    ASSERT_TRUE(fMain->isMaximized());  // as the fixture shows it
    QTest::mouseClick(bottom, Qt::LeftButton, {}, background);
    EXPECT_EQ(asked, 0);
    fMain->ToggleMaximized();
    ASSERT_TRUE(Wait([&] { return !fMain->isMaximized(); }));
    QTest::mousePress(bottom, Qt::LeftButton, {}, background);
    QTest::mouseRelease(bottom, Qt::LeftButton, {}, background);
    EXPECT_EQ(asked, 1);
    // Neither the right button nor a press in the comment box moves it.
    QTest::mouseClick(bottom, Qt::RightButton, {}, background);
    QTest::mouseClick(fMain->memoComment->viewport(), Qt::LeftButton);
    EXPECT_EQ(asked, 1);
    fMain->ToggleMaximized();
    ASSERT_TRUE(Wait([&] { return fMain->isMaximized(); }));
    QTest::mouseClick(bottom, Qt::LeftButton, {}, background);
    EXPECT_EQ(asked, 1);
}

namespace {

// What the button shows of the picture drawn at `at` is exactly the list's
// image (for pictures with transparent parts: drawn over the same background).
// More pictures may be drawn over the first (a drop-down arrow).
bool Shows(QWidget* button, const QImage& image, QPoint at, const QImage& background = QImage(),
           const std::vector<std::pair<QImage, QPoint>>& over = {})
{
    const QImage seen = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect shown = QRect(at, image.size()) & button->rect();
    if (image.isNull() || shown.height() < 12)
        return false;
    QImage expected(button->size(), QImage::Format_RGB32);
    expected.fill(Qt::black);
    QPainter p(&expected);
    if (!background.isNull())
        p.drawImage(expected.rect(), background);
    p.drawImage(at, image);
    for (const auto& [picture, where] : over)
        p.drawImage(where, picture);
    p.end();
    return seen.copy(shown) == expected.copy(shown);
}

}  // namespace

// The navigator draws its state images from the skin (disabled while there
// is nowhere to go), the main-menu button and the tabs theirs; a colour from
// the messenger recolours the tabs but not the navigator's images.
TEST_F(SettingsTest, NavigatorMainMenuAndTabsDrawFromTheSkin)
{
    MakeWindow();
    TGXWebBrowserPage* page = OpenAndWait(fServer.Url("/page/one"));
    const QImage navbar = fMain->Icons->Picture("ImgNavbarBg");
    auto nav = [&](QToolButton* b, int image) {
        return Shows(b, fMain->Icons->ListImage("ImgLNavBar", image), {6, 1}, navbar);
    };
    QToolButton* stop = fMain->findChild<QToolButton*>("btnStop");
    QToolButton* refresh = fMain->findChild<QToolButton*>("btnRefresh");
    ASSERT_TRUE(stop && refresh);
    EXPECT_TRUE(fMain->btnGoBack->text().isEmpty());
    EXPECT_FALSE(fMain->btnGoBack->isEnabled());
    EXPECT_TRUE(nav(fMain->btnGoBack, 3));     // disabled
    EXPECT_TRUE(nav(fMain->btnGoForward, 7));  // disabled
    EXPECT_TRUE(nav(stop, 8));
    EXPECT_TRUE(nav(refresh, 11));
    QToolButton* closed = fMain->Nav->btnCancleClose;
    EXPECT_TRUE(Shows(closed, fMain->Icons->ListImage("ImgLNavBar", 14), {6, 1}, navbar,
                      {{fMain->Icons->ListImage("ImgLDownArrower", 0), {closed->width() - 12, 17 + (closed->height() - 32) / 2}}}));
    page->Navigate(fServer.Url("/page/two"));
    ASSERT_TRUE(WaitLoaded(page, fServer.Url("/page/two")));
    ASSERT_TRUE(Wait([&] { return fMain->btnGoBack->isEnabled(); }));
    EXPECT_TRUE(nav(fMain->btnGoBack, 0));
    fMain->btnGoBack->setAttribute(Qt::WA_UnderMouse, true);
    EXPECT_TRUE(nav(fMain->btnGoBack, 1));
    fMain->btnGoBack->setDown(true);
    EXPECT_TRUE(nav(fMain->btnGoBack, 2));
    fMain->btnGoBack->setDown(false);
    fMain->btnGoBack->setAttribute(Qt::WA_UnderMouse, false);

    QToolButton* menu = fMain->Nav->btnPMainMenu;
    EXPECT_TRUE(menu->text().isEmpty());
    EXPECT_TRUE(Shows(menu, fMain->Icons->ListImage("ImgpmMainNenu", 0),
                      {(menu->width() - 43) / 2, (menu->height() - 16) / 2 + 1}, fMain->Icons->Picture("ImgTopBarBg")));

    // The current tab wears the active picture, another tab the inactive one.
    TGXToolButton* current = fMain->CurrentTabButton();
    TGXToolButton* other = fMain->TabStrip()->Tab(0) == current ? fMain->TabStrip()->Tab(1) : fMain->TabStrip()->Tab(0);
    const auto face = [](QWidget* tab) { return tab->grab().toImage().pixelColor(tab->width() / 2, 2); };
    auto pictureAt = [](const QImage& picture, QWidget* tab) {
        return picture.scaled(tab->size()).pixelColor(tab->width() / 2, 2);
    };
    // Stretching may pick a neighbouring row of the gradient: close is the same.
    const auto near = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) <= 6 && std::abs(a.green() - b.green()) <= 6 && std::abs(a.blue() - b.blue()) <= 6;
    };
    EXPECT_TRUE(near(face(current), pictureAt(fMain->Icons->Picture("ImgTabActive"), current)));
    EXPECT_TRUE(near(face(other), pictureAt(fMain->Icons->Picture("ImgTabNoActive"), other)));
    EXPECT_FALSE(near(face(current), face(other)));
    const QColor before = face(other);
    const QImage backImage = fMain->Icons->ListImage("ImgLNavBar", 0);
    fMain->TintSkin(0x0000C0);  // red, as the messenger sends it
    const QColor after = face(other);
    EXPECT_NE(after, before);
    EXPECT_GT(after.red(), after.blue());
    EXPECT_EQ(fMain->Icons->ListImage("ImgLNavBar", 0), backImage);
    // The bottom bar and the status panel draw pictures of their own, tinted too.
    QWidget* bottom = fMain->pnlBottom;
    ASSERT_EQ(bottom->childAt(1, 1), nullptr);
    EXPECT_TRUE(near(bottom->grab().toImage().pixelColor(1, 1),
                     fMain->Icons->Picture("Image6").scaled(bottom->size()).pixelColor(1, 1)));
}

TEST_F(SettingsTest, SmallBarsDrawTheirButtonsFromTheSkin)
{
    MakeWindow();
    fMain->OpenUrlInTab("about:blank", true, false);
    struct Case {
        QToolButton* Button;
        const char* List;
        int Up, Down;
        QPoint At;
    };
    QToolButton* ding = fMain->tbDC->findChild<QToolButton*>("btnDing");
    QToolButton* cai = fMain->tbDC->findChild<QToolButton*>("btnCai");
    ASSERT_TRUE(ding && cai);
    const Case cases[] = {
        {fMain->tbTabClose, "ImgLTabContainer", 0, 2, {0, -2}},          // centred, 4 higher
        {fMain->btnHoldClose, "ImgTabContainerHoldBar", 0, 2, {3, 4}},   // centred, 2 higher
        {fMain->btnUAndMe, "imglUAndMe", 0, 2, {0, 4}},                  // left, centred + 1
        {fMain->tbnShareURL, "imglShareURL", 0, 2, {2, 4}},              // left + 2, centred + 1
        {ding, "ImgLDC", 0, 2, {0, 0}},
        {cai, "ImgLDC", 3, 5, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Button->objectName().toStdString());
        EXPECT_TRUE(Shows(c.Button, fMain->Icons->ListImage(c.List, c.Up), c.At));
        c.Button->setDown(true);
        EXPECT_TRUE(Shows(c.Button, fMain->Icons->ListImage(c.List, c.Down), c.At));
        c.Button->setDown(false);
    }
    // Hot draws the hot image; hot and pressed draws the pressed one.
    QToolButton* close = fMain->tbTabClose;
    close->setAttribute(Qt::WA_UnderMouse, true);
    EXPECT_TRUE(Shows(close, fMain->Icons->ListImage("ImgLTabContainer", 1), {0, -2}));
    close->setDown(true);
    EXPECT_TRUE(Shows(close, fMain->Icons->ListImage("ImgLTabContainer", 2), {0, -2}));
    close->setDown(false);
    close->setAttribute(Qt::WA_UnderMouse, false);

    // Where they sit and what they do: the vote bar stays hidden; the user and
    // recommend buttons are in the title row; the held close box closes the tab.
    EXPECT_FALSE(fMain->tbDC->isVisible());
    EXPECT_EQ(fMain->tbnShareURL->parentWidget(), fMain->tbarMainMenu);
    EXPECT_TRUE(fMain->tbarTitle->isAncestorOf(fMain->tbarMainMenu));
    // The side-bar switch sits left of the tabs and docks the floating bar open.
    const QPoint strip = fMain->TabStrip()->mapTo(fMain.get(), QPoint(0, 0));
    const QPoint sideSwitch = fMain->btnShowLeftBar->mapTo(fMain.get(), QPoint(0, 0));
    EXPECT_LT(sideSwitch.x(), strip.x());
    EXPECT_EQ(sideSwitch.y(), strip.y());
    ASSERT_EQ(fMain->LeftBarState, 3);
    QTest::mouseClick(fMain->btnShowLeftBar, Qt::LeftButton);
    EXPECT_EQ(fMain->LeftBarState, 2);
    ASSERT_TRUE(fMain->btnHoldClose->isVisible());
    const int tabs = fMain->TabStrip()->TabCount();
    QTest::mouseClick(fMain->btnHoldClose, Qt::LeftButton);
    EXPECT_EQ(fMain->TabStrip()->TabCount(), tabs - 1);
    // "显示右边按钮" off hides it.
    Config("OtherCon", "CloseButtonShow", "0");
    fMain->LoadSettings();
    EXPECT_FALSE(fMain->tbHoldTabClose->isVisible());
}
