// The main window's web side: service pages to the browser, the web search to
// the desktop's browser, the web tabs the stand-in announces and the
// advertisement strip, against the in-process stand-in and its web service.
#include "EventsFixture.h"

#include "platform/CopyDataChannel.h"
#include "suite/links/GXProcessMessages.h"
#include "shell/main/MainFormAdvert.h"
#include "shell/main/MainFormWebPages.h"
#include "shell/web/WebPageRules.h"
#include "standin/handlers/ChunkService.h"
#include "standin/http/StandinHttpServer.h"
#include "standin/store/SystemMessageSeed.h"
#include "ui/contacts/QuorvixContacterTreeView.h"
#include "ui/contacts/QuorvixEmployee.h"
#include "ui/controls/Panel.h"
#include "ui/controls/QuorvixNavigater.h"

#include "engine/settings/ClientSettings.h"
#include "engine/settings/UserFolders.h"
#include "support/PageScript.h"

#include <QColorDialog>
#include <QImage>
#include <QLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QUrlQuery>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

using namespace WebPageRules;

TEST(WebPageRulesTest, SearchWordsAreEncodedAndOnlyWebAddressesPass)
{
    // Each row holds a search template, the typed words and the address expected; an empty
    // expected address means the search is refused.
    const struct {
        const char* Template;
        const char* Words;
        const char* Expected;  // empty: refused
    } cases[] = {
        {"http://h/s?q=[%KeyWord%]&again=[%KeyWord%]", " C&A 中文 ",
         "http://h/s?q=C%26A%20%E4%B8%AD%E6%96%87&again=C%26A%20%E4%B8%AD%E6%96%87"},
        {"HTTPS://h/[%KeyWord%]", "a\"b' ;|$(x)", "HTTPS://h/a%22b%27%20%3B%7C%24%28x%29"},
        {"http://h/s?q=[%keyword%]", "x", ""},  // the marker is case-sensitive: a stray "%" stays
        {"file:///tmp/[%KeyWord%]", "x", ""},
        {"javascript:alert([%KeyWord%])", "1", ""},
        {"[%KeyWord%]", "http://evil/", ""},  // the words never make the address
        {"", "x", ""},
    };
    // Both markers are replaced. The words are trimmed and percent-encoded as UTF-8, e.g. " C&A 中文
    // " becomes C%26A%20%E4%B8%AD%E6%96%87. Only http or https templates pass, in any case. The
    // words cannot turn the template into an address, because they are encoded.
    for (const auto& c : cases)
        EXPECT_EQ(WebSearchAddress(QString::fromUtf8(c.Template), QString::fromUtf8(c.Words)), QString::fromUtf8(c.Expected))
            << c.Template << " / " << c.Words;
}

TEST(WebPageRulesTest, PostFieldsSplitAtTheFirstEqualsAndEncodeEverything)
{
    // Fields are separated by commas and split at the first "=". A field without "=" is dropped,
    // an empty name or value is kept, and the value is taken as it is, with no unescaping.
    const auto fields = ParsePostFields(QStringLiteral("a=1,skipped,b=x=y,=empty name,c=,d=他说\"好\"<b>&amp;"));
    const QList<QPair<QString, QString>> expected = {{"a", "1"}, {"b", "x=y"}, {"", "empty name"}, {"c", ""},
                                                     {"d", QStringLiteral("他说\"好\"<b>&amp;")}};
    EXPECT_EQ(fields, expected);
    // The body decodes back to exactly the same pairs.
    const QByteArray body = PostFieldsBody(QStringLiteral("q=a&b=c,n=他说\"好\"<i>"));
    // The body is percent-encoded throughout, so no quote, angle bracket or space remains. The "&"
    // and "=" inside a value come back unchanged after decoding.
    EXPECT_FALSE(body.contains('"') || body.contains('<') || body.contains(' '));
    const QUrlQuery decoded(QString::fromLatin1(body));
    EXPECT_EQ(decoded.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded), QStringLiteral("a&b=c"));
    EXPECT_EQ(decoded.queryItemValue(QStringLiteral("n"), QUrl::FullyDecoded), QStringLiteral("他说\"好\"<i>"));
}

TEST(WebPageRulesTest, ASheetIsKeptOnlyForAnUnchangedRecord)
{
    const TWebTabRecord a{"A", "a.bmp", "get", "", "http://h/a"}, b{"B", "b.bmp", "post", "x=1", "http://h/b"};
    TWebTabRecord b2 = b;
    b2.PostFields = QStringLiteral("x=2");
    // For each new record, the result is the index of an old sheet with an identical record, or
    // -1. A changed post field means a new sheet, and an old sheet can be reused only once.
    EXPECT_EQ(KeptWebTabSheets({a, b}, {a, b}), (std::vector<int>{0, 1}));
    EXPECT_EQ(KeptWebTabSheets({a, b}, {b, a}), (std::vector<int>{1, 0}));
    EXPECT_EQ(KeptWebTabSheets({a, b}, {a, b2}), (std::vector<int>{0, -1}));
    EXPECT_EQ(KeptWebTabSheets({a}, {a, a}), (std::vector<int>{0, -1}));  // one sheet, one record
    EXPECT_EQ(KeptWebTabSheets({}, {a}), (std::vector<int>{-1}));
}

// Runs a script in the page and waits for its result.
QVariant RunScript(QWebEnginePage* page, const QString& script)
{
    // The script's result is returned once the page has run it, with 15000 as the wait limit and
    // no extra argument.
    return qxtest::RunScript(page, script, nullptr, 15000);
}

// Puts a program of the name first in PATH that appends its arguments, one a
// line, to a file; restores PATH at the end.
class TRecordingProgram {
public:
    // The current PATH is kept before the program is written, so the destructor can restore it.
    TRecordingProgram(const QString& folder, const QString& name) : fOldPath(qgetenv("PATH"))
    {
        QDir().mkpath(folder);
        fLog = folder + QLatin1Char('/') + name + QStringLiteral(".args");
        Write(folder + QLatin1Char('/') + name, fLog);
        // The folder is put first in PATH with a colon, so this program is found before any real
        // one of the same name.
        qputenv("PATH", QFile::encodeName(folder) + ':' + fOldPath);
    }
    ~TRecordingProgram() { qputenv("PATH", fOldPath); }
    // Writes a shell script that appends each of its arguments, one per line, to the log file
    // named inside single quotes.
    static void Write(const QString& program, const QString& log)
    {
        QFile f(program);
        f.open(QIODevice::WriteOnly);
        f.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '%1'\n").arg(log).toUtf8());
        f.close();
        // The owner's execute bit is added; without it the script could not be started.
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    // A missing log reads as empty, which gives an empty list.
    QStringList Lines() const { return QString::fromUtf8(qxtest::ReadFileBytes(fLog)).split('\n', Qt::SkipEmptyParts); }

private:
    QByteArray fOldPath;
    QString fLog;
};

class WebPagesTest : public MainEventsTest {
protected:
    void SetUp() override
    {
        MainEventsTest::SetUp();
        // The chunk service runs on the fixture's server, service and store, and provides the
        // folder that tab icons download from.
        fChunks = std::make_unique<TChunkService>(*fServer, *fService, *fStore);
        fBrowserLog = fTemp.path() + QStringLiteral("/browser.args");
        // The recording script takes the browser program's name under root, so each browser start
        // leaves its arguments in fBrowserLog.
        TRecordingProgram::Write(fTemp.path() + QStringLiteral("/root/QXExplorer"), fBrowserLog);
    }
    void TearDown() override
    {
        // The base teardown runs before the chunk service is released.
        MainEventsTest::TearDown();
        fChunks.reset();
    }
    TMainFormWebPages& Web() { return *Form().WebPages(); }
    QStringList BrowserStarts() const
    {
        return QString::fromUtf8(qxtest::ReadFileBytes(fBrowserLog)).split('\n', Qt::SkipEmptyParts);
    }
    // A fake browser window recording the copy-data it gets.
    std::unique_ptr<TCopyDataChannel> FakeBrowser(QList<QPair<int, QString>>& got)
    {
        // Listening on BrowserWindowClass makes this channel the running browser. got is captured
        // by reference, so it must outlive the channel.
        auto browser = std::make_unique<TCopyDataChannel>();
        EXPECT_TRUE(browser->Listen(BrowserWindowClass, true));
        QObject::connect(browser.get(), &TCopyDataChannel::CopyDataReceived,
                         [&got](int code, const QString& text) { got.append({code, text}); });
        return browser;
    }

    std::unique_ptr<TChunkService> fChunks;
    QString fBrowserLog;
};

TEST_F(WebPagesTest, ServicePagesGoToTheBrowserOrStartIt)
{
    ASSERT_TRUE(LogInA());
    const QString base = fWeb->BaseURL();
    // No browser: it is started with the page as its one argument.
    Web().sbnMyNote->click();
    // The start is polled for because the browser is started as a separate process.
    ASSERT_TRUE(qxtest::WaitFor([&] { return !BrowserStarts().isEmpty(); }));
    EXPECT_EQ(BrowserStarts(), QStringList{base + QStringLiteral("/notes/mynote.aspx")});
    EXPECT_EQ(Web().sbnMyNote->text(), QStringLiteral("我的笔记"));
    EXPECT_EQ(Web().sbnMyNote->toolTip(), QStringLiteral("我的笔记"));

    // A running browser gets each page with 9030, and 9026 for "show yourself".
    QList<QPair<int, QString>> got;
    // From here on, every page goes to this channel as copy data, not as a new process.
    const auto browser = FakeBrowser(got);
    Web().acCommCenter->trigger();
    Web().acMyComm->trigger();
    Web().sbnNoteCenter->click();
    Web().btnStartBrowser->click();
    Web().B4->trigger();
    // The three service pages are sent with CopyDataOpenUrlFront. The start-browser button and the
    // tray's B4 only send CopyDataShowBrowser, with empty text.
    const QList<QPair<int, QString>> expected = {{CopyDataOpenUrlFront, base + QStringLiteral("/comments/allreview.aspx")},
                                                 {CopyDataOpenUrlFront, base + QStringLiteral("/comments/myreview.aspx")},
                                                 {CopyDataOpenUrlFront, base + QStringLiteral("/notes/notehall.aspx")},
                                                 {CopyDataShowBrowser, QString()},
                                                 {CopyDataShowBrowser, QString()}};
    // The login's own hand-over messages to a new browser may come in between.
    const auto pages = [&] {
        // Keeps only the two codes under test, in the order received.
        QList<QPair<int, QString>> out;
        for (const auto& m : got)
            if (m.first == CopyDataOpenUrlFront || m.first == CopyDataShowBrowser)
                out.append(m);
        return out;
    };
    EXPECT_TRUE(qxtest::WaitFor([&] { return pages().size() >= expected.size(); }));
    EXPECT_EQ(pages(), expected);
    // Once a browser listens, no second process is started.
    EXPECT_EQ(BrowserStarts().size(), 1);
    EXPECT_TRUE(Form().ppTrayIcon->actions().contains(Web().B4));
}

TEST_F(WebPagesTest, SearchOpensTheEncodedAddressInTheDesktopBrowser)
{
    // The recording xdg-open comes first in PATH for this test only; its destructor restores PATH.
    const TRecordingProgram xdgOpen(fTemp.path() + QStringLiteral("/bin"), QStringLiteral("xdg-open"));
    ASSERT_TRUE(LogInA());
    TContactStore::Advertisement ad;
    ad.SearchVisible = true;
    // The search address keeps the marker that the typed words replace.
    ad.SearchUrl = fWeb->BaseURL() + QStringLiteral("/search?q=[%KeyWord%]");
    ad.SearchHint = QStringLiteral("搜索网页");
    fContactService->PushAdvertisement(ad);
    QLineEdit* box = Web().edWebSearchKeyWord;
    // The hint appears as the box's own text once the advertisement notice arrives.
    ASSERT_TRUE(qxtest::WaitFor([&] { return box->text() == QStringLiteral("搜索网页"); }));
    EXPECT_FALSE(Web().pnlWebSearch->isHidden());

    // The placeholder alone is no search.
    Web().spbWebSearchClick();
    // A search on the hint text alone is treated as empty and shows a prompt instead of opening
    // anything.
    ASSERT_TRUE(Web().SearchMessage());
    EXPECT_EQ(Web().SearchMessage()->text(), QStringLiteral("请输入关键字！"));
    EXPECT_EQ(Web().SearchMessage()->windowTitle(), QStringLiteral("提示"));
    Web().SearchMessage()->close();

    // Entering the box clears the hint, so the user types into an empty box.
    Web().edWebSearchKeyWordEnter();
    EXPECT_TRUE(box->text().isEmpty());
    box->setText(QStringLiteral("C&A 中文"));
    // Return in the box runs the search, and xdg-open gets the encoded address as its one
    // argument.
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_TRUE(qxtest::WaitFor([&] { return !xdgOpen.Lines().isEmpty(); }));
    EXPECT_EQ(xdgOpen.Lines(), QStringList{fWeb->BaseURL() + QStringLiteral("/search?q=C%26A%20%E4%B8%AD%E6%96%87")});

    // Leaving the emptied box puts the placeholder back.
    box->clear();
    // Leaving a box that is empty puts the hint back.
    Web().edWebSearchKeyWordExit();
    EXPECT_EQ(box->text(), QStringLiteral("搜索网页"));
}

class WebTabsTest : public WebPagesTest {
protected:
    // The folder the icons must be placed in for the chunk service to deliver them.
    QString FilesFolder() const { return fChunks->FilesFolder(); }
    void AddTab(const QString& caption, const QString& icon, const QString& method, const QString& fields,
                const QString& url)
    {
        // The tab is stored for the contact service and is reported at the next login, not to a
        // session already running.
        fContacts->AddWebTab({caption, icon, method, fields, url});
    }
    // Sheets are indexed in the order their records were added, which is also tab order after the
    // contacts page.
    TMainFormWebPages::TWebTabSheet* Sheet(int i) { return Web().WebTabSheets().at(size_t(i)).get(); }
    void ShowSheet(int i) { Web().pgcMainWorkArea->setCurrentWidget(Sheet(i)->Sheet); }
    QString BodyText(int i)
    {
        return RunScript(Sheet(i)->Browser->page(), QStringLiteral("document.body.innerText")).toString();
    }
};

TEST_F(WebTabsTest, SheetsShowTheirPagesPostTheirFieldsAndGoWithTheLogin)
{
    QDir().mkpath(FilesFolder());
    QImage icon(20, 20, QImage::Format_RGB32);
    icon.fill(Qt::red);
    // get.bmp holds real BMP data. post.bmp holds PNG data under a bmp name, so its download never
    // yields an icon.
    ASSERT_TRUE(icon.save(FilesFolder() + QStringLiteral("get.bmp"), "BMP"));
    ASSERT_TRUE(icon.save(FilesFolder() + QStringLiteral("post.bmp"), "PNG"));  // not a bitmap inside
    const QString base = fWeb->BaseURL();
    // The first tab uses an upper-case GET and the second a lower-case post, so the method is
    // matched without regard to case.
    AddTab(QStringLiteral("资讯"), QStringLiteral("get.bmp"), QStringLiteral("GET"), QString(),
           base + QStringLiteral("/webtab.aspx?from=tab"));
    AddTab(QStringLiteral("提交"), QStringLiteral("post.bmp"), QStringLiteral("post"),
           QStringLiteral("q=他说\"好\"<b>&c,eq=a=b=c,bare"), base + QStringLiteral("/echo.aspx"));
    AddTab(QStringLiteral("空"), QString(), QString(), QString(), base + QStringLiteral("/webtab.aspx"));
    // The login comes after the tabs are stored, so it reports all three.
    ASSERT_TRUE(LogInA());
    ASSERT_TRUE(qxtest::WaitFor([&] { return Web().WebTabSheets().size() == 3; }));
    QTabWidget* pages = Web().pgcMainWorkArea;
    // The contacts page is tab 0, so the three web tabs take indexes 1 to 3.
    ASSERT_EQ(pages->count(), 4);  // the contacts, then the tabs in order
    EXPECT_EQ(pages->tabText(1), QStringLiteral("资讯"));
    EXPECT_EQ(pages->tabToolTip(2), QStringLiteral("提交"));
    // The bitmap's icon arrives with its download; the PNG never gives one.
    EXPECT_TRUE(qxtest::WaitFor([&] { return Sheet(0)->HasIcon; }));
    EXPECT_FALSE(pages->tabIcon(1).isNull());
    // The PNG's download is waited for, and events are then processed, so a late icon would have
    // shown up before the checks below.
    EXPECT_TRUE(qxtest::WaitFor([&] {
        return QFile::exists(Form().QuorvixClient->Settings().Folders().GetDownloadFilesFolder() +
                             QStringLiteral("post.bmp"));
    }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(Sheet(1)->HasIcon);
    EXPECT_TRUE(pages->tabIcon(2).isNull());
    // A sheet builds and loads nothing until it is first shown.
    EXPECT_FALSE(Sheet(0)->Opened);  // nothing loads before its first showing

    ShowSheet(0);
    // The page load can take long, so this wait is longer than the default.
    ASSERT_TRUE(qxtest::WaitFor([&] { return Sheet(0)->Shown; }, 30000));
    EXPECT_EQ(Sheet(0)->Pages->currentWidget(), Sheet(0)->Browser);
    EXPECT_TRUE(BodyText(0).contains(QStringLiteral("from=tab")));

    ShowSheet(1);
    // The loading text is in front until the post reply has loaded.
    EXPECT_EQ(Sheet(1)->Pages->currentWidget(), Sheet(1)->LoadingText);
    EXPECT_EQ(Sheet(1)->LoadingText->text(), QStringLiteral("页面加载中..."));
    ASSERT_TRUE(qxtest::WaitFor([&] { return Sheet(1)->Shown; }, 30000));
    // The echo page lists the posted fields one per line. The quoted value arrives intact and eq
    // is split at its first "=". The bare field is not among them.
    const QStringList lines = BodyText(1).split('\n', Qt::SkipEmptyParts);
    EXPECT_TRUE(lines.contains(QStringLiteral("q=他说\"好\"<b>&c"))) << BodyText(1).toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("eq=a=b=c"))) << BodyText(1).toStdString();

    // No method: nothing is loaded, the loading text stays.
    ShowSheet(2);
    // A tab without a method is marked opened but never gets a browser, so its loading text stays.
    EXPECT_TRUE(Sheet(2)->Opened);
    EXPECT_EQ(Sheet(2)->Browser, nullptr);
    EXPECT_EQ(Sheet(2)->Pages->currentWidget(), Sheet(2)->LoadingText);

    // A second showing builds nothing new.
    QWebEngineView* loaded = Sheet(0)->Browser;
    // Showing an opened sheet again reuses its view.
    ShowSheet(0);
    EXPECT_EQ(Sheet(0)->Browser, loaded);

    // A logout takes the tabs with the session they were loaded in; the next
    // login reports them again, with one more, as fresh sheets.
    AddTab(QStringLiteral("新"), QString(), QStringLiteral("get"), QString(), base + QStringLiteral("/webtab.aspx"));
    // The tab added while logged in is reported only at the next login, after this logout.
    Form().actLogoutExecute();
    ASSERT_TRUE(qxtest::WaitFor([&] { return !Form().IsLoggedIn(); }));
    EXPECT_TRUE(Web().WebTabSheets().empty());
    // Only the contacts page is left after the logout.
    EXPECT_EQ(pages->count(), 1);
    ASSERT_TRUE(LogInA());
    ASSERT_TRUE(qxtest::WaitFor([&] { return Web().WebTabSheets().size() == 4; }));
    EXPECT_EQ(pages->count(), 5);
    // The sheets after the new login start unopened, even the one shown before.
    EXPECT_FALSE(Sheet(0)->Opened);
    EXPECT_EQ(pages->tabText(1), QStringLiteral("资讯"));
    EXPECT_EQ(pages->tabText(4), QStringLiteral("新"));
}

class AdvertTest : public WebPagesTest {
protected:
    void SetUp() override
    {
        WebPagesTest::SetUp();
        // A separate HTTP server serves the advertisement page from its own folder. Port 0 lets it
        // pick a free port.
        fHttp = std::make_unique<TStandinHttpServer>(fTemp.path() + QStringLiteral("/web"));
        ASSERT_TRUE(fHttp->Listen(0));
        // The page is written into the server's folder; its address is pushed with each notice.
        fPage = WriteDemoAdvertisementPage(fHttp->Folder(), fHttp->BaseURL());
    }
    void TearDown() override
    {
        // The base teardown runs before the HTTP server goes away.
        WebPagesTest::TearDown();
        fHttp.reset();
    }
    void Push(bool visible, int height)
    {
        TContactStore::Advertisement ad;
        ad.MainVisible = visible;
        ad.MainUrl = fPage;
        // The height comes in the notice, and is narrowed to the 16-bit field the store uses.
        ad.MainHeight = int16_t(height);
        fContactService->PushAdvertisement(ad);
    }
    TMainFormAdvert& Ad() { return *Form().Advert(); }
    int WorkAreaHeight()
    {
        // Activating the layout first makes the height reflect a strip that was just shown or
        // hidden.
        Form().pnlWorkArea->layout()->activate();
        return Web().pgcMainWorkArea->height();
    }
    std::unique_ptr<TStandinHttpServer> fHttp;
    QString fPage;
};

TEST_F(AdvertTest, StripLoadsUnderItsCoverIsRestyledAndGivesItsHeightBack)
{
    ASSERT_TRUE(LogInA());
    // The window is sized and shown so that the layout heights are real.
    Form().resize(280, 616);
    Form().show();
    const int fullHeight = WorkAreaHeight();
    // Until a notice names a page the strip holds no web view (and no renderer).
    EXPECT_EQ(Ad().WebBrowserForAdvertisement, nullptr);
    // The first notice creates the view and covers it with the loading text until the page has
    // loaded.
    Push(true, 50);
    ASSERT_TRUE(qxtest::WaitFor([&] { return Ad().Loading(); }));
    EXPECT_EQ(Ad().pnlForWebBrowser->currentWidget(), Ad().pnlForHideWebBrowser);
    EXPECT_EQ(Ad().pnlForHideWebBrowser->text(), QStringLiteral("正在加载..."));
    ASSERT_TRUE(qxtest::WaitFor([&] { return !Ad().Loading(); }, 30000));
    EXPECT_EQ(Ad().pnlForWebBrowser->currentWidget(), Ad().WebBrowserForAdvertisement);
    // A MainHeight of 50 gives a panel 52 high: 2 more than the notice's height.
    EXPECT_EQ(Ad().pnlAdvertisement->height(), 52);
    // The page's background is the window's colour, read back from the page.
    QWebEnginePage* page = Ad().WebBrowserForAdvertisement->page();
    // The expected colour is worked out from the window colour and UIMainColor, then compared in
    // the rgb(r, g, b) form that getComputedStyle returns.
    const QString expected = TMainFormAdvert::AdvertBackground(Form().FormColor(), Form().UIMainColor);
    const QColor wanted(expected);
    const QString rgb = QStringLiteral("rgb(%1, %2, %3)").arg(wanted.red()).arg(wanted.green()).arg(wanted.blue());
    EXPECT_TRUE(qxtest::WaitFor([&] {
        return RunScript(page, QStringLiteral("getComputedStyle(document.body).backgroundColor")).toString() == rgb;
    })) << expected.toStdString();
    // The page's body also gets scroll="no".
    EXPECT_EQ(RunScript(page, QStringLiteral("document.body.getAttribute('scroll')")).toString(), QStringLiteral("no"));
    const int withStrip = WorkAreaHeight();
    EXPECT_LT(withStrip, fullHeight);

    // The same notice again takes no more room; none gives it all back.
    Push(true, 50);
    // Pushing the same notice reloads the page but does not add its height a second time.
    ASSERT_TRUE(qxtest::WaitFor([&] { return Ad().Loading(); }));
    ASSERT_TRUE(qxtest::WaitFor([&] { return !Ad().Loading(); }, 30000));
    EXPECT_EQ(WorkAreaHeight(), withStrip);
    Push(false, 0);
    // A hidden notice gives back all the room and destroys the view.
    ASSERT_TRUE(qxtest::WaitFor([&] { return Ad().pnlAdvertisement->isHidden(); }));
    EXPECT_EQ(Ad().pnlAdvertisement->height(), 0);
    EXPECT_EQ(WorkAreaHeight(), fullHeight);
    EXPECT_EQ(Ad().WebBrowserForAdvertisement, nullptr);
    // A later notice shows its page again.
    Push(true, 50);
    // After the view was destroyed, a new notice builds it again with the same page.
    ASSERT_TRUE(qxtest::WaitFor([&] { return Ad().Loading(); }));
    ASSERT_TRUE(qxtest::WaitFor([&] { return !Ad().Loading(); }, 30000));
    EXPECT_EQ(Ad().pnlForWebBrowser->currentWidget(), Ad().WebBrowserForAdvertisement);
    EXPECT_EQ(Ad().WebBrowserForAdvertisement->url().toString(), fPage);
}

TEST_F(AdvertTest, AShownStripTakesANewColourAtOnce)
{
    ASSERT_TRUE(LogInA());
    Push(true, 50);
    ASSERT_TRUE(qxtest::WaitFor([&] { return Ad().Loading(); }));
    ASSERT_TRUE(qxtest::WaitFor([&] { return !Ad().Loading(); }, 30000));
    QWebEnginePage* page = Ad().WebBrowserForAdvertisement->page();
    const auto shownBackground = [&] {
        return RunScript(page, QStringLiteral("getComputedStyle(document.body).backgroundColor")).toString();
    };
    const auto rgbOf = [](const QString& hex) {
        const QColor c(hex);
        return QStringLiteral("rgb(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue());
    };
    // The colour shown before the change is waited for, so the later comparison cannot pass on a
    // stale page.
    const QString before = rgbOf(TMainFormAdvert::AdvertBackground(Form().FormColor(), Form().UIMainColor));
    ASSERT_TRUE(qxtest::WaitFor([&] { return shownBackground() == before; }));

    // The user picks a red in the colour dialog; the strip follows without a restart.
    Form().miMoreColors->trigger();
    // The dialog is reached through the form, so the test can choose the colour without user
    // input.
    auto* dialog = qobject_cast<QColorDialog*>(Form().ColorDialog());
    ASSERT_NE(dialog, nullptr);
    dialog->setCurrentColor(QColor(0xC0, 0x20, 0x20));
    dialog->accept();
    const QString after = rgbOf(TMainFormAdvert::AdvertBackground(Form().FormColor(), Form().UIMainColor));
    ASSERT_NE(after, before);
    // The strip's page takes the colour worked out from the new window colour while it stays
    // shown.
    EXPECT_TRUE(qxtest::WaitFor([&] { return shownBackground() == after; })) << shownBackground().toStdString();
}

TEST_F(AdvertTest, NewWindowsOfThePageOpenInTheBrowser)
{
    ASSERT_TRUE(LogInA());
    Push(true, 50);
    ASSERT_TRUE(qxtest::WaitFor([&] { return Ad().Loading(); }));
    ASSERT_TRUE(qxtest::WaitFor([&] { return !Ad().Loading(); }, 30000));
    QWebEnginePage* page = Ad().WebBrowserForAdvertisement->page();
    // No browser: a target=_blank link starts it with the address.
    RunScript(page, QStringLiteral("document.querySelector('a').click(); true"));
    // The target=_blank link starts the browser process with the link's address, while the strip's
    // own page stays where it was.
    ASSERT_TRUE(qxtest::WaitFor([&] { return !BrowserStarts().isEmpty(); }, 15000));
    EXPECT_EQ(BrowserStarts(), QStringList{fPage + QStringLiteral("?more")});
    EXPECT_EQ(page->url().toString(), fPage);  // the strip itself stays

    // A running browser gets the address of a script's window.open with 9030.
    QList<QPair<int, QString>> got;
    // With a browser listening, window.open sends the address as CopyDataOpenUrlFront and starts
    // no second process.
    const auto browser = FakeBrowser(got);
    RunScript(page, QStringLiteral("document.getElementById('open').click(); true"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return !got.isEmpty(); }, 15000));
    EXPECT_EQ(got.first(), (QPair<int, QString>{CopyDataOpenUrlFront, fPage + QStringLiteral("?window")}));
    EXPECT_EQ(BrowserStarts().size(), 1);
}

}  // namespace
