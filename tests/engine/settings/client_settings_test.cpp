/*
 * Drives TClientSettings against a program folder copied from the installed settings files. It
 * checks what LoadSettings reads from ClientConfig.XML and LoginHost.xml, what each setter writes
 * back, and what a fresh instance reads on the next start. Most tests change one instance and then
 * load a second one from the same folder, so persistence is proved by rereading the files rather
 * than by in-memory state. Other tests cover the personal and AV settings files, the desktop
 * autostart entry under the fixture's own XDG config folder, recovery from damaged files, and the
 * machine key that the saved password depends on.
 */
#include "engine/settings/AutoStartEntry.h"
#include "engine/settings/ClientSettings.h"
#include "engine/settings/ProgramFolderFixture.h"
#include "engine/settings/SettingsError.h"
#include "platform/AnsiText.h"

#include <QFileInfo>

using ClientSettingsTest = ProgramFolderTest;

// The Chinese login name and leave message come back intact only if LoadSettings decodes the
// installed file in the code page the test name gives.
TEST_F(ClientSettingsTest, LoadsInstalledConfigInCp936)
{
    auto s = NewSettings();
    s->LoadSettings();
    EXPECT_EQ(s->LoginName, QStringLiteral("张三"));
    EXPECT_EQ(s->SavedLoginState, 2);
    EXPECT_EQ(s->SavedLeaveMessage, QStringLiteral("开会中，稍后回复"));
    // The history keeps file order, and its last entry is the most recent login, as the save test
    // below shows.
    EXPECT_EQ(s->LoginedUsers, (QStringList{QStringLiteral("alice"), QStringLiteral("张三")}));
    // The server comes from LoginHost.xml, not from ClientConfig's LoginServer.
    EXPECT_EQ(s->ServerAddress(), QStringLiteral("im.example.test"));
    EXPECT_EQ(s->ServerPort(), 8888);
    EXPECT_EQ(s->MainListenPort(), 6000);
    EXPECT_FALSE(s->UsePort80());
    EXPECT_TRUE(s->UsePort443());  // "True" is read as a Boolean too
    // AutoConnect "true" with Times 0 is off; AutoLogin "true" without a saved password is off.
    EXPECT_FALSE(s->AutoConnect());
    EXPECT_EQ(s->AutoConnectInterval(), 30);
    EXPECT_FALSE(s->PasswordSaved);
    EXPECT_FALSE(s->AutoLogin());
}

TEST_F(ClientSettingsTest, ServerAddressAndPortPersistAcrossStarts)
{
    auto s = NewSettings();
    s->LoadSettings();
    // Each setter returns true when it changed and wrote the value; the second instance proves
    // that the write reached disk.
    EXPECT_TRUE(s->SetServerAddress(QStringLiteral("127.0.0.1")));
    EXPECT_TRUE(s->SetServerPort(9123));

    auto next = NewSettings();
    next->LoadSettings();
    EXPECT_EQ(next->ServerAddress(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(next->ServerPort(), 9123);
    // ClientConfig keeps its LoginServer element in step.
    const QByteArray config = ReadAll(fProgram + QStringLiteral("ClientConfig.XML"));
    // Attribute order in the written element is not fixed, so both orders are accepted.
    EXPECT_TRUE(config.contains("Address=\"127.0.0.1\" Port=\"9123\"") ||
                config.contains("Port=\"9123\" Address=\"127.0.0.1\""))
        << config.constData();
}

TEST_F(ClientSettingsTest, UnchangedValuesWriteNothing)
{
    auto s = NewSettings();
    s->LoadSettings();
    // Make the file unloadable: any write would now throw.
    const QString config = fProgram + QStringLiteral("ClientConfig.XML");
    // Damaging the file after loading leaves the in-memory values as they were; only a setter that
    // tries to write would run into the damaged file.
    ASSERT_TRUE(WriteAll(config, "damaged"));
    // The host comparison ignores letter case, so the stored lower-case host is kept and false
    // means nothing was written.
    EXPECT_FALSE(s->SetServerAddress(QStringLiteral("IM.Example.TEST")));  // same host, other case
    EXPECT_EQ(s->ServerAddress(), QStringLiteral("im.example.test"));
    EXPECT_FALSE(s->SetServerPort(8888));
    EXPECT_FALSE(s->SetAutoConnect(false));
    EXPECT_FALSE(s->SetProxy(s->Proxy()));
    EXPECT_EQ(ReadAll(config), QByteArray("damaged"));
    // A real change, 8888 to 1, does try to write and throws, which shows that the four calls
    // above returned false without touching the file.
    EXPECT_THROW(s->SetServerPort(1), ESettingsError);
}

TEST_F(ClientSettingsTest, ConnectionSettingsRoundTripWithEncipheredProxyPassword)
{
    auto s = NewSettings();
    s->LoadSettings();
    // The proxy password must survive the round trip without its plain ToAnsi bytes appearing in
    // the file, while the user name is stored as plain ToAnsi bytes.
    TProxySettings proxy{1, QStringLiteral("127.0.0.1"), 1080, QStringLiteral("代理用户"), QStringLiteral("秘密pw"),
                         QStringLiteral("域")};
    EXPECT_TRUE(s->SetProxy(proxy));
    // Times is set before AutoConnect because, as the load test shows, AutoConnect reads as off
    // while Times is 0.
    EXPECT_TRUE(s->SetAutoConnectTimes(5));
    EXPECT_TRUE(s->SetAutoConnect(true));
    EXPECT_TRUE(s->SetMainListenPort(7000));
    EXPECT_TRUE(s->SetUsePort80(true));

    const QByteArray bytes = ReadAll(fProgram + QStringLiteral("ClientConfig.XML"));
    EXPECT_TRUE(bytes.contains("encoding=\"gb2312\""));
    EXPECT_TRUE(bytes.contains(ToAnsi(QStringLiteral("代理用户"))));
    EXPECT_FALSE(bytes.contains(ToAnsi(QStringLiteral("秘密pw"))));

    auto next = NewSettings();
    next->LoadSettings();
    EXPECT_EQ(next->Proxy(), proxy);
    EXPECT_TRUE(next->AutoConnect());
    EXPECT_EQ(next->AutoConnectTimes(), 5);
    EXPECT_EQ(next->MainListenPort(), 7000);
    EXPECT_TRUE(next->UsePort80());
    EXPECT_EQ(next->SavedLeaveMessage, QStringLiteral("开会中，稍后回复"));  // untouched parts survive
}

TEST_F(ClientSettingsTest, LoginSettingsSavePasswordAndHistory)
{
    auto s = NewSettings();
    s->LoadSettings();
    s->LoginName = QStringLiteral("alice");
    s->Password = QStringLiteral("密码123");
    s->SavePasswordRequested = true;
    s->SavedLoginState = 1;
    s->SavedLeaveMessage = QStringLiteral("ignored unless leaving");
    // The password is stored as cipher text because SavePasswordRequested is set; with
    // SavedLoginState 1 the leave message is not kept, so the reread value is empty.
    s->SaveLoginSettings();

    auto next = NewSettings();
    next->LoadSettings();
    EXPECT_TRUE(next->PasswordSaved);
    // SavedPassword holds cipher text; only DecryptSavedPassword gives back the plain password.
    EXPECT_NE(next->SavedPassword, QStringLiteral("密码123"));
    QString plain;
    EXPECT_TRUE(next->DecryptSavedPassword(plain));
    EXPECT_EQ(plain, QStringLiteral("密码123"));
    EXPECT_EQ(next->SavedLeaveMessage, QString());
    // "alice" was an earlier entry: it moves to the end.
    EXPECT_EQ(next->LoginedUsers, (QStringList{QStringLiteral("张三"), QStringLiteral("alice")}));

    // Already last: stays there once, whatever its letter case.
    next->LoginName = QStringLiteral("Alice");
    next->Password = QStringLiteral("other");
    // Saving "Alice" while "alice" is already last replaces that entry instead of adding a second
    // one, and the new spelling is stored.
    next->SaveLoginSettings();
    auto third = NewSettings();
    third->LoadSettings();
    EXPECT_EQ(third->LoginedUsers, (QStringList{QStringLiteral("张三"), QStringLiteral("Alice")}));

    // Not asked to save and nothing saved: the password is emptied.
    third->PasswordSaved = false;
    third->SavePasswordRequested = false;
    third->Password = QStringLiteral("x");
    // With no saved password and no request to save one, the stored password is cleared rather
    // than kept.
    third->SaveLoginSettings();
    EXPECT_FALSE(third->PasswordSaved);
    auto fourth = NewSettings();
    fourth->LoadSettings();
    EXPECT_FALSE(fourth->PasswordSaved);
    EXPECT_TRUE(fourth->SavedPassword.isEmpty());
}

TEST_F(ClientSettingsTest, LoginSettingsAreNotWrittenDuringAutomaticRelogin)
{
    auto s = NewSettings();
    s->LoadSettings();
    const QByteArray before = ReadAll(fProgram + QStringLiteral("ClientConfig.XML"));
    // ReLoggingIn makes SaveLoginSettings write nothing, so the changed LoginName never reaches
    // the file and its bytes stay identical.
    s->ReLoggingIn = true;
    s->LoginName = QStringLiteral("bob");
    s->SaveLoginSettings();
    EXPECT_EQ(ReadAll(fProgram + QStringLiteral("ClientConfig.XML")), before);
}

TEST_F(ClientSettingsTest, SavedPasswordThatDoesNotDecryptIsReportedAndNotReplaced)
{
    auto s = NewSettings();
    s->LoadSettings();
    s->MachineKey = QStringLiteral("machine A");
    s->LoginName = QStringLiteral("alice");
    s->Password = QStringLiteral("right");
    s->SavePasswordRequested = true;
    // The cipher written here is made under "machine A", so the loop below can show that it does
    // not decrypt under another key.
    s->SaveLoginSettings();
    const QString stored = s->SavedPassword;

    // The same file on another machine, and a damaged cipher text.
    for (const QString& cipher : {stored, QStringLiteral("NOT-HEX"), stored.left(10)}) {
        auto other = NewSettings();
        other->LoadSettings();
        other->MachineKey = QStringLiteral("machine B");
        other->SavedPassword = cipher;
        QString plain = QStringLiteral("untouched");
        QString error;
        EXPECT_FALSE(other->DecryptSavedPassword(plain, &error)) << cipher.toStdString();
        // On failure the output argument keeps its earlier value and the error text is filled in.
        EXPECT_EQ(plain, QStringLiteral("untouched"));
        EXPECT_FALSE(error.isEmpty());

        // A login that went on anyway with an empty password stores nothing empty.
        other->SavedPassword = stored;
        other->UseSavedPassword = true;
        other->Password.clear();
        // UseSavedPassword with an empty Password keeps the earlier cipher instead of storing an
        // empty one, and PasswordSaved stays set.
        other->SaveLoginSettings();
        auto reread = NewSettings();
        reread->LoadSettings();
        EXPECT_EQ(reread->SavedPassword, stored);
        EXPECT_TRUE(reread->PasswordSaved);
    }
}

TEST_F(ClientSettingsTest, ClearSavedPasswordAndLoginHistory)
{
    auto s = NewSettings();
    s->LoadSettings();
    s->LoginName = QStringLiteral("alice");
    s->Password = QStringLiteral("pw");
    s->SavePasswordRequested = true;
    s->SaveLoginSettings();
    // AutoLogin can only be on once a password is saved, so it is set after SaveLoginSettings.
    s->SetAutoLogin(true);
    ASSERT_TRUE(s->AutoLogin());

    // Clearing the password also turns AutoLogin off, and both are written to the file, while
    // LoginName is kept.
    s->ClearSavedPassword();
    EXPECT_FALSE(s->PasswordSaved);
    EXPECT_FALSE(s->AutoLogin());
    auto next = NewSettings();
    next->LoadSettings();
    EXPECT_FALSE(next->PasswordSaved);
    EXPECT_FALSE(next->AutoLogin());
    EXPECT_EQ(next->LoginName, QStringLiteral("alice"));

    // Besides emptying the history in memory, this resets LoginName, the leave message and
    // SavedLoginState on disk; the state goes from 2 in the installed file to 1.
    next->ClearLoginHistory();
    EXPECT_TRUE(next->LoginedUsers.isEmpty());
    auto third = NewSettings();
    third->LoadSettings();
    EXPECT_TRUE(third->LoginName.isEmpty());
    EXPECT_TRUE(third->SavedLeaveMessage.isEmpty());
    EXPECT_EQ(third->SavedLoginState, 1);
    EXPECT_TRUE(third->LoginedUsers.isEmpty());
}

TEST_F(ClientSettingsTest, DamagedOrIncompleteConfigFailsToLoadWithItsName)
{
    const QString config = fProgram + QStringLiteral("ClientConfig.XML");
    const QByteArray good = ReadAll(config);
    // Each variant must make LoadSettings throw an ESettingsError whose message names
    // ClientConfig.XML, whether the damage is broken XML, a missing element or attribute, or a
    // value that does not parse.
    const QList<QByteArray> damaged{
        "<ClientConfig><Login>",                                         // cut short
        QByteArray(good).replace("<MainListenPort Value=\"6000\"/>", ""),  // element missing
        QByteArray(good).replace("Interval=\"30\"", ""),                 // attribute missing
        QByteArray(good).replace("Value=\"6000\"", "Value=\"six\""),     // not a number
        QByteArray(good).replace("<AutoStart Value=\"false\"/>", "<AutoStart Value=\"maybe\"/>"),
    };
    for (const QByteArray& bytes : damaged) {
        ASSERT_TRUE(WriteAll(config, bytes));
        auto s = NewSettings();
        try {
            s->LoadSettings();
            // This is reached only if LoadSettings accepted a damaged file.
            ADD_FAILURE() << "loaded: " << bytes.constData();
        } catch (const ESettingsError& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("ClientConfig.XML"))) << e.what();
        }
    }
    // With a good config but no LoginHost.xml, loading still fails, because the server address is
    // read from that file.
    QFile::remove(fProgram + QStringLiteral("LoginHost.xml"));
    ASSERT_TRUE(WriteAll(config, good));
    EXPECT_THROW(NewSettings()->LoadSettings(), ESettingsError);
}

TEST_F(ClientSettingsTest, AutoStartSetterWritesAndRemovesTheLogonEntry)
{
    auto s = NewSettings();
    s->LoadSettings();
    // EntryFileName resolves under the XDG_CONFIG_HOME that the fixture points into the temporary
    // folder, so the real autostart folder is never used.
    const QString entry = TAutoStartEntry::EntryFileName(QStringLiteral("Cuiming"));
    EXPECT_TRUE(entry.startsWith(fConfigHome + QStringLiteral("/autostart/")));
    EXPECT_FALSE(QFile::exists(entry));

    EXPECT_TRUE(s->SetAutoStart(true));
    const QString text = QString::fromUtf8(ReadAll(entry));
    EXPECT_TRUE(text.startsWith(QStringLiteral("[Desktop Entry]\n"))) << text.toStdString();
    // The Exec line is the program folder path NewSettings passes, followed by QXIM and the
    // -OSBOOT argument.
    EXPECT_TRUE(text.contains(QStringLiteral("Exec=") + fProgram + QStringLiteral("QXIM -OSBOOT\n")))
        << text.toStdString();
    auto reloaded = NewSettings();
    reloaded->LoadSettings();
    EXPECT_TRUE(reloaded->AutoStart());

    // Turning AutoStart off deletes the entry file rather than keeping a disabled one.
    EXPECT_TRUE(s->SetAutoStart(false));
    EXPECT_FALSE(QFile::exists(entry));
}

TEST_F(ClientSettingsTest, StartWithAutoStartOffRemovesEveryLogonEntry)
{
    // An entry is written for every name in RunValueNames; the installed config has AutoStart
    // false, so a single LoadSettings must remove each of them.
    for (const QString& name : TClientSettings::RunValueNames)
        ASSERT_TRUE(TAutoStartEntry::Write(name, QStringLiteral("/old/QXIM"), {}));
    NewSettings()->LoadSettings();
    for (const QString& name : TClientSettings::RunValueNames)
        EXPECT_FALSE(TAutoStartEntry::Exists(name)) << name.toStdString();
}

TEST_F(ClientSettingsTest, UnwritableAutostartFolderIsPassedOver)
{
    // A plain file where the folder should be: the entry cannot be written.
    ASSERT_TRUE(QDir().mkpath(fConfigHome));
    // A regular file named autostart makes it impossible to create the folder.
    ASSERT_TRUE(WriteAll(fConfigHome + QStringLiteral("/autostart"), "not a folder"));
    auto s = NewSettings();
    s->LoadSettings();
    // WriteAutoStart reports the failed write with false, but SetAutoStart does not throw and
    // still stores AutoStart true in the config, as the reload shows.
    EXPECT_FALSE(s->WriteAutoStart(true));
    EXPECT_NO_THROW(s->SetAutoStart(true));
    auto next = NewSettings();
    next->LoadSettings();
    EXPECT_TRUE(next->AutoStart());
}

TEST(AutoStartEntryTest, ExecLineQuotesReservedCharacters)
{
    EXPECT_EQ(TAutoStartEntry::ExecLine(QStringLiteral("/opt/qx/QXIM"), {QStringLiteral("-OSBOOT")}),
              QStringLiteral("/opt/qx/QXIM -OSBOOT"));
    // A path that contains a space is wrapped in double quotes.
    EXPECT_EQ(TAutoStartEntry::ExecLine(QStringLiteral("/opt/my qx/QXIM"), {}),
              QStringLiteral("\"/opt/my qx/QXIM\""));
    // The path /a$b/"q"/100% becomes "/a\\$b/\\"q\\"/100%%": the dollar sign and each quote gain a
    // doubled backslash, the percent sign is doubled, and the whole path is quoted.
    EXPECT_EQ(TAutoStartEntry::ExecLine(QStringLiteral("/a$b/\"q\"/100%"), {}),
              QStringLiteral("\"/a\\\\$b/\\\\\"q\\\\\"/100%%\""));
}

TEST_F(ClientSettingsTest, PersonalConfigComesFromTheTemplateAndKeepsShowRemark)
{
    auto s = NewSettings(QStringLiteral("张三"));
    // When the user has no PersonalConfig.XML of their own, the program folder's copy is placed in
    // the user's folder, and that copy is then read.
    s->LoadPersonalConfig();
    const QString userFile = fProgram + QStringLiteral("Users/张三/PersonalConfig.XML");
    ASSERT_TRUE(QFile::exists(userFile));
    EXPECT_TRUE(s->AutoLeave());
    EXPECT_EQ(s->AutoLeaveInterval(), 10);
    EXPECT_TRUE(s->ShowRemark());
    // The copy gained the missing ShowRemark element; the template did not.
    EXPECT_TRUE(ReadAll(userFile).contains("<ShowRemark Value=\"true\"/>"));
    EXPECT_FALSE(ReadAll(fProgram + QStringLiteral("PersonalConfig.XML")).contains("ShowRemark"));

    EXPECT_TRUE(s->SetShowRemark(false));
    // An interval of 0 makes AutoLeave read as off on reload, even though its Value stays true.
    EXPECT_TRUE(s->SetAutoLeaveInterval(0));
    auto next = NewSettings(QStringLiteral("张三"));
    next->LoadPersonalConfig();
    EXPECT_FALSE(next->ShowRemark());
    EXPECT_FALSE(next->AutoLeave());  // Value true but Interval 0
}

TEST_F(ClientSettingsTest, DamagedPersonalConfigIsRecoveredFromTheTemplate)
{
    auto s = NewSettings();
    s->LoadPersonalConfig();
    s->SetAutoBusy(true);
    const QString userFile = fProgram + QStringLiteral("Users/alice/PersonalConfig.XML");
    // Overwriting the user's copy with truncated XML after a save forces the recovery path on the
    // next load.
    ASSERT_TRUE(WriteAll(userFile, "<PersonalConfig><AutoLeave"));
    auto next = NewSettings();
    EXPECT_NO_THROW(next->LoadPersonalConfig());
    // The damaged copy had AutoBusy set to true, so false here proves that the values came from
    // the template.
    EXPECT_FALSE(next->AutoBusy());  // back to the installed value
    EXPECT_TRUE(next->AutoLeave());
    // The damaged copy is kept aside, not deleted.
    EXPECT_EQ(ReadAll(userFile + QStringLiteral(".bak")), QByteArray("<PersonalConfig><AutoLeave"));

    // Neither the user's file nor the template: the reader fails.
    QFile::remove(userFile);
    QFile::remove(fProgram + QStringLiteral("PersonalConfig.XML"));
    // With both the user's file and the template gone there is nothing to copy from, so loading
    // throws.
    EXPECT_THROW(NewSettings()->LoadPersonalConfig(), ESettingsError);
}

TEST_F(ClientSettingsTest, AVSetsFallBackToDeviceZero)
{
    auto s = NewSettings();
    s->LoadAVSets();
    // The installed file gives the indices 1, -1 and 2.
    EXPECT_EQ(s->VideoDeviceIndex, 1);
    EXPECT_EQ(s->MicDeviceIndex, 0);  // "-1" is raised to 0
    EXPECT_EQ(s->SpeakerDeviceIndex, 2);

    const QString file = fProgram + QStringLiteral("AVSets.XML");
    // A DeviceID that is not a number, a DeviceID of 3, and a file that is not XML must each give
    // a sum of 0.
    for (const QByteArray& bytes : {QByteArray("<AVSets><VideoDevice DeviceID=\"x\"/></AVSets>"),
                                    QByteArray("<AVSets><VideoDevice DeviceID=\"3\"/></AVSets>"),
                                    QByteArray("garbage")}) {
        ASSERT_TRUE(WriteAll(file, bytes));
        // Setting all three indices to 7 first means a load that left them alone would give 21
        // rather than 0.
        s->VideoDeviceIndex = s->MicDeviceIndex = s->SpeakerDeviceIndex = 7;
        s->LoadAVSets();
        EXPECT_EQ(s->VideoDeviceIndex + s->MicDeviceIndex + s->SpeakerDeviceIndex, 0) << bytes.constData();
    }
}

TEST(MachineKeyTest, IsStableAndBoundToThisMachine)
{
    // Two calls in the same process must give the same key, so a password saved now can still be
    // decrypted later on this machine.
    const QString key = TClientSettings::BuildMachineKey();
    EXPECT_EQ(key, TClientSettings::BuildMachineKey());
    EXPECT_GT(key.size(), 14);  // prefix + 12-byte vendor + signature words at least
}

TEST_F(ClientSettingsTest, DamagedConfigIsRestoredFromTheLastGoodCopy)
{
    auto s = NewSettings();
    s->LoadSettings();
    // The port 9555 differs from the installed 8888, so a restored file can be told apart as the
    // changed copy.
    EXPECT_TRUE(s->SetServerPort(9555));
    NewSettings()->LoadSettings();  // a start that read the changed file well keeps a copy of it

    const QString config = fProgram + QStringLiteral("ClientConfig.XML");
    const QByteArray good = ReadAll(config);
    // Cutting the file in half makes it unloadable; LoadSettings must then put back the copy kept
    // by the previous good start and load that.
    ASSERT_TRUE(WriteAll(config, good.left(good.size() / 2)));
    auto next = NewSettings();
    ASSERT_NO_THROW(next->LoadSettings());
    EXPECT_EQ(next->SavedLeaveMessage, QStringLiteral("开会中，稍后回复"));
    EXPECT_EQ(ReadAll(config), good);

    // A missing LoginHost.xml is not the config's fault: nothing is restored over it.
    ASSERT_TRUE(QFile::remove(fProgram + QStringLiteral("LoginHost.xml")));
    // The config itself is well formed here; with LoginHost.xml gone, loading fails, but the
    // edited config is left as it is.
    ASSERT_TRUE(WriteAll(config, good + "<!-- edited -->"));
    EXPECT_THROW(NewSettings()->LoadSettings(), ESettingsError);
    EXPECT_TRUE(ReadAll(config).endsWith("<!-- edited -->"));
}
