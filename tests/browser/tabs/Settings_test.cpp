#include "BrowserFixture.h"

#include "browser/nav/Navigation.h"
#include "browser/tabs/TabContainer.h"
#include "browser/options/GXAboutForm.h"
#include "browser/options/GXOptionFrm.h"
#include "browser/main/TitleBar.h"
#include "shell/links/GXUtils.h"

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
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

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
    const QImage newTabSeen = newTab->grab().toImage(), postSeen = post->grab().toImage();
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
