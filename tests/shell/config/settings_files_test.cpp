// The main window's settings files through their readers and writers.
#include "ConfigFixture.h"

#include "platform/AnsiText.h"
#include "platform/XmlFile.h"
#include "shell/config/DefaultConfig.h"
#include "suite/config/FacesConfig.h"
#include "suite/config/GroupConfig.h"
#include "suite/config/HintAndSoundConfig.h"
#include "suite/config/ReceiveFileConfig.h"
#include "suite/config/SafeConfig.h"
#include "suite/config/StyleConfig.h"
#include "suite/config/UserConfigRetry.h"

#include <functional>

using SettingsFilesTest = ConfigFolderTest;

// Each of the four user-file classes goes through a load, a change, a save and a load by a fresh
// instance. Chinese texts are used so the on-disk encoding is tested along with the values.
TEST_F(SettingsFilesTest, UserFilesRoundTripThroughTheirWritersWithChineseTexts)
{
    TStyleConfig style(fFolders);
    style.LoadStyleConfig(false);  // first read copies the template
    // The copy has to exist before any save below, because SaveHotKeyConfig writes nothing when
    // there is no user file (see WritersRecreateADeletedUserFileAndHotKeysNeedAFile).
    ASSERT_TRUE(QFile::exists(User(TStyleConfig::FileName)));
    // The template's hot key is checked before anything changes, so the later check of
    // ViewMsgHotKey shows the saved value and not the starting one.
    EXPECT_EQ(style.ViewMsgHotKey, 0xC000 | 'Z');
    style.SkinName = QStringLiteral("蓝色经典");
    style.UIMainColor = 0x123456;
    style.ShowTree = false;
    style.LVStyle = 3;
    style.LVCaptionStyle = 2;
    style.ShowStrangers = false;
    style.CtrlEnterSendMessage = true;
    // The two writers cover different fields: SaveStyleConfig writes the look and SaveHotKeyConfig
    // writes the hot keys and ShowShareComment. The reload below shows that the second write keeps
    // what the first one wrote.
    style.SaveStyleConfig();
    style.ViewMsgHotKey = 0x4000 | 0x70;  // Ctrl+F1
    style.ShowShareComment = false;
    style.SaveHotKeyConfig();
    // The raw file bytes are searched for the ToAnsi form of the skin name, so the test checks the
    // encoding the writer uses and not only that the reader can undo it.
    EXPECT_TRUE(ReadAll(User(TStyleConfig::FileName)).contains(ToAnsi(QStringLiteral("蓝色经典"))));

    // A second instance over the same folders has nothing in memory, so every value checked below
    // comes from the file.
    TStyleConfig again(fFolders);
    again.LoadStyleConfig(false);
    EXPECT_EQ(again.SkinName, QStringLiteral("蓝色经典"));
    EXPECT_EQ(again.UIMainColor, 0x123456);
    EXPECT_FALSE(again.ShowTree);
    EXPECT_EQ(again.LVStyle, 3);
    EXPECT_EQ(again.LVCaptionStyle, 2);
    EXPECT_FALSE(again.ShowStrangers);
    // ShowBlacklists was never set, so it shows that an untouched setting keeps the template's
    // value through both writes.
    EXPECT_TRUE(again.ShowBlacklists);
    EXPECT_TRUE(again.CtrlEnterSendMessage);
    // 0x4000 | 0x70 is 0x4070, the Ctrl+F1 set before SaveHotKeyConfig.
    EXPECT_EQ(again.ViewMsgHotKey, 0x4070);
    // ScreenHotKey was never changed, so the hot-key writer must have written back the value it
    // loaded.
    EXPECT_EQ(again.ScreenHotKey, 0xC000 | 'A');
    EXPECT_FALSE(again.ShowShareComment);
    // The default colour stays the template's.
    EXPECT_EQ(again.DefaultUIMainColor(), 12480050);

    // The safe settings are loaded before they change, so the writer starts from the file's
    // values. AutoSaveMessage is left alone and is expected to survive the save.
    TSafeConfig safe(fFolders);
    safe.LoadSafeConfig();
    safe.RecvFileSafeLevel = 2;
    safe.AllowURL = false;
    safe.SaveSafeConfig();
    TSafeConfig safeAgain(fFolders);
    safeAgain.LoadSafeConfig();
    EXPECT_EQ(safeAgain.RecvFileSafeLevel, 2);
    EXPECT_FALSE(safeAgain.AllowURL);
    EXPECT_TRUE(safeAgain.AutoSaveMessage);

    // A receive folder that does not exist is replaced on load (see
    // ReceiveFoldersAreSettledBelowTheUserFolder), so this Chinese-named folder is created first
    // for its value to come back unchanged.
    const QString received = fFolders.UserFolder + QStringLiteral("收到的/");
    ASSERT_TRUE(QDir().mkpath(received));
    TReceiveFileConfig recv(fFolders);
    recv.LoadReceiveFileConfig();
    recv.RecvFileDir = received;
    recv.MaxSize = 750;
    recv.DeleteDays = 7;
    recv.ScanVirus = true;
    recv.ScanVirusProgram = QStringLiteral("/opt/杀毒/scan");
    recv.BigFileSize = 64;
    recv.SaveReceiveFileConfig();
    TReceiveFileConfig recvAgain(fFolders);
    recvAgain.LoadReceiveFileConfig();
    EXPECT_EQ(recvAgain.RecvFileDir, received);
    EXPECT_EQ(recvAgain.MaxSize, 750);
    EXPECT_EQ(recvAgain.DeleteDays, 7);
    EXPECT_TRUE(recvAgain.ScanVirus);
    EXPECT_EQ(recvAgain.ScanVirusProgram, QStringLiteral("/opt/杀毒/scan"));
    EXPECT_EQ(recvAgain.BigFileSize, 64);

    THintAndSoundConfig hints(fFolders);
    hints.LoadHintAndSoundConfig();
    // Loading turns the template's sound path into a full path under the program folder, here
    // ProgramFolder + "Sound/Message.wav".
    EXPECT_EQ(hints.GetMessageSoundFile, fFolders.ProgramFolder + QStringLiteral("Sound/Message.wav"));
    hints.ShowHintOnOffline = true;
    hints.OfflineSoundFile = QStringLiteral("/home/我/下线.wav");
    hints.SaveHintAndSoundConfig();
    THintAndSoundConfig hintsAgain(fFolders);
    hintsAgain.LoadHintAndSoundConfig();
    EXPECT_TRUE(hintsAgain.ShowHintOnOffline);
    EXPECT_EQ(hintsAgain.OfflineSoundFile, QStringLiteral("/home/我/下线.wav"));
    // A completed path is saved in its completed form.
    EXPECT_TRUE(ReadAll(User(THintAndSoundConfig::FileName)).contains(ToAnsi(fFolders.ProgramFolder)));
}

// The two writers handle a missing user file differently: the hot-key writer does nothing, while
// the safe writer copies the template first and then writes.
TEST_F(SettingsFilesTest, WritersRecreateADeletedUserFileAndHotKeysNeedAFile)
{
    TStyleConfig style(fFolders);
    style.ViewMsgHotKey = 0x4041;
    style.SaveHotKeyConfig();  // no user file yet: nothing happens
    EXPECT_FALSE(QFile::exists(User(TStyleConfig::FileName)));

    TSafeConfig safe(fFolders);
    safe.RecvFileSafeLevel = 0;
    safe.SaveSafeConfig();  // the template is copied, then written
    // Reading back 0 shows the template copy did not overwrite the value set before the save.
    TSafeConfig read(fFolders);
    read.LoadSafeConfig();
    EXPECT_EQ(read.RecvFileSafeLevel, 0);
}

// The template's bytes are copied with ShowTree removed and LVStyle set to 0. Loading must supply
// the element again and correct the view style.
TEST_F(SettingsFilesTest, StyleFollowsEnterpriseModeAndGainsAMissingShowTree)
{
    const QString file = User(TStyleConfig::FileName);
    QByteArray bytes = ReadAll(Program(TStyleConfig::FileName));
    // Both replacements need the template to hold exactly these texts. If it is formatted
    // differently, nothing is replaced and the checks below fail.
    bytes.replace("<ShowTree Value=\"true\"/>", "");
    bytes.replace("<LVStyle Value=\"1\"/>", "<LVStyle Value=\"0\"/>");
    ASSERT_TRUE(WriteAll(file, bytes));

    TStyleConfig style(fFolders);
    style.LoadStyleConfig(false);
    EXPECT_TRUE(style.ShowTree);  // supplied as "true"
    EXPECT_EQ(style.LVStyle, 2);  // the tree takes small pictures
    // The supplied ShowTree is written back into the user file, not only kept in memory.
    EXPECT_TRUE(ReadAll(file).contains("<ShowTree Value=\"true\"/>"));

    TStyleConfig enterprise(fFolders);
    // Enterprise mode overrides the file: the tree, strangers and blacklist are off and teams are
    // on. LVStyle comes out as 2 in this mode too.
    enterprise.LoadStyleConfig(true);
    EXPECT_FALSE(enterprise.ShowTree);
    EXPECT_FALSE(enterprise.ShowStrangers);
    EXPECT_FALSE(enterprise.ShowBlacklists);
    EXPECT_TRUE(enterprise.ShowTeams);
    EXPECT_EQ(enterprise.LVStyle, 2);
}

TEST_F(SettingsFilesTest, GroupConfigListsOnlyFriendsAndTheOwnLoginOnlyInEnterpriseMode)
{
    TGroupConfig groups(fFolders);
    const QList<TCustomGroup> list{{QStringLiteral("同学"), {QStringLiteral("10002"), QStringLiteral("99999")}},
                                   {QStringLiteral("同事"), {QStringLiteral("10001"), QStringLiteral("10003")}}};
    const auto isFriend = [](const QString& login) { return login != QLatin1String("99999"); };
    // isFriend rejects 99999. With enterprise false the own login 10001 is also left out, so each
    // group keeps one member.
    groups.SaveGroupConfig(list, isFriend, QStringLiteral("10001"), false);
    QDomDocument doc;
    ASSERT_TRUE(LoadXmlFile(User(TGroupConfig::FileName), doc));
    // Groups are written in list order, and each group's Position attribute holds its index: 0,
    // then 1.
    QDomElement g = doc.documentElement().firstChildElement(QStringLiteral("Groups")).firstChildElement();
    EXPECT_EQ(g.attribute(QStringLiteral("Name")), QStringLiteral("同学"));
    EXPECT_EQ(g.attribute(QStringLiteral("Position")), QStringLiteral("0"));
    EXPECT_EQ(g.childNodes().count(), 1);  // 99999 is no friend
    g = g.nextSiblingElement();
    EXPECT_EQ(g.attribute(QStringLiteral("Position")), QStringLiteral("1"));
    ASSERT_EQ(g.childNodes().count(), 1);  // the own login left out
    EXPECT_EQ(g.firstChildElement().text(), QStringLiteral("10003"));

    // With enterprise true the own login is kept, so 同事 holds both 10001 and 10003.
    groups.SaveGroupConfig(list, isFriend, QStringLiteral("10001"), true);
    groups.ShowGroup = true;
    // SaveShowGroup writes only the ShowGroup element. The reload below finds both it and the
    // groups saved just before.
    groups.SaveShowGroup();
    ASSERT_TRUE(LoadXmlFile(User(TGroupConfig::FileName), doc));
    g = doc.documentElement().firstChildElement(QStringLiteral("Groups")).firstChildElement().nextSiblingElement();
    EXPECT_EQ(g.childNodes().count(), 2);
    EXPECT_EQ(doc.documentElement().firstChildElement(QStringLiteral("ShowGroup")).attribute(QStringLiteral("Value")),
              QStringLiteral("true"));
}

TEST_F(SettingsFilesTest, GroupConfigIsRewrittenOnlyWhenItsGroupsChange)
{
    TGroupConfig groups(fFolders);
    QList<TCustomGroup> list{{QStringLiteral("同学"), {QStringLiteral("10002")}}};
    const auto isFriend = [](const QString& login) { return login != QLatin1String("99999"); };
    groups.SaveGroupConfig(list, isFriend, QStringLiteral("10001"), false);
    // A marker put into the file shows whether a save wrote it again.
    const QByteArray marker = "<GroupConfig><Groups/><Marker/></GroupConfig>";
    // The marker replaces the file with content no writer produces, so any rewrite would show.
    ASSERT_TRUE(qxtest::WriteFileBytes(User(TGroupConfig::FileName), marker));
    list[0].Members << QStringLiteral("99999");  // no friend: the file would hold the same
    // The filtered groups equal the last saved ones, so nothing is written even though the file
    // now differs. The comparison is with what was last saved, not with the file.
    groups.SaveGroupConfig(list, isFriend, QStringLiteral("10001"), false);
    EXPECT_EQ(qxtest::ReadFileBytes(User(TGroupConfig::FileName)), marker);

    list[0].Members << QStringLiteral("10003");
    // A real friend changes the filtered groups, so the file is rewritten and the marker is gone.
    groups.SaveGroupConfig(list, isFriend, QStringLiteral("10001"), false);
    EXPECT_TRUE(ReadAll(User(TGroupConfig::FileName)).contains("10003"));
    // A file removed behind its back is written again.
    ASSERT_TRUE(QFile::remove(User(TGroupConfig::FileName)));
    // The groups are unchanged since the last save, but the file is missing, so it is written
    // anyway.
    groups.SaveGroupConfig(list, isFriend, QStringLiteral("10001"), false);
    EXPECT_TRUE(ReadAll(User(TGroupConfig::FileName)).contains("10003"));
}

TEST_F(SettingsFilesTest, GroupConfigSurvivesAFullDiskAndADamagedOneIsSetAside)
{
    TGroupConfig groups(fFolders);
    const auto isFriend = [](const QString&) { return true; };
    const QString file = User(TGroupConfig::FileName);
    QList<TCustomGroup> list{{QStringLiteral("同学"), {QStringLiteral("10002")}}};
    groups.SaveGroupConfig(list, isFriend, QStringLiteral("10001"), false);
    const QByteArray good = ReadAll(file);
    ASSERT_TRUE(good.contains("10002"));

    list[0].Members << QStringLiteral("10003");
    {
        // For the lifetime of this object the disk counts as full, and the save must raise
        // ESettingsError.
        qxtest::TFullDisk full(0);
        EXPECT_THROW(groups.SaveGroupConfig(list, isFriend, QStringLiteral("10001"), false), ESettingsError);
    }
    EXPECT_EQ(ReadAll(file), good);  // whole, never emptied

    // The first half of the good file is a truncated, damaged file. The next save must not raise
    // on it.
    ASSERT_TRUE(WriteAll(file, good.left(good.size() / 2)));
    list[0].Members << QStringLiteral("10004");
    // The groups changed, so a write happens. The damaged file is moved aside instead of causing
    // an error.
    EXPECT_NO_THROW(groups.SaveGroupConfig(list, isFriend, QStringLiteral("10001"), false));
    // The set-aside copy keeps the damaged bytes exactly as they were.
    EXPECT_EQ(ReadAll(file + QStringLiteral(".bak")), good.left(good.size() / 2));
    EXPECT_TRUE(ReadAll(file).contains("10004"));
}

// A friend list's save is taken at once and written later; no way out of the
// session loses it, and a direct save in between wins.
TEST_F(SettingsFilesTest, APendingGroupConfigIsWrittenOnFlushOrAtTheEnd)
{
    const auto isFriend = [](const QString&) { return true; };
    const QString file = User(TGroupConfig::FileName);
    QList<TCustomGroup> list{{QStringLiteral("同学"), {QStringLiteral("10002")}}};
    {
        TGroupConfig groups(fFolders);
        // SaveGroupConfigLater returns true when the groups differ from the last saved ones. It
        // takes its copy now but writes nothing yet, as the next check shows.
        ASSERT_TRUE(groups.SaveGroupConfigLater(list, isFriend, QStringLiteral("10001"), false));
        list[0].Members << QStringLiteral("10003");  // the caller's list changes later: the taken one is written
        EXPECT_FALSE(ReadAll(file).contains("10002"));
        // FlushPending writes the copy taken earlier, so 10002 is in the file and the later 10003
        // is not.
        groups.FlushPending();
        EXPECT_TRUE(ReadAll(file).contains("10002"));
        EXPECT_FALSE(ReadAll(file).contains("10003"));
        // The same groups again: nothing pending.
        list[0].Members.removeLast();
        // With 10003 removed again, the list equals what was just written, so nothing is queued
        // and false comes back.
        EXPECT_FALSE(groups.SaveGroupConfigLater(list, isFriend, QStringLiteral("10001"), false));

        list[0].Members << QStringLiteral("10004");
        ASSERT_TRUE(groups.SaveGroupConfigLater(list, isFriend, QStringLiteral("10001"), false));
        list[0].Members << QStringLiteral("10005");
        groups.SaveGroupConfig(list, isFriend, QStringLiteral("10001"), false);  // supersedes
        // A direct save drops the pending one instead of writing it later over the newer content.
        EXPECT_FALSE(groups.HasPending());
        EXPECT_TRUE(ReadAll(file).contains("10005"));

        list[0].Members << QStringLiteral("10006");
        // This save is left pending on purpose. The scope ends right after, and the check below
        // shows destruction writes it.
        ASSERT_TRUE(groups.SaveGroupConfigLater(list, isFriend, QStringLiteral("10001"), false));
    }
    EXPECT_TRUE(ReadAll(file).contains("10006"));  // written as the settings went away
}

// One required element or attribute dropped at a time from a user file: its
// reader raises, the login's retry rebuilds only that file from the template
// and keeps the damaged one aside.
TEST_F(SettingsFilesTest, ADroppedElementOrAttributeRebuildsOnlyThatUserFile)
{
    // Each entry pairs a user file with the call that reads it. optional lists root-level elements
    // that the reader does not require, and the loop skips them.
    struct Reader {
        QString file;
        std::function<void()> load;
        QStringList optional;  // elements a reader does without
    };
    TStyleConfig style(fFolders);
    TSafeConfig safe(fFolders);
    TReceiveFileConfig recv(fFolders);
    THintAndSoundConfig hints(fFolders);
    TFacesConfig faces(fFolders);
    const QList<Reader> readers{
        {TStyleConfig::FileName, [&] { style.LoadStyleConfig(false); }, {"SkinName", "ShowTree"}},
        {TSafeConfig::FileName, [&] { safe.LoadSafeConfig(); }, {}},
        {TReceiveFileConfig::FileName, [&] { recv.LoadReceiveFileConfig(); }, {}},
        {THintAndSoundConfig::FileName, [&] { hints.LoadHintAndSoundConfig(); }, {}},
        {TFacesConfig::FileName, [&] { faces.LoadFacesConfig(); }, {"Font"}},
    };
    for (const Reader& r : readers)
        r.load();  // every user file made from its template
    // The files from the first load are kept as the expected result of every rebuild.
    QMap<QString, QByteArray> made;
    for (const Reader& r : readers)
        made[r.file] = ReadAll(User(r.file));

    int cases = 0;
    for (const Reader& r : readers) {
        QDomDocument doc;
        ASSERT_TRUE(LoadXmlBytes(made[r.file], doc));
        // Only direct children of the root are damaged; deeper elements are left alone.
        for (QDomElement e = doc.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            if (r.optional.contains(e.tagName()))
                continue;
            QStringList drops{QString()};  // the whole element, then each attribute
            const QDomNamedNodeMap attrs = e.attributes();
            for (int i = 0; i < attrs.count(); ++i)
                drops << attrs.item(i).nodeName();
            // The first pass drops the whole element and each later pass drops one attribute.
            // Every pass starts from a fresh clone of the good document, so exactly one thing is
            // missing at a time.
            for (const QString& attr : drops) {
                SCOPED_TRACE(qPrintable(r.file + u'/' + e.tagName() + u'@' + attr));
                QDomDocument damaged = doc.cloneNode(true).toDocument();
                // The first element with this tag is found by name, so if a tag appeared twice
                // only the first copy would be damaged.
                QDomElement target = damaged.documentElement().firstChildElement(e.tagName());
                if (attr.isEmpty())
                    damaged.documentElement().removeChild(target);
                else
                    target.removeAttribute(attr);
                const QByteArray damagedBytes = SaveXmlBytes(damaged);
                ASSERT_TRUE(WriteAll(User(r.file), damagedBytes));
                // The plain reader raises on the damaged file.
                EXPECT_THROW(r.load(), ESettingsError);
                // LoadUserConfig handles that error: it rebuilds the file from the template and
                // reads again, so it does not raise.
                EXPECT_NO_THROW(LoadUserConfig(User(r.file), r.load));
                // The rebuilt file matches the template copy from the first load byte for byte.
                EXPECT_EQ(ReadAll(User(r.file)), made[r.file]);
                EXPECT_EQ(ReadAll(User(r.file) + QStringLiteral(".bak")), damagedBytes);
                // A set-aside copy is never overwritten: the next case's copy would be ".bak2".
                QFile::remove(User(r.file) + QStringLiteral(".bak"));
                // Only the damaged file is rebuilt; every other user file must still hold what the
                // first load made.
                for (const Reader& other : readers) {
                    if (other.file != r.file) {
                        EXPECT_EQ(ReadAll(User(other.file)), made[other.file]) << qPrintable(other.file);
                    }
                }
                ++cases;
            }
        }
    }
    // This guards against the loops running too few cases, for instance if the templates or the
    // readers list lose elements.
    EXPECT_GT(cases, 40);
}

TEST_F(SettingsFilesTest, AValueInTheWrongFormRaisesAndAWriterMissingAnElementSavesNothing)
{
    TSafeConfig safe(fFolders);
    safe.LoadSafeConfig();
    QByteArray bytes = ReadAll(User(TSafeConfig::FileName));
    ASSERT_TRUE(WriteAll(User(TSafeConfig::FileName),
                         QByteArray(bytes).replace("<AllowURL Value=\"true\"/>", "<AllowURL Value=\"yes\"/>")));
    EXPECT_THROW(safe.LoadSafeConfig(), ESettingsError);
    ASSERT_TRUE(WriteAll(User(TSafeConfig::FileName),
                         QByteArray(bytes).replace("<AllowURL Value=\"true\"/>", "<AllowURL Value=\"0\"/>")));
    safe.LoadSafeConfig();  // a number is a Boolean too
    EXPECT_FALSE(safe.AllowURL);

    // When the element the writer needs is missing, the writer raises instead of adding it. The
    // check after it shows the file is left byte for byte as it was.
    const QByteArray withoutElement = QByteArray(bytes).replace("<AutoSaveMessage Value=\"true\"/>", "");
    ASSERT_TRUE(WriteAll(User(TSafeConfig::FileName), withoutElement));
    safe.RecvFileSafeLevel = 0;
    EXPECT_THROW(safe.SaveSafeConfig(), ESettingsError);
    EXPECT_EQ(ReadAll(User(TSafeConfig::FileName)), withoutElement);
}

TEST_F(SettingsFilesTest, ReceiveFoldersAreSettledBelowTheUserFolder)
{
    TReceiveFileConfig recv(fFolders);
    recv.LoadReceiveFileConfig();  // the template names no folders
    // The empty template value is replaced by a folder under the user folder, and that folder is
    // created.
    EXPECT_EQ(recv.RecvFileDir, fFolders.UserFolder + QStringLiteral("我接收到的文件/"));
    EXPECT_TRUE(QFileInfo(recv.RecvFileDir).isDir());
    EXPECT_EQ(recv.CacheDir, fFolders.UserFolder + QStringLiteral("CacheFiles/"));
    EXPECT_TRUE(QFileInfo(recv.CacheDir).isDir());
    // Held in memory only.
    EXPECT_TRUE(ReadAll(User(TReceiveFileConfig::FileName)).contains("<RecvFileDir Value=\"\"/>"));

    // No cache in use and a missing cache folder: nothing made, the value kept.
    ASSERT_TRUE(QDir(recv.CacheDir).removeRecursively());
    recv.UseCacheDir = false;
    recv.CacheDir = QStringLiteral("/nonexistent/cache/");
    recv.RecvFileDir = QStringLiteral("/nonexistent/recv/");
    // With UseCacheDir false, the missing cache folder is neither created nor replaced. The
    // missing receive folder is handled differently on the next load.
    recv.SaveReceiveFileConfig();
    TReceiveFileConfig again(fFolders);
    again.LoadReceiveFileConfig();
    EXPECT_EQ(again.CacheDir, QStringLiteral("/nonexistent/cache/"));
    EXPECT_FALSE(QFileInfo(fFolders.UserFolder + QStringLiteral("CacheFiles")).exists());
    // The saved /nonexistent/recv/ does not survive the load; the default folder under the user
    // folder takes its place.
    EXPECT_EQ(again.RecvFileDir, fFolders.UserFolder + QStringLiteral("我接收到的文件/"));
}

TEST(SafeLevel, RefusesFilesByLevel)
{
    // Each case gives a safe level, a file name, whether the file is a picture, and whether
    // RefusesFile must refuse it.
    struct Case {
        int level;
        const char* name;
        bool picture;
        bool refused;
    } cases[] = {
        {0, "a.txt", false, true},  {0, "a.gif", true, false},   {1, "setup.exe", false, true},
        {1, "SETUP.Com", false, true}, {1, "setup.exe.txt", false, false}, {1, "x.bat", false, false},
        {2, "setup.exe", false, false}, {255, "a.COM", false, false},
    };
    // Following the table: level 0 refuses everything except a picture. Level 1 refuses .exe and
    // .com in any case but lets setup.exe.txt and x.bat through. Levels 2 and 255 refuse nothing.
    for (const Case& c : cases)
        EXPECT_EQ(TSafeConfig::RefusesFile(std::uint8_t(c.level), QString::fromLatin1(c.name), c.picture), c.refused)
            << c.level << ' ' << c.name;
}

TEST_F(SettingsFilesTest, SoundPathsAreCompletedAndFoundWithoutRegardToCase)
{
    const QString prog = fFolders.ProgramFolder;
    // A relative path, with either separator and in any case, is put after the program folder as
    // written, backslashes included.
    EXPECT_EQ(THintAndSoundConfig::CompleteSoundPath(prog, QStringLiteral("sound\\msg.wav")),
              prog + QStringLiteral("sound\\msg.wav"));
    EXPECT_EQ(THintAndSoundConfig::CompleteSoundPath(prog, QStringLiteral("SOUND/msg.wav")),
              prog + QStringLiteral("SOUND/msg.wav"));
    // A drive-letter path and an absolute Unix path come back unchanged.
    EXPECT_EQ(THintAndSoundConfig::CompleteSoundPath(prog, QStringLiteral("C:\\Sound\\msg.wav")),
              QStringLiteral("C:\\Sound\\msg.wav"));
    EXPECT_EQ(THintAndSoundConfig::CompleteSoundPath(prog, QStringLiteral("/usr/share/Sound.wav")),
              QStringLiteral("/usr/share/Sound.wav"));

    ASSERT_TRUE(QDir().mkpath(prog + QStringLiteral("Sound")));
    // The content only needs to exist; nothing here reads it as sound.
    ASSERT_TRUE(WriteAll(prog + QStringLiteral("Sound/Message.wav"), "RIFF"));
    // The lookup ignores case in the folder and file names and accepts backslashes. It returns the
    // spelling actually on disk.
    EXPECT_EQ(THintAndSoundConfig::FindSoundFile(prog + QStringLiteral("sound\\MESSAGE.WAV")),
              prog + QStringLiteral("Sound/Message.wav"));
    // A file that does not exist gives an empty string.
    EXPECT_TRUE(THintAndSoundConfig::FindSoundFile(prog + QStringLiteral("Sound\\none.wav")).isEmpty());
}
