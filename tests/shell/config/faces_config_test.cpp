// FacesConfig.XML: default and custom faces, the chat font, and the login's
// retry when a file is damaged.
#include "ConfigFixture.h"

#include "platform/AnsiText.h"
#include "suite/config/FacesConfig.h"
#include "suite/config/UserConfigRetry.h"

using FacesConfigTest = ConfigFolderTest;

namespace {

QStringList Keys(const TFacesConfig& faces)
{
    QStringList keys;
    for (const TFaceEntry& e : faces.FaceList)
        keys << e.Key;
    return keys;
}

}  // namespace

TEST_F(FacesConfigTest, FirstLoginListsTheDefaultFacesAndMakesAnEmptyUserFile)
{
    TFacesConfig faces(fFolders);
    faces.LoadFacesConfig();
    ASSERT_EQ(faces.DefaultFaceCount, 12);
    ASSERT_EQ(faces.FaceList.size(), 12u);
    const TFace& first = *faces.FaceList[0].Face;
    EXPECT_EQ(faces.FaceList[0].Key, QStringLiteral("/:wx"));
    EXPECT_EQ(first.Name, QStringLiteral("微笑"));
    EXPECT_EQ(first.FileName, fFolders.ProgramFolder + QStringLiteral("Faces/00.gif"));
    EXPECT_TRUE(first.MD5Code.isEmpty());
    EXPECT_EQ(faces.MessageFont.Name, QStringLiteral("宋体"));
    EXPECT_EQ(faces.MessageFont.Size, 9);

    // The user's copy has the template's font and no faces.
    QDomDocument doc = LoadSettingsDocument(User(TFacesConfig::FileName));
    EXPECT_FALSE(doc.documentElement().firstChildElement(QStringLiteral("Faces")).hasChildNodes());
    EXPECT_EQ(doc.documentElement().firstChildElement(QStringLiteral("Font")).text(),
              QStringLiteral("\"宋体\", 9, [], [clBlack]"));
}

TEST_F(FacesConfigTest, CustomFacesAndTheFontSurviveSaveReorderAndTheNextLogin)
{
    TFacesConfig faces(fFolders);
    faces.LoadFacesConfig();
    ASSERT_TRUE(QDir().mkpath(faces.CacheFacesFolder()));
    ASSERT_TRUE(WriteAll(faces.CacheFacesFolder() + QStringLiteral("thumb.BMP"), "BM"));
    ASSERT_TRUE(WriteAll(faces.CacheFacesFolder() + QStringLiteral("other.bmp"), "BM"));
    const QString a(32, u'a'), b(32, u'b'), c(32, u'c');
    faces.AddCustomFace(faces.MyFacesFolder() + a + QStringLiteral(".gif"), QStringLiteral("/:猫"), QStringLiteral("猫"), a);
    faces.AddCustomFace(faces.MyFacesFolder() + b + QStringLiteral(".png"), QString(), QStringLiteral("狗"), b);
    faces.AddCustomFace(faces.MyFacesFolder() + c + QStringLiteral(".jpg"), QString(), QStringLiteral("鸟"), c);
    int resets = 0;
    faces.OnFacesSaved = [&] { ++resets; };
    faces.SaveFacesConfig();
    EXPECT_EQ(resets, 1);
    EXPECT_TRUE(QDir(faces.CacheFacesFolder()).entryList(QDir::Files).isEmpty());  // thumbnails made again later

    EXPECT_TRUE(faces.MoveCustomFace(2, -1));   // 鸟 up: a c b
    EXPECT_FALSE(faces.MoveCustomFace(0, -1));  // not into the default faces
    EXPECT_FALSE(faces.MoveCustomFace(2, 1));
    faces.SaveFacesConfig();
    faces.SetMessageFont(TFontRec{QStringLiteral("黑体"), 12, fsBold | fsItalic, 0x0000FF});
    EXPECT_TRUE(ReadAll(User(TFacesConfig::FileName)).contains(ToAnsi(QStringLiteral("\"黑体\", 12, [Bold|Italic], [clRed]"))));

    TFacesConfig next(fFolders);
    next.LoadFacesConfig();
    EXPECT_EQ(next.DefaultFaceCount, 12);
    EXPECT_EQ(Keys(next).mid(12), (QStringList{a, c, b}));
    const TFace& cat = *next.FaceList[12].Face;
    EXPECT_EQ(cat.ShortCut, QStringLiteral("/:猫"));
    EXPECT_EQ(cat.FileName, next.MyFacesFolder() + a + QStringLiteral(".gif"));
    EXPECT_EQ(next.MessageFont, (TFontRec{QStringLiteral("黑体"), 12, fsBold | fsItalic, 0x0000FF}));

    EXPECT_TRUE(next.DeleteCustomFace(1));
    EXPECT_FALSE(next.DeleteCustomFace(2));
    next.SaveFacesConfig();
    TFacesConfig third(fFolders);
    third.LoadFacesConfig();
    EXPECT_EQ(Keys(third).mid(12), (QStringList{a, b}));
}

TEST_F(FacesConfigTest, AUserFontWithABadSizeSetsOnlyTheName)
{
    TFacesConfig faces(fFolders);
    faces.WindowFont = TFontRec{QStringLiteral("Sans"), 11, 0, 0};
    faces.LoadFacesConfig();
    QByteArray bytes = ReadAll(User(TFacesConfig::FileName));
    bytes.replace(ToAnsi(QStringLiteral("\"宋体\", 9, [], [clBlack]")), ToAnsi(QStringLiteral("\"楷体\", big, [Bold], [clRed]")));
    ASSERT_TRUE(WriteAll(User(TFacesConfig::FileName), bytes));
    faces.LoadFacesConfig();
    EXPECT_EQ(faces.MessageFont.Name, QStringLiteral("楷体"));
    EXPECT_EQ(faces.MessageFont.Size, 9);          // the program folder's
    EXPECT_EQ(faces.MessageFont.Style, 0u);
    EXPECT_EQ(faces.MessageFont.Color, TColor(0));  // clBlack

    // No Font element at all: the main window's own font.
    bytes = ReadAll(User(TFacesConfig::FileName));
    const int from = bytes.indexOf("<Font>"), to = bytes.indexOf("</Font>") + 7;
    ASSERT_TRUE(WriteAll(User(TFacesConfig::FileName), bytes.remove(from, to - from)));
    faces.LoadFacesConfig();
    EXPECT_EQ(faces.MessageFont, faces.WindowFont);
    // ... and a font cannot be saved into it.
    EXPECT_THROW(faces.SaveMessageFont(), ESettingsError);
}

// A fault in the program folder's file is no reason to touch the user's: the
// custom faces and the font stay, and the user file is rebuilt only for a
// fault of its own.
TEST_F(FacesConfigTest, ADamagedProgramFolderFileKeepsTheUserFile)
{
    TFacesConfig faces(fFolders);
    faces.LoadFacesConfig();
    const QString a(32, u'a');
    faces.AddCustomFace(faces.MyFacesFolder() + a + QStringLiteral(".gif"), QString(), QStringLiteral("猫"), a);
    faces.SaveFacesConfig();
    faces.SetMessageFont(TFontRec{QStringLiteral("黑体"), 12, 0, 0});
    const QByteArray userBytes = ReadAll(User(TFacesConfig::FileName));

    const QByteArray programBytes = ReadAll(Program(TFacesConfig::FileName));
    ASSERT_TRUE(WriteAll(Program(TFacesConfig::FileName), programBytes.left(programBytes.size() / 2)));
    TFacesConfig next(fFolders);
    EXPECT_THROW(LoadUserConfig(User(TFacesConfig::FileName), [&] { next.LoadFacesConfig(); }), ESettingsError);
    EXPECT_EQ(ReadAll(User(TFacesConfig::FileName)), userBytes);
    EXPECT_FALSE(QFile::exists(User(TFacesConfig::FileName) + QStringLiteral(".bak")));

    // The program folder's file mended, with one default face fewer: the user
    // keeps the custom face and the font; the defaults follow the new file.
    QByteArray fewer = programBytes;
    fewer.remove(fewer.indexOf("<Face "), fewer.indexOf("</Face>") + 7 - fewer.indexOf("<Face "));
    ASSERT_TRUE(WriteAll(Program(TFacesConfig::FileName), fewer));
    LoadUserConfig(User(TFacesConfig::FileName), [&] { next.LoadFacesConfig(); });
    EXPECT_EQ(next.DefaultFaceCount, 11);
    EXPECT_EQ(Keys(next).mid(11), QStringList{a});
    EXPECT_EQ(next.MessageFont.Name, QStringLiteral("黑体"));

    // A fault in the user's file: it is set aside and made again.
    ASSERT_TRUE(WriteAll(User(TFacesConfig::FileName), userBytes.left(userBytes.size() / 2)));
    LoadUserConfig(User(TFacesConfig::FileName), [&] { next.LoadFacesConfig(); });
    EXPECT_EQ(next.FaceList.size(), 11u);
    EXPECT_EQ(ReadAll(User(TFacesConfig::FileName) + QStringLiteral(".bak")), userBytes.left(userBytes.size() / 2));
}
