/*
 * Tests loading and saving XML in the CP936 legacy encoding. Files declared gb2312 or UTF-8 both
 * load into a QDomDocument. Saving always writes a gb2312 declaration followed by CRLF, and
 * characters CP936 lacks become hexadecimal character references. A load followed by a save
 * reproduces the fixture byte for byte, and text that readers would normalise or that XML forbids
 * round-trips in a fixed form. Failed loads report the file, the line or the charset and leave the
 * target document untouched.
 */
#include "platform/AnsiText.h"
#include "platform/XmlFile.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Uses EXPECT because the helper returns a value; a file that fails to open yields empty bytes,
// and the caller's comparison then fails too.
QByteArray ReadAll(const QString& fileName)
{
    QFile f(fileName);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(fileName);
    return f.readAll();
}

}  // namespace

TEST(XmlFile, Cp936FileReadsSavesAndReadsBackByteIdentical)
{
    const QString fixture = qxtest::FixturePath(QStringLiteral("platform/settings-gb2312.xml"));
    QDomDocument doc;
    QString error;
    ASSERT_TRUE(LoadXmlFile(fixture, doc, &error)) << qPrintable(error);

    const QDomElement user = doc.documentElement().firstChildElement(QStringLiteral("User"));
    EXPECT_EQ(user.attribute(QStringLiteral("Nick")), QStringLiteral("张三 & 喆鎔"));
    EXPECT_EQ(user.attribute(QStringLiteral("Sign")), QStringLiteral("\"你好\"\n第二行"));
    const QDomElement group = doc.documentElement().firstChildElement(QStringLiteral("Groups")).firstChildElement();
    EXPECT_EQ(group.attribute(QStringLiteral("Name")), QStringLiteral("我的好友"));
    EXPECT_EQ(group.text(), QStringLiteral("同学、同事 <朋友>"));
    EXPECT_EQ(doc.documentElement().firstChildElement(QStringLiteral("Note")).text(),
              QStringLiteral("第一行\n第二行 粗体 尾巴"));
    // Characters CP936 lacks survive as character references.
    EXPECT_EQ(doc.documentElement().firstChildElement(QStringLiteral("Rare")).text(),
              QStringLiteral("㐀") + QString::fromUtf8("\xF0\x9F\x98\x80"));

    QTemporaryDir dir;
    // The sub folder does not exist yet, so the save must create missing parent folders.
    const QString copy = dir.filePath(QStringLiteral("sub/copy.xml"));
    ASSERT_TRUE(SaveXmlFile(copy, doc, &error)) << qPrintable(error);
    // The saved copy equals the fixture byte for byte, including the declaration, line ends and
    // escapes.
    EXPECT_EQ(ReadAll(copy), ReadAll(fixture));

    QDomDocument again;
    ASSERT_TRUE(LoadXmlFile(copy, again, &error)) << qPrintable(error);
    // A reloaded copy saved through SaveXmlBytes gives the same bytes as the file did.
    EXPECT_EQ(SaveXmlBytes(again), ReadAll(fixture));
}

TEST(XmlFile, Utf8FileLoadsAndSavesAsCp936)
{
    QDomDocument doc;
    QString error;
    ASSERT_TRUE(LoadXmlFile(qxtest::FixturePath(QStringLiteral("platform/settings-utf8.xml")), doc, &error))
        << qPrintable(error);
    const QString nick = QStringLiteral("张三 㐀 ") + QString::fromUtf8("\xF0\x9F\x98\x80");
    EXPECT_EQ(doc.documentElement().firstChildElement().attribute(QStringLiteral("Nick")), nick);

    const QByteArray saved = SaveXmlBytes(doc);
    // The declaration is gb2312 even though the source file was UTF-8.
    EXPECT_TRUE(saved.startsWith("<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n"));
    // U+3400 and U+1F600 have no CP936 bytes, so they appear as references. ToAnsi turns the
    // expected text into the same encoding, so it can be compared as bytes.
    EXPECT_TRUE(saved.contains(ToAnsi(QStringLiteral("张三 &#x3400; &#x1F600;")))) << saved.constData();
    QDomDocument back;
    ASSERT_TRUE(LoadXmlBytes(saved, back, &error)) << qPrintable(error);
    EXPECT_EQ(back.documentElement().firstChildElement().attribute(QStringLiteral("Nick")), nick);
}

TEST(XmlFile, DocumentBuiltInCodeRoundTrips)
{
    // Texts a reader would normalise or that XML cannot hold.
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("Root"));
    doc.appendChild(root);
    // Tab, CRLF, both quote kinds and <&> must survive. That means the saver escapes them, because
    // a reader would otherwise turn raw whitespace in attributes into spaces.
    root.setAttribute(QStringLiteral("b"), QStringLiteral("tab\there\r\nline 'q' \"dq\" <&>"));
    root.setAttribute(QStringLiteral("a"), QStringLiteral("控制\x01字符"));
    QDomElement text = doc.createElement(QStringLiteral("Text"));
    text.appendChild(doc.createTextNode(QStringLiteral("  lead\r\ntrail  ")));
    root.appendChild(text);
    QDomElement cdata = doc.createElement(QStringLiteral("Code"));
    // A CDATA section cannot hold "]]>", yet the text still comes back whole.
    cdata.appendChild(doc.createCDATASection(QStringLiteral("if (a<b && c]]>d) 中文")));
    root.appendChild(cdata);
    root.appendChild(doc.createComment(QStringLiteral("a--b-")));

    const QByteArray first = SaveXmlBytes(doc);
    QDomDocument back;
    QString error;
    ASSERT_TRUE(LoadXmlBytes(first, back, &error)) << qPrintable(error) << first.constData();
    const QDomElement r = back.documentElement();
    EXPECT_EQ(r.attribute(QStringLiteral("b")), QStringLiteral("tab\there\r\nline 'q' \"dq\" <&>"));
    EXPECT_EQ(r.attribute(QStringLiteral("a")), QStringLiteral("控制字符"));
    EXPECT_EQ(r.firstChildElement(QStringLiteral("Text")).text(), QStringLiteral("  lead\r\ntrail  "));
    EXPECT_EQ(r.firstChildElement(QStringLiteral("Code")).text(), QStringLiteral("if (a<b && c]]>d) 中文"));
    EXPECT_EQ(r.lastChild().nodeValue(), QStringLiteral("a- -b- "));
    // Saving the reloaded document gives the same bytes, so the first save is already a fixed
    // point.
    EXPECT_EQ(SaveXmlBytes(back), first);
}

TEST(XmlFile, ErrorsAreReported)
{
    QTemporaryDir dir;
    QDomDocument doc;
    QString error;
    EXPECT_FALSE(LoadXmlFile(dir.filePath(QStringLiteral("missing.xml")), doc, &error));
    // The error names the file that could not be read.
    EXPECT_TRUE(error.contains(QStringLiteral("missing.xml"))) << qPrintable(error);

    const struct {
        const char* bytes;
        const char* expected;
    } broken[] = {
        {"<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n<a>\r\n<b></a>", "line"},
        {"", "line"},
        {"<?xml version=\"1.0\" encoding=\"no-such-charset\"?><a/>", "no-such-charset"},
    };
    // A mismatched tag and empty input are reported with "line"; an unknown charset is reported by
    // its name.
    for (const auto& c : broken) {
        error.clear();
        EXPECT_FALSE(LoadXmlBytes(QByteArray(c.bytes), doc, &error)) << c.bytes;
        EXPECT_TRUE(error.contains(QLatin1String(c.expected))) << qPrintable(error);
    }
    // A failed load leaves the document as it was.
    ASSERT_TRUE(LoadXmlBytes("<keep/>", doc));
    EXPECT_FALSE(LoadXmlBytes("<broken>", doc));
    EXPECT_EQ(doc.documentElement().tagName(), QStringLiteral("keep"));
}

// A name with bytes the declared encoding lacks cannot be written back (names
// have no escapes): such a file is refused as damaged instead of loading into
// a document that saves as a file that no longer loads. Found by fuzzing.
TEST(XmlFile, NamesOutsideTheEncodingAreRefused)
{
    // \xFF\xFF is not a valid gb2312 sequence, and it sits inside an attribute name.
    const QByteArray damaged = "<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n<Config>\r\n  <Item Name\xFF\xFF=\"x\">t</Item>\r\n</Config>\r\n";
    QDomDocument doc;
    QString error;
    EXPECT_FALSE(LoadXmlBytes(damaged, doc, &error));
    // The error names the offending attribute.
    EXPECT_TRUE(error.contains(QStringLiteral("Name"))) << qPrintable(error);
    // Chinese names the encoding has still load and save back.
    const QByteArray chinese = ToAnsi(QStringLiteral("<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n<配置 名字=\"值\"/>\r\n"));
    ASSERT_TRUE(LoadXmlBytes(chinese, doc, &error)) << qPrintable(error);
    QDomDocument again;
    // A name that the encoding can hold loads, saves and loads again.
    EXPECT_TRUE(LoadXmlBytes(SaveXmlBytes(doc), again));
    EXPECT_EQ(again.documentElement().attribute(QStringLiteral("名字")), QStringLiteral("值"));
}
