/*
 * Tests the helpers that add HTML to a web view's body and empty it. Each test loads a small page,
 * calls the helpers, then reads the page back through scripts. SetUp waits until that page has
 * loaded, so later scripts run against its body. Body reads back the body's markup for exact
 * comparison.
 */
#include "ui/web/BrowserHelpers.h"

#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <gtest/gtest.h>

#include "support/TestSupport.h"
#include "support/PageScript.h"

namespace {

class BrowserHelpersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fixed 200-pixel-high view that is shown gives the page a real viewport, so the
        // scrolling test has something to scroll.
        fView.resize(400, 200);
        fView.show();
        bool loaded = false;
        // loaded takes the load's ok flag, so a failed load leaves it false and SetUp fails after
        // 30 seconds.
        QObject::connect(&fView, &QWebEngineView::loadFinished, [&](bool ok) { loaded = ok; });
        // The starting body is exactly <p>old</p>, which the first test expects appended markup to
        // follow.
        fView.setHtml(QStringLiteral("<html><body style=\"margin:0\"><p>old</p></body></html>"));
        ASSERT_TRUE(qxtest::WaitFor([&] { return loaded; }, 30000));
    }

    // Runs a script after every edit asked for so far and returns its value.
    QVariant Evaluate(const QString& script)
    {
        bool answered = false;
        const QVariant result = qxtest::RunScript(fView.page(), script, &answered);
        EXPECT_TRUE(answered);
        return result;
    }

    QString Body() { return Evaluate(QStringLiteral("document.body.innerHTML")).toString(); }

    QWebEngineView fView;
};

}  // namespace

TEST_F(BrowserHelpersTest, AppendsInOrderKeepingQuotesAndLineBreaksAndClearEmptiesTheBody)
{
    AppendBrowserHTML(&fView, QStringLiteral("<b>one</b>"));
    // The markup carries single quotes inside a double-quoted attribute, a Chinese character, a
    // real line break and a backslash followed by n; the expected body shows each arriving
    // unchanged.
    AppendBrowserHTML(&fView, QStringLiteral("<i title=\"a 'b'\">两\n\\n</i>"));
    EXPECT_EQ(Body(), QStringLiteral("<p>old</p><b>one</b><i title=\"a 'b'\">两\n\\n</i>"));

    ClearBrowserBody(&fView);
    EXPECT_EQ(Body(), QString());
    AppendBrowserHTML(&fView, QStringLiteral("<span>new</span>"));
    EXPECT_EQ(Body(), QStringLiteral("<span>new</span>"));
}

TEST_F(BrowserHelpersTest, AppendScrollsToTheBottom)
{
    // 100 blocks of 20 pixels make a page about 2000 pixels tall, well above the 200-pixel view,
    // so the check on the next lines holds.
    for (int i = 0; i < 100; ++i)
        AppendBrowserHTML(&fView, QStringLiteral("<div style=\"height:20px\">%1</div>").arg(i));
    const double height = Evaluate(QStringLiteral("document.documentElement.scrollHeight")).toDouble();
    ASSERT_GT(height, 1000);
    // Scrolling is polled rather than read once. Bottom may fall up to 1 pixel short of the height
    // to allow for fractional positions.
    EXPECT_TRUE(qxtest::WaitFor([&] {
        const double bottom = Evaluate(QStringLiteral("window.scrollY + window.innerHeight")).toDouble();
        return bottom >= height - 1;
    }));
}
