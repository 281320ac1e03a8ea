// The main window behind the options dialog: what the dialog applies reaches
// the window's own settings, the copies its chat windows work from, and its
// files.
#include "ChatFixture.h"

#include "chat/dialogs/common/DialogHost.h"
#include "chat/dialogs/options/OptionsForm.h"
#include "platform/XmlFile.h"
#include "suite/config/UserSettings.h"

#include <QCheckBox>
#include <QDomDocument>

TEST_F(ChatTest, OptionsAppliedReachTheMainWindowItsChatSettingsAndItsFiles)
{
    TMainForm& alice = Alice();
    ASSERT_TRUE(alice.UserConfig);
    // The dialog host must hand out alice's own settings object, so changes made through the
    // dialog land on the window's settings.
    IDialogHost* host = Host().Hosts().Dialogs;
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->UserSettings(), alice.UserConfig.get()) << "the window's own copy, not a second one";
    EXPECT_EQ(host->ViewMsgHotKey(), alice.ViewMsgHotKey);

    // The starting values are kept so each toggle is checked against them, whatever the defaults
    // are.
    const bool allowURL = alice.UserConfig->Safe.AllowURL;
    const bool showOnStart = alice.ShowMainFormOnStart;
    TOptionsForm* f = ShowOptionsForm(*host, TOptionsForm::pgSafe);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->cbAllowURL->isChecked(), allowURL);
    f->cbAllowURL->click();
    f->cbShowMainFormOnStart->setChecked(!showOnStart);
    // btApplyClick returns true when applying succeeded; the checks below run after it.
    ASSERT_TRUE(f->btApplyClick());
    f->close();

    EXPECT_EQ(alice.UserConfig->Safe.AllowURL, !allowURL);
    EXPECT_EQ(Host().TalkingSettings().AllowURL, !allowURL) << "chat windows follow without a new login";
    EXPECT_EQ(alice.ShowMainFormOnStart, !showOnStart);
    // Reloading the safe settings from the user's folders shows the change was written to the
    // file.
    TSafeConfig stored(alice.UserConfig->Folders());
    stored.LoadSafeConfig();
    EXPECT_EQ(stored.AllowURL, !allowURL);
    // The default config file's root element holds a ShowMainFormOnStart child whose Value
    // attribute is "true" or "false", the inverse of the starting value.
    QDomDocument doc;
    ASSERT_TRUE(LoadXmlFile(alice.DefaultConfigFile(), doc));
    EXPECT_EQ(doc.documentElement().firstChildElement(QStringLiteral("ShowMainFormOnStart")).attribute(QStringLiteral("Value")),
              showOnStart ? QStringLiteral("false") : QStringLiteral("true"));
}
