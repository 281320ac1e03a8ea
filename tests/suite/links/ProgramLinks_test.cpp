/*
 * Tests the helpers programs use to reach one another. ExtractAfterKey reads a field from
 * '@'-separated key=value text. ReadIniString and WriteIniString store and fetch ini values.
 * RunBrowserIn starts the QXExplorer program unless a browser window already listens. The browser
 * fixture writes a shell script named QXExplorer into the parent of the GXQM folder handed to
 * RunBrowserIn. The script records its arguments in args.txt beside itself, so the tests can read
 * back exactly what was passed.
 */
#include "suite/links/GXProcessMessages.h"
#include "suite/links/GXUtils.h"
#include "platform/CopyDataChannel.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(ExtractAfterKey, Table)
{
    struct Case {
        const char* key;
        const char* text;
        const char* expected;
    };
    // ASCII letter case is ignored when matching, but the value is returned as written. A key is
    // found at the start, after "://" or after '@', but not as the tail of a longer key. The value
    // runs to the next '@' or the end of the text, and a missing key or empty text gives "".
    const Case cases[] = {
        {"userid=", "userid=10001@psw=secret@", "10001"},
        {"psw=", "userid=10001@psw=secret@", "secret"},
        {"ACTION=", "gxbrowserprotocol://Action=ChatWith@login=abc@", "ChatWith"},   // case of ASCII letters ignored, after "://"
        {"action=", "GXBROWSERPROTOCOL://ACTION=Open@", "Open"},
        {"isfav=", "host=a@isfav=1", ""},                      // last field without "@"
        {"host=", "host=@port=80@", ""},                        // "=" followed by "@"
        {"suporthost=", "unsuporthost=bad@suporthost=good@", "good"},  // not the tail of a longer key
        {"suporthost=", "unsuporthost=bad@", ""},
        {"host=", "mainhost=a@host2=b@host=c@", "c"},
        {"name=", "name=翠鸣聊聊@x=1@", "翠鸣聊聊"},              // keeps the value's case and hanzi
        {"missing=", "a=1@", ""},
        {"a=", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExtractAfterKey(QString::fromUtf8(c.key), QString::fromUtf8(c.text)), QString::fromUtf8(c.expected))
            << c.key << " in " << c.text;
}

TEST(GXUtils, IniStringRoundTripAndDefaults)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("sub.ini"));
    EXPECT_EQ(ReadIniString(file, QStringLiteral("Update"), QStringLiteral("QXShowVer"), QStringLiteral("def")),
              QStringLiteral("def"));
    ASSERT_TRUE(WriteIniString(file, QStringLiteral("Update"), QStringLiteral("QXShowVer"), QStringLiteral("2011 正式版")));
    // Section and key are looked up regardless of case, and the hanzi value survives the round
    // trip. A missing file gives the default.
    EXPECT_EQ(ReadIniString(file, QStringLiteral("update"), QStringLiteral("qxshowver"), QString()),
              QStringLiteral("2011 正式版"));
}

// A browser program that records its arguments, one per line, and nothing else.
class RunBrowserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fOld = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(fRuntime.path()));
        ASSERT_TRUE(QDir(fRoot.path()).mkpath(QStringLiteral("GXQM")));
        QFile stub(fRoot.filePath(QStringLiteral("QXExplorer")));
        ASSERT_TRUE(stub.open(QIODevice::WriteOnly));
        // The script writes the count and each argument to args.txt.tmp, then renames it, so
        // args.txt only ever appears complete.
        stub.write("#!/bin/sh\n"
                   "out=\"$(dirname \"$0\")/args.txt\"\n"
                   "echo \"count=$#\" > \"$out.tmp\"\n"
                   "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$out.tmp\"; done\n"
                   "mv \"$out.tmp\" \"$out\"\n");
        stub.close();
        // The owner-execute bit lets the script run as a program.
        stub.setPermissions(stub.permissions() | QFileDevice::ExeOwner);
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", fOld); }
    QStringList RecordedArgs()
    {
        QFile f(fRoot.filePath(QStringLiteral("args.txt")));
        // If args.txt never appears, the marker list returned fails any comparison.
        if (!qxtest::WaitFor([&] { return f.exists(); }))
            return {QStringLiteral("<not started>")};
        f.open(QIODevice::ReadOnly);
        // SkipEmptyParts drops the empty piece after the last newline.
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    QTemporaryDir fRuntime, fRoot;
    QByteArray fOld;
};

TEST_F(RunBrowserTest, AddressIsOneArgumentWhateverItHolds)
{
    // Spaces, quotes, ';', '$', '&' and a shell command must all arrive as one unchanged argument,
    // so no shell splits or expands the address.
    const QString address = QStringLiteral("http://h/a b?q=\"x\";rm -rf $HOME&y='1'");
    ASSERT_TRUE(RunBrowserIn(fRoot.filePath(QStringLiteral("GXQM")) + QLatin1Char('/'), address));
    EXPECT_EQ(RecordedArgs(), (QStringList{QStringLiteral("count=1"), address}));
}

TEST_F(RunBrowserTest, NoParametersMeansNoArguments)
{
    // An empty address passes no argument at all, not one empty argument. Unlike the test above,
    // the folder has no trailing '/'.
    ASSERT_TRUE(RunBrowserIn(fRoot.filePath(QStringLiteral("GXQM")), QString()));
    EXPECT_EQ(RecordedArgs(), QStringList{QStringLiteral("count=0")});
}

TEST_F(RunBrowserTest, NothingStartsWhileABrowserWindowExists)
{
    TCopyDataChannel browser;
    // Listening under BrowserWindowClass makes this channel count as an open browser window.
    ASSERT_TRUE(browser.Listen(BrowserWindowClass, true));
    EXPECT_EQ(FindBrowserWindow(), BrowserWindowClass);
    EXPECT_TRUE(FindMessengerWindow().isEmpty());
    // With a browser window found, RunBrowserIn starts nothing and returns false, so args.txt
    // stays absent, as checked at the end.
    EXPECT_FALSE(RunBrowserIn(fRoot.filePath(QStringLiteral("GXQM")), QStringLiteral("http://other/")));
    QList<int> codes;
    QObject::connect(&browser, &TCopyDataChannel::CopyDataReceived, [&](int code, const QString&) { codes << code; });
    SendCopyData(FindBrowserWindow(), CopyDataShowBrowser, QString());
    SendCopyData(TWindowHandle(), CopyDataShowHelp, QString());  // no window: nothing
    ASSERT_TRUE(qxtest::WaitFor([&] { return !codes.isEmpty(); }));
    // Only the show-browser code arrives, since the send to the empty handle reached no one.
    EXPECT_EQ(codes, QList<int>{CopyDataShowBrowser});
    EXPECT_FALSE(QFile::exists(fRoot.filePath(QStringLiteral("args.txt"))));
    TCopyDataChannel::CloseSenders();
}

}  // namespace
