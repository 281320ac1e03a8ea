#include "BrowserFixture.h"

#include "browser/data/AddressList.h"
#include "platform/Registry.h"

#include "browser/tabs/BrowserProfile.h"
#include "browser/tabs/GXWebPage.h"
#include "suite/links/GXUtils.h"
#include "support/PageScript.h"

#include <QDir>
#include <QTest>
#include <QWebEnginePage>

namespace {

// As in the program: the browser's schemes exist before the application object.
const bool kSchemes = (RegisterBrowserSchemes(), true);

}  // namespace

void BrowserTest::SetUp()
{
    ASSERT_TRUE(fDir.isValid());
    fFolder = fDir.path() + u'/';
    QDir().mkpath(fFolder + "Extensions");
    // An installed HostConfig names its host query (one that does not is
    // damaged and gives way to the installed copy); nothing asks it here.
    WriteIniString(fFolder + "HostConfig", "LoginHosts", "LonginHost", "http://127.0.0.1:9/hosts");
    // The registry store lives as long as the process: no typed list from an earlier test.
    Registry().DeleteKey(AddressRules::kTypedUrlsKey);
}

void BrowserTest::TearDown()
{
    fMain.reset();
}

void BrowserTest::Config(const QString& section, const QString& key, const QString& value)
{
    WriteIniString(fFolder + "Extensions/Config", section, key, value);
}

void BrowserTest::MakeWindow()
{
    fMain = std::make_unique<TGXFrmMain>(fFolder);
    if (!fRealHistoryFile)
        fMain->HistoryBuffer.Writer = [this](const std::vector<THistoryRec>& rows) { fHistoryWrites.push_back(rows); };
    fMain->OnUnhandledCommand = [this](int code, const QString& text) { fCommands.emplace_back(code, text); };
    fMain->showMaximized();
    fMain->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(fMain.get()));  // short cuts need the active window
}

bool BrowserTest::WaitLoaded(TGXWebBrowserPage* page, const QString& url)
{
    QPointer<TGXWebBrowserPage> p(page);
    bool finished = false;
    auto c = QObject::connect(page->WebPage(), &QWebEnginePage::loadFinished, [&](bool) {
        if (p && p->WebPage()->url() == QUrl(url))
            finished = true;
    });
    const bool ok = Wait([&] { return finished || !p; }, 30000) && p;
    QObject::disconnect(c);
    return ok;
}

TGXWebBrowserPage* BrowserTest::OpenAndWait(const QString& url)
{
    TGXWebBrowserPage* page = fMain->OpenUrlInTab(url, true, false);
    EXPECT_TRUE(WaitLoaded(page, url)) << url.toStdString();
    return page;
}

QVariant BrowserTest::Eval(TGXWebBrowserPage* page, const QString& script)
{
    bool answered = false;
    const QVariant result = qxtest::RunScript(page->WebPage(), script, &answered, 20000);
    EXPECT_TRUE(answered);
    return result;
}

QString BrowserTest::Caption(int tab) const
{
    TGXToolButton* b = fMain->TabStrip()->Tab(tab);
    return b ? b->text() : QString();
}
