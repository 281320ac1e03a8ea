/*
 * Unit tests for the general helpers: splitting strings, turning plain text into HTML with
 * optional links, finding the first multi-byte character, 64-bit file sizes, file-time text and
 * its parsing, MD5 over code page 936 bytes, and drawing a selection frame. File tests work inside
 * a QTemporaryDir, so each run starts from fresh files. The frame test draws through ImageCanvas,
 * a small ISelectionCanvas that paints into a QImage. It then scans every pixel for inverted
 * handle centres and for unbroken edges.
 */
#include "engine/util/GeneralHelpers.h"

#include "engine/crypto/Md5.h"
#include "platform/AnsiText.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A leading or trailing delimiter yields an empty piece, and empty text yields one empty piece
// rather than an empty list: "a,b," gives a, b and "".
TEST(GeneralHelpers, SplitString) {
    const struct {
        QString text, delim;
        QStringList expected;
    } cases[] = {
        {"a,b,", ",", {"a", "b", ""}},
        {"", ",", {""}},
        {"plain", ",", {"plain"}},
        {"k=v=w", "=", {"k", "v", "w"}},
        {"1\n2", "\n", {"1", "2"}},
        {",x", ",", {"", "x"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitString(c.text, c.delim), c.expected) << c.text.toStdString();
}

TEST(GeneralHelpers, TextToHtmlEscapesWithoutLinks) {
    // Without links, every space becomes &nbsp; and address-looking text stays plain; CR LF comes
    // out as "&nbsp;<br>\n", while a bare LF stays a plain newline (see the link cases).
    EXPECT_EQ(TextToHTMLWithLinks("a & b <c>", false), "a&nbsp;&amp;&nbsp;b&nbsp;&lt;c&gt;");
    EXPECT_EQ(TextToHTMLWithLinks("l1\r\nl2", false), "l1&nbsp;<br>\nl2");
    EXPECT_EQ(TextToHTMLWithLinks("say \"hi\" it's", false), "say&nbsp;&quot;hi&quot;&nbsp;it&#39;s");
    EXPECT_EQ(TextToHTMLWithLinks("http://x.cn", false), "http://x.cn");
}

// Each case shows where an address ends: at a comma, space, closing parenthesis, line break, a
// character such as 中 or a full-width comma. The scheme's letter case is kept, and & inside the
// href is escaped to &amp;.
TEST(GeneralHelpers, TextToHtmlLinksAddresses) {
    auto link = [](const QString& a) {
        return "<a href=\"" + a + "\" target=\"_blank\"><font color=\"#0000ff\">" + a + "</font></a>";
    };
    const struct {
        QString text, expected;
    } cases[] = {
        {"see http://a.cn/x,and more", "see&nbsp;" + link("http://a.cn/x") + ",and&nbsp;more"},
        {"HTTP://A.CN/Path", link("HTTP://A.CN/Path")},
        {QString::fromUtf8("ftp://f.cn/a中文"), link("ftp://f.cn/a") + QString::fromUtf8("中文")},
        {"http://a.cn and https://b.cn/q?x=1&y=2",
         link("http://a.cn") + "&nbsp;and&nbsp;" + link("https://b.cn/q?x=1&amp;y=2")},
        {"(telnet://h.cn)", "(" + link("telnet://h.cn") + ")"},
        {"go http://a.cn\r\nnext", "go&nbsp;" + link("http://a.cn") + "&nbsp;<br>\nnext"},
        {"go http://a.cn\nnext", "go&nbsp;" + link("http://a.cn") + "\nnext"},
        {QString::fromUtf8("http://a.cn，好"), link("http://a.cn") + QString::fromUtf8("，好")},
        {"no address here", "no&nbsp;address&nbsp;here"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextToHTMLWithLinks(c.text, true), c.expected) << c.text.toStdString();
}

TEST(GeneralHelpers, TextToHtmlAddressCannotLeaveTheHref) {
    const QString attack = "http://x.cn/\"onmouseover=\"alert(1)\"<script>alert(2)</script>'x";
    const QString html = TextToHTMLWithLinks(attack, true);
    // The only quotes and tags in the output are the link's own.
    EXPECT_EQ(html.count('"'), 6) << html.toStdString();
    EXPECT_EQ(html.count('<'), 4) << html.toStdString();
    EXPECT_FALSE(html.contains("<script")) << html.toStdString();
    EXPECT_TRUE(html.startsWith("<a href=\"http://x.cn/\" target=")) << html.toStdString();
    EXPECT_FALSE(html.contains('\''));
}

TEST(GeneralHelpers, FirstMultiByteCharPos) {
    // Positions are one-based: 中 is third in "ab中", giving 3, and second in "x中文", giving 2. Input
    // with no such character, including empty input, gives -1.
    EXPECT_EQ(FirstMultiByteCharPos(QString("plain ascii")), -1);
    EXPECT_EQ(FirstMultiByteCharPos(QString()), -1);
    EXPECT_EQ(FirstMultiByteCharPos(QString::fromUtf8("ab中")), 3);
    EXPECT_EQ(FirstMultiByteCharPos(ToAnsi(QString::fromUtf8("ab中"))), 3);
    EXPECT_EQ(FirstMultiByteCharPos(QByteArray("abc")), -1);
    EXPECT_EQ(FirstMultiByteCharPos(ToAnsi(QString::fromUtf8("x中文"))), 2);
}

TEST(GeneralHelpers, FileSizeIsSixtyFourBit) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A missing path and a directory both report 0, the same as an empty file.
    EXPECT_EQ(GetFileSizeMapped(dir.filePath("missing")), 0);
    EXPECT_EQ(GetFileSizeMapped(dir.path()), 0);
    QFile empty(dir.filePath("empty"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    EXPECT_EQ(GetFileSizeMapped(empty.fileName()), 0);

    QFile small(dir.filePath("small"));
    ASSERT_TRUE(small.open(QIODevice::WriteOnly));
    small.write("12345");
    small.close();
    EXPECT_EQ(GetFileSizeMapped(small.fileName()), 5);

    // A sparse file above 4 GiB: no truncation or sign extension.
    const qint64 big = (qint64(5) << 30) + 3;
    QFile sparse(dir.filePath("sparse"));
    ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
    // resize sets the length without writing data; where the file system refuses, the test is
    // skipped rather than failed.
    if (!sparse.resize(big))
        GTEST_SKIP() << "file system cannot hold a 5 GiB sparse file";
    sparse.close();
    EXPECT_EQ(GetFileSizeMapped(sparse.fileName()), big);
}

TEST(GeneralHelpers, FileTimeText) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile f(dir.filePath("face.gif"));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.write("x");
    f.flush();  // a later flush would set the time again
    // The 890 milliseconds check that rounding goes down to the resolution step, not to the
    // nearest one.
    const QDateTime written(QDate(2021, 3, 4), QTime(5, 6, 7, 890));
    ASSERT_TRUE(f.setFileTime(written, QFileDevice::FileModificationTime));
    f.close();

    // 2-second resolution: 07.890 becomes 06.
    EXPECT_EQ(GetFileTimeText(f.fileName(), 2), "2021-03-04 05:06:06");
    EXPECT_EQ(ParseFileTimeText(GetFileTimeText(f.fileName(), 2)), QDateTime(QDate(2021, 3, 4), QTime(5, 6, 6)));
    // A wildcard name reports the time of the file it matches; an unmatched pattern (below) gives
    // empty text.
    EXPECT_EQ(GetFileTimeText(dir.filePath("*.gif"), 2), "2021-03-04 05:06:06");
    EXPECT_FALSE(GetFileTimeText(f.fileName(), 1).isEmpty());
    EXPECT_FALSE(GetFileTimeText(f.fileName(), 3).isEmpty());
    // Resolutions 1 and 3 give some text; 4 gives an empty string, as a directory does.
    EXPECT_EQ(GetFileTimeText(f.fileName(), 4), QString());
    EXPECT_EQ(GetFileTimeText(dir.path(), 2), QString());
    EXPECT_EQ(GetFileTimeText(dir.filePath("none.*"), 2), QString());

    // Midnight leaves the time out, and reads back.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // 00:00:01 at 2-second resolution rounds to 00:00:00, which is what makes the time part drop
    // out.
    ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2020, 1, 2), QTime(0, 0, 1)), QFileDevice::FileModificationTime));
    f.close();
    EXPECT_EQ(GetFileTimeText(f.fileName(), 2), "2020-01-02");
    EXPECT_EQ(ParseFileTimeText("2020-01-02"), QDateTime(QDate(2020, 1, 2), QTime(0, 0)));
}

TEST(GeneralHelpers, StringMd5HashesCp936Bytes) {
    EXPECT_EQ(StringMD5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(StringMD5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    const QString login = QString::fromUtf8("张三");
    // The expected digest is taken over the literal code page 936 bytes of the login, not its
    // UTF-8.
    EXPECT_EQ(StringMD5Hex(login), Md5Hex(QByteArray("\xD5\xC5\xC8\xFD")));
}

namespace {
// Paints with one colour into an image, as a window's painter would with
// pen and brush of that colour.
class ImageCanvas : public ISelectionCanvas {
public:
    explicit ImageCanvas(QImage& img) : img_(img) {}
    // Fills the half-open box, leaving out column x2 and row y2.
    void Rectangle(int x1, int y1, int x2, int y2) override {
        for (int y = y1; y < y2; ++y)
            for (int x = x1; x < x2; ++x)
                Set(x, y, kInk);
    }
    // Steps by the sign of each difference, so it traces horizontal, vertical and 45-degree lines,
    // and leaves the end point out.
    void Line(int x1, int y1, int x2, int y2) override {
        const int dx = (x2 > x1) - (x2 < x1), dy = (y2 > y1) - (y2 < y1);
        for (int x = x1, y = y1; x != x2 || y != y2; x += dx, y += dy)
            Set(x, y, kInk);
    }
    // Flips the colour bits and forces the alpha opaque: inverted kInk becomes cyan.
    void InvertPixel(int x, int y) override { Set(x, y, ~img_.pixel(x, y) | 0xFF000000u); }
    static constexpr QRgb kInk = 0xFFFF0000u;

private:
    void Set(int x, int y, QRgb c) {
        // Points outside the image are dropped, so handles near an edge are clipped.
        if (img_.valid(x, y))
            img_.setPixel(x, y, c);
    }
    QImage& img_;
};
}  // namespace

TEST(GeneralHelpers, SelectionFrameHandlesAndEdges) {
    QImage img(40, 30, QImage::Format_ARGB32);
    const QRgb bg = 0xFFFFFFFFu;
    img.fill(bg);
    ImageCanvas canvas(img);
    DrawSelectionFrame(canvas, 10, 10, 30, 21);  // MidX 20, MidY 15
    const QRgb inverted = ~ImageCanvas::kInk | 0xFF000000u;

    // Four corners, then the midpoints of the top, right, bottom and left edges; only these pixels
    // may be inverted.
    const QList<QPoint> centres = {{10, 10}, {30, 10}, {10, 21}, {30, 21}, {20, 10}, {30, 15}, {20, 21}, {10, 15}};
    int invertedCount = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            if (p == inverted) {
                ++invertedCount;
                EXPECT_TRUE(centres.contains(QPoint(x, y))) << x << "," << y;
            }
            // The frame's rows and columns are drawn without gaps from handle to handle.
            const bool onRow = (y == 10 || y == 21) && x >= 9 && x <= 31;
            const bool onCol = (x == 10 || x == 30) && y >= 9 && y <= 22;
            if (onRow || onCol) {
                EXPECT_NE(p, bg) << x << "," << y;
            }
        }
    EXPECT_EQ(invertedCount, 8);
    EXPECT_EQ(img.pixel(20, 15), bg);  // inside stays untouched
    EXPECT_EQ(img.pixel(15, 11), bg);
    EXPECT_EQ(img.pixel(15, 9), bg);   // a line has no thickness beyond its row
    EXPECT_EQ(img.pixel(8, 8), bg);    // handles are 3 x 3
    // (9,9) is a corner handle's outer pixel, drawn in ink but not inverted.
    EXPECT_EQ(img.pixel(9, 9), ImageCanvas::kInk);
}
