// The login's reading of the user's settings files, and the hot keys set from them.
#include "ConfigFixture.h"

#include "platform/AnsiText.h"
#include "suite/config/QXHotKey.h"
#include "suite/config/ShortCut.h"
#include "suite/config/UserSettings.h"

using UserSettingsTest = ConfigFolderTest;

TEST_F(UserSettingsTest, FirstLoginCopiesEveryTemplateAndADamagedFileIsRebuilt)
{
    TUserSettings settings(fFolders.ProgramFolder);
    settings.SetUserFolder(fFolders.UserFolder);
    QStringList order;
    settings.LoadUserSettings(false, [&] { order << QStringLiteral("style applied"); });
    EXPECT_EQ(order, QStringList{QStringLiteral("style applied")});
    for (const QString& name : {TStyleConfig::FileName, THintAndSoundConfig::FileName, TReceiveFileConfig::FileName,
                                TSafeConfig::FileName, TFacesConfig::FileName}) {
        EXPECT_TRUE(QFile::exists(User(name))) << qPrintable(name);
        if (name != TFacesConfig::FileName) {
            EXPECT_EQ(ReadAll(User(name)), ReadAll(Program(name))) << qPrintable(name);
        }
    }
    EXPECT_EQ(settings.Faces.FaceList.size(), 12u);
    EXPECT_TRUE(settings.Safe.AutoSaveMessage);
    EXPECT_TRUE(QFileInfo(settings.ReceiveFile.RecvFileDir).isDir());

    // A change is saved at once and read at the next login; a damaged file is
    // rebuilt from its template while the others keep their changes.
    settings.Safe.AllowURL = false;
    settings.Safe.SaveSafeConfig();
    settings.Style.SkinName = QStringLiteral("绿色");
    settings.Style.SaveStyleConfig();
    ASSERT_TRUE(WriteAll(User(TSafeConfig::FileName), "<SafeConfig><AllowURL"));
    TUserSettings next(fFolders.ProgramFolder);
    next.SetUserFolder(fFolders.UserFolder);
    next.LoadUserSettings(false);
    EXPECT_TRUE(next.Safe.AllowURL);  // the template's again
    EXPECT_EQ(next.Style.SkinName, QStringLiteral("绿色"));
    EXPECT_EQ(ReadAll(User(TSafeConfig::FileName) + QStringLiteral(".bak")), QByteArray("<SafeConfig><AllowURL"));

    // A missing template cannot be made good: the login's handler gets the error.
    QFile::remove(User(TSafeConfig::FileName));
    QFile::remove(Program(TSafeConfig::FileName));
    EXPECT_THROW(next.LoadUserSettings(false), ESettingsError);
}

namespace {

class TTakenDesktop : public THotKeyGrabber {
public:
    explicit TTakenDesktop(bool available) : fAvailable(available) {}
    bool Available() const override { return fAvailable; }
    bool Grab(TQXHotKey*, int shortCut) override { return fAvailable && shortCut != (scCtrl | scAlt | 'A'); }
    void Ungrab(TQXHotKey*) override {}

private:
    bool fAvailable;
};

}  // namespace

TEST(StyleHotKeys, ATakenKeyGivesItsConflictTextUnlessTheDesktopHasNoHotKeys)
{
    TStyleConfig style{TConfigFolders{}};
    style.ViewMsgHotKey = scCtrl | scAlt | 'Z';
    style.ScreenHotKey = scCtrl | scAlt | 'A';
    TTakenDesktop desktop(true);
    THotKeyGrabber::SetInstance(&desktop);
    TQXHotKey view, screen;
    QStringList conflicts = ApplyStyleHotKeys(style, view, screen);
    EXPECT_TRUE(view.Registered());
    EXPECT_FALSE(screen.Registered());
    EXPECT_EQ(screen.Key(), scCtrl | scAlt | 'A');  // stored though refused
    EXPECT_EQ(conflicts, QStringList{QStringLiteral("截屏热键") + ShortCutToText(scCtrl | scAlt | 'A') +
                                     QStringLiteral("和其它系统冲突，请重新设置！")});

    // A stored 0 registers nothing and says nothing.
    style.ScreenHotKey = 0;
    EXPECT_TRUE(ApplyStyleHotKeys(style, view, screen).isEmpty());
    EXPECT_FALSE(screen.Registered());

    TTakenDesktop none(false);
    THotKeyGrabber::SetInstance(&none);
    TQXHotKey view2, screen2;
    style.ScreenHotKey = scCtrl | scAlt | 'A';
    EXPECT_TRUE(ApplyStyleHotKeys(style, view2, screen2).isEmpty());
    THotKeyGrabber::SetInstance(nullptr);
}
