// The display's HTML rules, without a display.
#include "chat/display/ChatHtml.h"
#include "engine/util/GeneralHelpers.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace ChatHtml;

// A message from the given "today" shows only its clock. An earlier day shows the short date, then
// the clock. An earlier day at exactly 00:00 shows the date alone. The timed-out mark follows the
// clock with no blank between.
TEST(ChatHtmlTest, HeaderTimesAndTheTimedOutMark)
{
    // Passing today in keeps the cases independent of the machine's date.
    const QDate today(2026, 12, 12);
    // The expected clock uses the locale's long time format with the time-zone field 't' removed
    // and the leftover blanks trimmed, so the case holds in any locale.
    const QString clock = QLocale().toString(QTime(9, 5, 7), QLocale().timeFormat(QLocale::LongFormat).remove(QLatin1Char('t')).trimmed());
    const QString date = QLocale().toString(QDate(2026, 12, 11), QLocale::ShortFormat);
    struct Case {
        QDateTime Time;
        bool TimedOut;
        QString Want;
    } cases[] = {
        {QDateTime(today, QTime(9, 5, 7)), false, QStringLiteral("A ") + clock},
        {QDateTime(QDate(2026, 12, 11), QTime(9, 5, 7)), false, QStringLiteral("A ") + date + QLatin1Char(' ') + clock},
        {QDateTime(QDate(2026, 12, 11), QTime(0, 0)), false, QStringLiteral("A ") + date},
        {QDateTime(today, QTime(9, 5, 7)), true, QStringLiteral("A ") + clock + QStringLiteral("(消息发送超时)")},
    };
    // Each case runs with the same name "A" and the same today.
    for (const Case& c : cases)
        EXPECT_EQ(HeaderText(QStringLiteral("A"), c.Time, today, c.TimedOut), c.Want);
    // No zone name in the clock.
    EXPECT_FALSE(clock.contains(QStringLiteral("UTC")));
}

// The first argument set gives grey, whatever the names. Otherwise a name equal, case-sensitively,
// to the third or fourth argument gives blue, and anything else gives green. "ME" matches neither
// "me" nor "Me". An empty name is green even though the fourth argument is empty too.
TEST(ChatHtmlTest, HeaderColoursByNameAndGrey)
{
    EXPECT_EQ(HeaderColor(true, QStringLiteral("me"), QStringLiteral("me"), QString()), QStringLiteral("#686868"));
    EXPECT_EQ(HeaderColor(false, QStringLiteral("me"), QStringLiteral("me"), QStringLiteral("Me")), QStringLiteral("#0C0CFE"));
    EXPECT_EQ(HeaderColor(false, QStringLiteral("Me"), QStringLiteral("me"), QStringLiteral("Me")), QStringLiteral("#0C0CFE"));
    EXPECT_EQ(HeaderColor(false, QStringLiteral("ME"), QStringLiteral("me"), QStringLiteral("Me")), QStringLiteral("#048243"));
    EXPECT_EQ(HeaderColor(false, QString(), QStringLiteral("me"), QString()), QStringLiteral("#048243"));
}

// The colour is stored as BBGGRR, so 0x00FF8000 becomes CSS #0080FF. Bold gives font-weight,
// underline and strike-out share one text-decoration, and the text gains a trailing blank.
TEST(ChatHtmlTest, MessageBlocksAsTheDisplayExpectsThem)
{
    TFontRec f;
    f.Name = QStringLiteral("宋体");
    f.Size = 12;
    f.Style = fsBold | fsUnderline | fsStrikeOut;
    // Each case is a hostile face name: one closes a double quote, one closes a single quote, one
    // escapes a quote with a backslash, and one carries a newline and markup.
    f.Color = 0x00FF8000;  // BBGGRR: blue FF, green 80, red 00
    EXPECT_EQ(MessageHtml(QStringLiteral("#048243"), QStringLiteral("A 10:00"), f, QStringLiteral("hi")),
              QStringLiteral("<DIV style=\"padding-bottom:2px; padding-top:2px; color:#048243\">A 10:00</DIV>"
                             "<DIV style=\"padding-left:16px; padding-bottom:2px;;font-family:&#39;宋体&#39;"
                             ";color:#0080FF;font-size:12pt;font-weight:bold;text-decoration: underline  line-through "
                             "\">hi </DIV>"));
}

TEST(ChatHtmlTest, FaceNamesCannotLeaveTheirCssString)
{
    for (const QString& name : {QStringLiteral("x\" onmouseover=\"a"), QStringLiteral("x';background:url(http://h/)"),
                                QStringLiteral("x\\';b:c"), QStringLiteral("a\nb<c>&")}) {
        // CssFontFamily wraps the name in the entity form of a single quote.
        const QString css = CssFontFamily(name);
        EXPECT_FALSE(css.contains(QLatin1Char('"'))) << name.toStdString();
        EXPECT_FALSE(css.contains(QLatin1Char('<')));
        // Inside: the string opens and closes once, no raw quote or backslash between.
        const QString inner = css.mid(5, css.size() - 10);  // strip &#39; on both sides
        EXPECT_TRUE(css.startsWith(QStringLiteral("&#39;")) && css.endsWith(QStringLiteral("&#39;")));
        // A further quote entity inside would end the CSS string early.
        EXPECT_FALSE(inner.contains(QStringLiteral("&#39;")));
        EXPECT_FALSE(inner.contains(QLatin1Char('\n')));
    }
}

TEST(ChatHtmlTest, NoticesAreEscaped)
{
    // The notice text is escaped into its span. WarningColor yields the #990000 at the start of
    // the table's style.
    const QString html = NoticeHtml(WarningColor, QStringLiteral("<b>x</b>"), QStringLiteral("/p/Images/Info.gif"));
    EXPECT_TRUE(html.contains(QStringLiteral("<span>&lt;b&gt;x&lt;/b&gt;</span>")));
    EXPECT_TRUE(html.startsWith(QStringLiteral("<table width=\"100%\" style=\"font-size:9pt;border:0px; padding:2px; color:#990000;")));
}

namespace {

// One system face "/wx" and one picture in the lists.
TFaceLists SampleFaces()
{
    // The picture is keyed by a 32-hex-digit code and has no shortcut.
    TFaceLists faces;
    faces.Faces.push_back({QStringLiteral("/f/smile.gif"), QStringLiteral("/wx"), QString(), QString()});
    faces.SystemCount = 1;
    faces.Pictures.push_back({QStringLiteral("/f/p.jpg"), QString(), QString(), QStringLiteral("0123456789abcdef0123456789abcdef")});
    return faces;
}

}  // namespace

TEST(ChatHtmlTest, PictureTagsNeedThirtyTwoHexDigitsAndAKnownPicture)
{
    const TFaceLists faces = SampleFaces();
    const QString known = QStringLiteral("[IMG:0123456789abcdef0123456789abcdef]");
    const QString bad = QStringLiteral("[IMG:0123456789abcdef0123456789abcdeg]");
    const QString unknown = QStringLiteral("[IMG:ffffffffffffffffffffffffffffffff]");
    // The text goes through TextToHTMLWithLinks first, as the display does. "/WX" in upper case
    // still matches the "/wx" shortcut.
    const QString html = TextToHTMLWithLinks(QStringLiteral("a /WX ") + known + bad + unknown, false);
    const QString out = ExpandChatPictureTags(html, faces, true);
    // Only the face and the listed picture become images. A tag with a non-hex digit stays as
    // text, and so does a well-formed code missing from the lists.
    EXPECT_EQ(out.count(QStringLiteral("<img ")), 2);
    EXPECT_TRUE(out.contains(QStringLiteral("<img src=\"file:///f/smile.gif\">")));
    EXPECT_TRUE(out.contains(QStringLiteral("<img src=\"file:///f/p.jpg\">")));
    EXPECT_TRUE(out.contains(bad));
    EXPECT_TRUE(out.contains(unknown));
    // A message that failed names its pictures and still shows its system faces.
    const QString failed = ExpandChatPictureTags(html, faces, false);
    QString want = html;
    want.replace(known, QStringLiteral("[图片]")).replace(unknown, QStringLiteral("[图片]"));
    want.replace(QStringLiteral("/WX"), QStringLiteral("<img src=\"file:///f/smile.gif\">"));
    EXPECT_EQ(failed, want);
    EXPECT_TRUE(failed.contains(bad));
}

TEST(ChatHtmlTest, HistoryPicturesComeFromTheListsThenTheReceivedFolder)
{
    const TFaceLists faces = SampleFaces();
    const QString listed = QStringLiteral("[IMG:0123456789abcdef0123456789abcdef]");
    const QString received = QStringLiteral("[IMG:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA]");
    const QString gone = QStringLiteral("[IMG:ffffffffffffffffffffffffffffffff]");
    // The codes cover three sources: one in the lists, one only the callback finds, and one nobody
    // has.
    const QString html = TextToHTMLWithLinks(QStringLiteral("/wx") + listed + received + gone, false);
    QStringList asked;
    const auto find = [&asked](const QString& code) {
        asked << code;
        return code == QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA") ? QStringLiteral("/r/a.gif") : QString();
    };
    // A code the callback cannot resolve still becomes an img whose src is the bare code, with the
    // placeholder as alt text.
    EXPECT_EQ(ExpandPictureTags(html, faces, true, find),
              QStringLiteral("<img src=\"file:///f/smile.gif\"><img src=\"file:///f/p.jpg\"><img src=\"file:///r/a.gif\">"
                             "<img src=\"ffffffffffffffffffffffffffffffff\" alt=\"[图片]\" align=\"absBottom\" hspace=\"1\" >"));
    // The listed code is never asked for, so the callback is consulted only after the lists fail,
    // in the order the tags appear.
    EXPECT_EQ(asked, QStringList({QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"), QStringLiteral("ffffffffffffffffffffffffffffffff")}));
    // Without pictures the history keeps the shortcut as text.
    EXPECT_EQ(ExpandPictureTags(html, faces, false, find), QStringLiteral("/wx[图片][图片][图片]"));
}

TEST(ChatHtmlTest, OnlyWebAndMailLinksGoToTheBrowser)
{
    // The scheme check ignores case. Only http, https and mailto pass, and an empty address is
    // refused.
    EXPECT_TRUE(IsBrowserLink(QStringLiteral("http://a.example/")));
    EXPECT_TRUE(IsBrowserLink(QStringLiteral("HTTPS://a.example/")));
    EXPECT_TRUE(IsBrowserLink(QStringLiteral("mailto:a@b.example")));
    EXPECT_FALSE(IsBrowserLink(QStringLiteral("javascript:alert(1)")));
    EXPECT_FALSE(IsBrowserLink(QStringLiteral("file:///etc/passwd")));
    EXPECT_FALSE(IsBrowserLink(QStringLiteral("ftp://a.example/")));
    EXPECT_FALSE(IsBrowserLink(QString()));
}
