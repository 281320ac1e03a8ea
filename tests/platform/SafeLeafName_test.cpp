/*
 * Tests SafeLeafName, which keeps only the last component of an offered file name and returns an
 * empty string when no usable name is left, and SafeLeafPath, which joins that name to a folder.
 */
#include "platform/SafeLeafName.h"

#include <gtest/gtest.h>

namespace {

TEST(SafeLeafNameTest, OfferedNamesBecomeOneNameOrNothing)
{
    struct Case {
        QString Offered;
        QString Leaf;
    };
    const Case cases[] = {
        {QStringLiteral("报告.doc"), QStringLiteral("报告.doc")},
        {QStringLiteral("../../x/victim.txt"), QStringLiteral("victim.txt")},
        {QStringLiteral("..\\..\\victim"), QStringLiteral("victim")},
        {QStringLiteral("C:\\Users\\me\\a b.txt"), QStringLiteral("a b.txt")},
        {QStringLiteral("C:victim"), QStringLiteral("victim")},
        {QStringLiteral("/etc/passwd"), QStringLiteral("passwd")},
        {QStringLiteral("  face.gif  "), QStringLiteral("face.gif")},
        {QStringLiteral("..face.gif"), QStringLiteral("..face.gif")},
        {QStringLiteral(".hidden"), QStringLiteral(".hidden")},
        {QString(), QString()},
        {QStringLiteral("   "), QString()},
        {QStringLiteral("."), QString()},
        {QStringLiteral(".."), QString()},
        {QStringLiteral("x/.."), QString()},
        {QStringLiteral("folder/"), QString()},
        {QStringLiteral("a\nb"), QString()},
        {QStringLiteral("a") + QChar(0) + QStringLiteral("b"), QString()},
        {QStringLiteral("a\x7f"), QString()},
        {QString(255, QLatin1Char('a')), QString(255, QLatin1Char('a'))},
        {QString(256, QLatin1Char('a')), QString()},
        {QString(86, QChar(0x4E2D)), QString()},  // 258 bytes in UTF-8
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Offered.toStdString());
        EXPECT_EQ(SafeLeafName(c.Offered), c.Leaf);
    }
}

TEST(SafeLeafNameTest, PathsStayInTheirFolder)
{
    // A trailing slash on the folder is not doubled; without one, a slash is added (next case).
    EXPECT_EQ(SafeLeafPath(QStringLiteral("/u/Faces/"), QStringLiteral("../../x/victim.txt")),
              QStringLiteral("/u/Faces/victim.txt"));
    EXPECT_EQ(SafeLeafPath(QStringLiteral("/u/Faces"), QStringLiteral("a.gif")), QStringLiteral("/u/Faces/a.gif"));
    // A refused name or an empty folder gives an empty path instead of the bare folder.
    EXPECT_EQ(SafeLeafPath(QStringLiteral("/u/Faces/"), QStringLiteral("..")), QString());
    EXPECT_EQ(SafeLeafPath(QString(), QStringLiteral("a.gif")), QString());
}

}  // namespace
