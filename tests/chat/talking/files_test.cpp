// Files between two chat windows: a drop on A's display, the user's clicks in
// B's page, the receive rules, the end states and hostile input.
#include "FilesFixture.h"

#include "chat/talking/TalkingFiles.h"
#include "engine/transfer/fast/PtoPFileLists.h"
#include "ui/controls/QuorvixRichEdit.h"

#include <QDBusConnection>
#include <QMenu>
#include <QProcess>
#include <QToolButton>

// Drives two test messengers through file transfers between their chat windows and checks both
// displays, the received bytes and the end state of each transfer block. Each test takes people
// from the fixture with Person, waits until A sees B online, opens A's window to B, and offers
// files with Drop or DropOn. B's window appears only when the first offer arrives, so WaitWindow
// is called after that offer. Progress is read through LastPercentIs and PercentTexts, and the
// user's choices are made with Click on link targets such as TFAccept_, TFDecline_, TFCancel_ and
// TFStop_. Opened files and folders collect in fOpened, and FileManagerBusAddress picks the bus on
// which a file manager is asked to show an item.
TEST_F(FilesTest, DroppedFilesArriveWholeAndBothBlocksFinish)
{
    TTestMessenger& ma = Person(QStringLiteral("alice"));
    TTestMessenger& mb = Person(QStringLiteral("bob"));
    ASSERT_TRUE(SeesOnline(ma, {QStringLiteral("bob")}));
    TTalkingForm* a = Window(ma, QStringLiteral("bob"));
    ASSERT_TRUE(a);
    TTalkingForm* b = nullptr;
    // Four files go one after another through the same pair of windows. They include an empty file
    // and a one-byte file, and each of them must still end in 已完成 on both sides with matching
    // MD5s.
    const qint64 sizes[] = {1048577, 0, 1, 1025};
    int round = 0;
    for (const qint64 size : sizes) {
        SCOPED_TRACE(size);
        // The name has non-ASCII characters and a space, and the size inside it keeps each round's
        // file distinct in B's receive folder.
        const QString source = MakeFile(QStringLiteral("文件 %1.bin").arg(size), size);
        Drop(a, {source});
        // The first incoming offer creates B's window, so it is fetched and hooked for progress
        // recording only once; later rounds reuse it.
        if (!b) {
            b = WaitWindow(mb, QStringLiteral("alice"));
            ASSERT_TRUE(b);
            // Recording starts before B accepts, so the 已传输 texts of the first file can still be
            // checked after it has finished.
            RecordProgress(b);
        }
        ASSERT_TRUE(BodyContains(b, QStringLiteral("A 要给您发送文件：")));
        ASSERT_TRUE(LastPercentIs(b, QStringLiteral("等待您的回应...")));
        // Both sides show a waiting text, each worded from its own side, until B answers.
        ASSERT_TRUE(LastPercentIs(a, QStringLiteral("等待对方回应...")));
        // Each block shows the picture of the file's kind, kept once per extension.
        EXPECT_TRUE(qxtest::WaitFor([&] {
            // Each round adds one block with a bin.ICO picture, so the count is round + 1: 1 in
            // the first round and 4 in the fourth.
            return Eval(b, QStringLiteral("document.querySelectorAll('img[src$=\"/bin.ICO\"]').length")).toInt() ==
                   round + 1;
        }));
        // The picture for an extension is written once into the extension-images folder and reused
        // for later .bin files.
        EXPECT_TRUE(QFileInfo::exists(mb.fClient.Settings().Folders().GetFileExtImagesFolder() +
                                      QStringLiteral("bin.ICO")));
        ASSERT_TRUE(Click(b, QStringLiteral("TFAccept_")));
        // The received file keeps the source's file name under B's RecvFileDir, which is joined to
        // it directly.
        const QString target = mb.fSettings.RecvFileDir + QFileInfo(source).fileName();
        ASSERT_TRUE(LastPercentIs(b, QStringLiteral("已完成")));
        ASSERT_TRUE(LastPercentIs(a, QStringLiteral("已完成")));
        // Equal MD5s show the bytes arrived whole; for the zero-size file both hashes are of empty
        // content.
        EXPECT_EQ(Md5HexOfFile(target), Md5HexOfFile(source));
        // A .qxpart file holds an unfinished download, and none may remain once the transfer is
        // complete.
        EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral(".qxpart")));
        EXPECT_TRUE(BodyContains(b, QStringLiteral("您成功地从 A 处接收了 ") + target));
        EXPECT_TRUE(BodyContains(a, QStringLiteral("文件 ") + source + QStringLiteral(" 发送完毕")));
        EXPECT_EQ(ActionTexts(b).last(), QStringLiteral("文件接收完毕　打开所在文件夹"));
        EXPECT_EQ(ActionTexts(a).last(), QStringLiteral("文件发送完毕"));
        // round++ == 0 holds only in the first pass, the 1048577-byte file, so the progress check
        // runs once.
        if (round++ == 0) {
            // The first file's progress was shown on the way.
            const QStringList seen = SeenProgress(b);
            EXPECT_TRUE(std::any_of(seen.begin(), seen.end(),
                                    [](const QString& s) { return s.startsWith(QStringLiteral("已传输 ")); }))
                << seen.join(QLatin1Char('|')).toStdString();
        }
        // The notice's file link opens the received file on the desktop.
        fOpened.Opened.clear();
        // Opened was cleared just before, so its first entry belongs to this click.
        ASSERT_TRUE(Click(b, QStringLiteral("./File://_")));
        ASSERT_TRUE(qxtest::WaitFor([&] { return !fOpened.Opened.isEmpty(); }));
        EXPECT_EQ(fOpened.Opened.first(), QUrl::fromLocalFile(target));
    }
    // After all four rounds both windows must drop their finished missions; the wait lets the
    // lists empty asynchronously.
    EXPECT_TRUE(qxtest::WaitFor([&] { return a->FileMissionList().empty() && b->FileMissionList().empty(); }));
}

// A sender that sends only the transfer's own packets, without the
// whole-file check: the receiving window shows the file done, and it is whole.
TEST_F(FilesTest, FileFromASenderWithoutTheWholeFileCheckFinishes)
{
    TTestMessenger& ma = Person(QStringLiteral("alice"));
    TTestMessenger& mb = Person(QStringLiteral("bob"));
    ASSERT_TRUE(SeesOnline(ma, {QStringLiteral("bob")}));
    // SendDigests is turned off on A's client only, so A sends without the whole-file check while
    // B keeps its defaults.
    ma.fClient.FileTransferLists().SendDigests = false;
    TTalkingForm* a = Window(ma, QStringLiteral("bob"));
    ASSERT_TRUE(a);
    const QString source = MakeFile(QStringLiteral("plain.bin"), 300000);
    Drop(a, {source});
    TTalkingForm* b = WaitWindow(mb, QStringLiteral("alice"));
    ASSERT_TRUE(b);
    ASSERT_TRUE(LastPercentIs(b, QStringLiteral("等待您的回应...")));
    ASSERT_TRUE(Click(b, QStringLiteral("TFAccept_")));
    ASSERT_TRUE(LastPercentIs(b, QStringLiteral("已完成")));
    ASSERT_TRUE(LastPercentIs(a, QStringLiteral("已完成")));
    // B still writes the whole file even though no digest came to compare against.
    EXPECT_EQ(Md5HexOfFile(mb.fSettings.RecvFileDir + QStringLiteral("plain.bin")), Md5HexOfFile(source));
}

TEST_F(FilesTest, RefusalCancelAndStopEndInTheirStates)
{
    TTestMessenger& ma = Person(QStringLiteral("alice"));
    TTestMessenger& mb = Person(QStringLiteral("bob"));
    ASSERT_TRUE(SeesOnline(ma, {QStringLiteral("bob")}));
    TTalkingForm* a = Window(ma, QStringLiteral("bob"));
    ASSERT_TRUE(a);

    // B refuses an offer made from the tool bar's menu.
    auto* button = a->findChild<QToolButton*>(QStringLiteral("SendFileButton"));
    // The offer is made through the menu's first action, and the exact count pins the menu's
    // layout so that indexes 1, 2 and 4 below name the intended actions.
    ASSERT_TRUE(button && button->menu());
    ASSERT_EQ(button->menu()->actions().size(), 5);  // and, past a separator, receiving offline files
    EXPECT_EQ(button->menu()->actions()[4]->text(), QStringLiteral("接收离线文件(&R)"));
    EXPECT_EQ(button->menu()->actions()[1]->text(), QStringLiteral("单人离线文件传输(&S)"));
    EXPECT_EQ(button->menu()->actions()[2]->text(), QStringLiteral("多人离线文件传输(&M)"));
    const QString one = MakeFile(QStringLiteral("one.txt"), 3000);
    // ChooseOpenFiles stands in for the file dialog, so triggering the first action offers one.txt
    // without user input.
    a->ChooseOpenFiles = [one] { return QStringList{one}; };
    button->menu()->actions()[0]->trigger();
    TTalkingForm* b = WaitWindow(mb, QStringLiteral("alice"));
    ASSERT_TRUE(b);
    ASSERT_TRUE(Click(b, QStringLiteral("TFDecline_")));
    EXPECT_TRUE(LastPercentIs(b, QStringLiteral("您已拒绝接收此文件")));
    EXPECT_TRUE(LastPercentIs(a, QStringLiteral("对方拒绝接收此文件")));
    EXPECT_TRUE(BodyContains(a, QStringLiteral("B 拒绝接收文件：one.txt")));

    // A cancels its offer.
    Drop(a, {MakeFile(QStringLiteral("two.txt"), 3000)});
    ASSERT_TRUE(LastPercentIs(b, QStringLiteral("等待您的回应...")));
    // The cancel is clicked in A's page, the sender's, and B's block then shows its own cancel
    // text.
    ASSERT_TRUE(Click(a, QStringLiteral("TFCancel_")));
    EXPECT_TRUE(LastPercentIs(a, QStringLiteral("您已取消发送此文件")));
    EXPECT_TRUE(LastPercentIs(b, QStringLiteral("对方已取消发送此文件")));
    EXPECT_TRUE(BodyContains(b, QStringLiteral("A 取消了发送文件：two.txt")));

    // B stops a running transfer: A hears of it, nothing is left under the name.
    const QString big = MakeFile(QStringLiteral("big.bin"), 64 * 1024 * 1024);
    // A 64 MiB file keeps the transfer running long enough for a 已传输 text to appear and for
    // TFStop_ to arrive mid-transfer.
    Drop(a, {big});
    ASSERT_TRUE(LastPercentIs(b, QStringLiteral("等待您的回应...")));
    ASSERT_TRUE(Click(b, QStringLiteral("TFAccept_")));
    // Waiting for a progress text first makes the stop hit a running transfer rather than a
    // waiting offer.
    ASSERT_TRUE(qxtest::WaitFor([&] { return PercentTexts(b).last().startsWith(QStringLiteral("已传输")); }));
    ASSERT_TRUE(Click(b, QStringLiteral("TFStop_")));
    EXPECT_TRUE(LastPercentIs(b, QStringLiteral("您中断了此文件的传输")));
    EXPECT_TRUE(LastPercentIs(a, QStringLiteral("对方中断了此文件的传输")));
    const QString target = mb.fSettings.RecvFileDir + QStringLiteral("big.bin");
    // The partial file goes away after the stop, hence the wait, and no file may exist under the
    // final name either.
    EXPECT_TRUE(qxtest::WaitFor([&] { return !QFileInfo::exists(target + QStringLiteral(".qxpart")); }));
    EXPECT_FALSE(QFileInfo::exists(target));

    // Closing a window ends its offers once the user agrees: B's waiting block is cancelled.
    Drop(a, {MakeFile(QStringLiteral("three.txt"), 3000)});
    ASSERT_TRUE(LastPercentIs(b, QStringLiteral("等待您的回应...")));
    QString asked;
    // Confirm stands in for the question dialog: it records the question and answers yes, so
    // close() goes ahead without user input.
    a->Confirm = [&asked](const QString& question) {
        asked = question;
        return true;
    };
    a->close();
    // The question counts A's unfinished tasks. Only three.txt's offer is still open here, because
    // the earlier offers were refused, cancelled or stopped, so the count is 1.
    EXPECT_EQ(asked, QStringLiteral("当前窗口还有 1 个任务未结束，确定关闭吗？"));
    EXPECT_TRUE(LastPercentIs(b, QStringLiteral("对方已取消发送此文件")));
    // B's mission for the cancelled offer leaves its list asynchronously.
    EXPECT_TRUE(qxtest::WaitFor([&] { return b->FileMissionList().empty(); }));
}

TEST_F(FilesTest, SafetyLevelsDeclineOffersAtOnce)
{
    TTestMessenger& ma = Person(QStringLiteral("alice"));
    TTestMessenger& mb = Person(QStringLiteral("bob"));
    ASSERT_TRUE(SeesOnline(ma, {QStringLiteral("bob")}));
    TTalkingForm* a = Window(ma, QStringLiteral("bob"));
    TTalkingForm* b = Window(mb, QStringLiteral("alice"));
    ASSERT_TRUE(a && b);
    const QString text = MakeFile(QStringLiteral("a.txt"), 10);
    const QString tool = MakeFile(QStringLiteral("tool.EXE"), 10);
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::red);
    // The picture is a real JPEG saved by QImage, not just bytes under a .jpg name.
    const QString picture = fTemp.path() + QStringLiteral("/source/p.jpg");
    ASSERT_TRUE(img.save(picture));
    // Each case sets B's RecvFileSafeLevel and states whether the offer must be refused without a
    // click. Level 0 refuses the text and the picture, level 1 refuses only tool.EXE, and level 2
    // refuses neither.
    struct Case {
        int level;
        QString file;
        bool declined;
    } cases[] = {{0, text, true},  {0, picture, true}, {1, text, false}, {1, tool, true},
                 {1, picture, false}, {2, tool, false}, {2, text, false}};
    // Every offer, refused or not, adds one block to B's page, so waiting for the count of blocks
    // ties each check to this round's offer.
    int blocks = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.level).arg(c.file).toStdString());
        // The level is set before the drop, so it is in force when the offer reaches B.
        mb.fSettings.RecvFileSafeLevel = c.level;
        Drop(a, {c.file});
        ++blocks;
        ASSERT_TRUE(qxtest::WaitFor([&] { return PercentTexts(b).size() == blocks; }));
        if (c.declined) {
            EXPECT_TRUE(LastPercentIs(b, QStringLiteral("您已拒绝接收此文件")));
            EXPECT_TRUE(LastPercentIs(a, QStringLiteral("对方拒绝接收此文件")));
        } else {
            EXPECT_TRUE(LastPercentIs(b, QStringLiteral("等待您的回应...")));
            // Offers that the level lets through are declined by hand, so no transfer is left
            // running into the next case.
            ASSERT_TRUE(Click(b, QStringLiteral("TFDecline_")));
            EXPECT_TRUE(LastPercentIs(a, QStringLiteral("对方拒绝接收此文件")));
        }
    }
}

TEST_F(FilesTest, HostileNamesAndNavigationsDoNothingHarmful)
{
    TTestMessenger& ma = Person(QStringLiteral("alice"));
    TTestMessenger& mb = Person(QStringLiteral("bob"));
    ASSERT_TRUE(SeesOnline(ma, {QStringLiteral("bob")}));
    TTalkingForm* a = Window(ma, QStringLiteral("bob"));
    ASSERT_TRUE(a);
    int offers = 0;
    // previous keeps the client's own handler and the wrapper still calls it, so offers are
    // counted without changing what happens; the count must stay 0 below.
    const auto previous = ma.fClient.OnSendedSendFileRequest;
    ma.fClient.OnSendedSendFileRequest = [&](QObject* s, const std::shared_ptr<TPtoPFileTransmitter>& t) {
        ++offers;
        previous(s, t);
    };

    // A navigation naming an existing file sends nothing; neither do the
    // open and folder links of files this window never had.
    const QString secret = MakeFile(QStringLiteral("secret.txt"), 10);
    // Four navigations are tried: a file URL of an existing file, the open-link and folder-link
    // forms naming that file, and an accept link for a mission this window never had.
    for (const QString& target : {QUrl::fromLocalFile(secret).toString(), QStringLiteral("./File://_") + secret,
                                  QStringLiteral("./Path://_") + secret, QStringLiteral("TFAccept_0")}) {
        // Waiting for the refused count to rise above its value before this attempt ties each
        // check to this navigation.
        const int refused = a->Display()->RefusedNavigations();
        // The trailing true gives the script a plain value to return once href is assigned.
        Eval(a, QStringLiteral("location.href='") + target + QStringLiteral("';true"));
        ASSERT_TRUE(qxtest::WaitFor([&] { return a->Display()->RefusedNavigations() > refused; })) << target.toStdString();
    }
    EXPECT_EQ(offers, 0);
    EXPECT_TRUE(fOpened.Opened.isEmpty());
    EXPECT_TRUE(a->FileMissionList().empty());

    // A name with a quote stays text in both displays, and reaches the virus
    // scanner as one argument, never through a shell.
    const QString scanner = fTemp.path() + QStringLiteral("/scan.sh");
    const QString scanned = fTemp.path() + QStringLiteral("/scanned.txt");
    {
        QFile f(scanner);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The scanner script writes its argument count and its first argument, separated by |, to
        // scanned.txt, so a name split into pieces would give a count other than 1.
        f.write(QStringLiteral("#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '%1'\n").arg(scanned).toUtf8());
    }
    // The script must be executable by its owner, because it is run directly as ScanProgram.
    QFile::setPermissions(scanner, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    mb.fSettings.ScanVirus = true;
    mb.fSettings.ScanProgram = scanner;
    // The name holds a double quote followed by attribute-like text, to check that it stays
    // literal in markup and in process arguments.
    const QString odd = MakeFile(QStringLiteral("a\"onmouseover=x"), 20);
    Drop(a, {odd});
    TTalkingForm* b = WaitWindow(mb, QStringLiteral("alice"));
    ASSERT_TRUE(b);
    // B's offer shows the name followed by the size in bytes, here 20.
    ASSERT_TRUE(BodyContains(b, QStringLiteral("a\"onmouseover=x(20 字节)")));
    ASSERT_TRUE(Click(b, QStringLiteral("TFAccept_")));
    ASSERT_TRUE(LastPercentIs(b, QStringLiteral("已完成")));
    // Neither page may contain any element with an onmouseover attribute, which shows that the
    // quote did not end an attribute.
    for (TTalkingForm* f : {a, b})
        EXPECT_EQ(Eval(f, QStringLiteral("document.querySelectorAll('[onmouseover]').length")).toInt(), 0);
    EXPECT_EQ(Md5HexOfFile(mb.fSettings.RecvFileDir + QStringLiteral("a\"onmouseover=x")), Md5HexOfFile(odd));
    // The scanner runs after the file has been received, so the test waits for its log to fill.
    ASSERT_TRUE(qxtest::WaitFor([&] { return QFileInfo(scanned).size() > 0; }));
    QFile log(scanned);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // Expected log: 1, then |, then the full received path as one argument.
    EXPECT_EQ(QString::fromUtf8(log.readAll()),
              QStringLiteral("1|") + mb.fSettings.RecvFileDir + QStringLiteral("a\"onmouseover=x"));
    // The folder link of the received file reaches the desktop (no file
    // manager on this bus: the folder opens).
    FileManagerBusAddress() = QStringLiteral("unix:path=/nonexistent");
    ASSERT_TRUE(Click(b, QStringLiteral("./Path://_")));
    ASSERT_TRUE(qxtest::WaitFor([&] { return !fOpened.Opened.isEmpty(); }));
    // RecvFileDir ends in a separator, since file names are appended to it directly, so
    // absolutePath yields that folder itself, the one holding the received file.
    EXPECT_EQ(fOpened.Opened.last(), QUrl::fromLocalFile(QFileInfo(mb.fSettings.RecvFileDir).absolutePath()));
}

TEST_F(FilesTest, FilesDroppedOnTheInputBoxAreOfferedAndTextStillDropsIn)
{
    TTestMessenger& ma = Person(QStringLiteral("alice"));
    TTestMessenger& mb = Person(QStringLiteral("bob"));
    ASSERT_TRUE(SeesOnline(ma, {QStringLiteral("bob")}));
    TTalkingForm* a = Window(ma, QStringLiteral("bob"));
    ASSERT_TRUE(a);
    // Drops go to the input's viewport, the widget that receives drag and drop events in a
    // QTextEdit-style scroll area.
    QWidget* input = a->RichEdInputer()->viewport();
    const QString source = MakeFile(QStringLiteral("入框.txt"), 2000);
    DropOn(a, input, {source});
    TTalkingForm* b = WaitWindow(mb, QStringLiteral("alice"));
    ASSERT_TRUE(b);
    EXPECT_TRUE(BodyContains(b, QStringLiteral("A 要给您发送文件：")));
    EXPECT_TRUE(LastPercentIs(a, QStringLiteral("等待对方回应...")));
    // Exactly one mission shows that the drop on the input was taken as a single file offer.
    EXPECT_EQ(a->FileMissionList().size(), 1u);
    // The file's name did not go into the input as text.
    EXPECT_TRUE(a->RichEdInputer()->toPlainText().isEmpty());

    // Dragged text is the input box's own.
    QMimeData text;
    text.setText(QStringLiteral("拖进来的字"));
    const QPoint at(input->width() / 2, input->height() / 2);
    // The events go straight to the viewport, so it is the input box's own drag handling that must
    // accept plain text.
    QDragEnterEvent enter(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(input, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(input, &drop);
    EXPECT_EQ(a->RichEdInputer()->toPlainText(), QStringLiteral("拖进来的字"));
    // The text drop adds no mission, so the count stays at the one made by the file.
    EXPECT_EQ(a->FileMissionList().size(), 1u);
}

TEST_F(FilesTest, TeamWindowsIgnoreDrops)
{
    TTestMessenger& ma = Person(QStringLiteral("alice"));
    // The team must be known to the client before its window can be opened.
    ASSERT_TRUE(qxtest::WaitFor([&] { return ma.fClient.FindTeam(kTeam) != nullptr; }));
    TTalkingForm* t = OpenTeamTalkingForm(&ma, kTeam, true);
    ASSERT_TRUE(t);
    ASSERT_TRUE(WaitLoaded(t));
    // Team windows hide the send-file button, so the menu path is closed as well.
    EXPECT_TRUE(t->findChild<QToolButton*>(QStringLiteral("SendFileButton"))->isHidden());
    int offers = 0;
    const auto previous = ma.fClient.OnSendedSendFileRequest;
    ma.fClient.OnSendedSendFileRequest = [&](QObject* s, const std::shared_ptr<TPtoPFileTransmitter>& r) {
        ++offers;
        previous(s, r);
    };
    Drop(t, {MakeFile(QStringLiteral("x.txt"), 10)});
    DropOn(t, t->RichEdInputer()->viewport(), {MakeFile(QStringLiteral("y.txt"), 10)});
    // processEvents lets any queued handling of both drops run before the counts are checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(offers, 0);
    EXPECT_TRUE(t->FileMissionList().empty());
    EXPECT_TRUE(t->RichEdInputer()->toPlainText().isEmpty());
    // The client's own handler is put back for later tests.
    ma.fClient.OnSendedSendFileRequest = previous;
}

// The file manager of the desktop, on a private bus: it is asked to show the file.
class TFakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    // Shown collects every URI passed to ShowItems, in call order.
    QStringList Shown;
public slots:
    // Exported as a D-Bus method of the FileManager1 interface; the second argument is ignored.
    void ShowItems(const QStringList& uris, const QString&) { Shown << uris; }
};

TEST_F(FilesTest, ShowInFolderAsksTheFileManager)
{
    QProcess daemon;
    // A private session bus daemon lets the fake file manager register without touching the
    // desktop's bus; --print-address makes it write its address as its first line of output.
    daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                 QStringLiteral("--print-address")});
    ASSERT_TRUE(daemon.waitForStarted());
    ASSERT_TRUE(qxtest::WaitFor([&] { return daemon.canReadLine(); }));
    const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
    {
        // A named connection, so that it can be closed by name at the end.
        QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("fake-file-manager"));
        ASSERT_TRUE(bus.isConnected());
        TFakeFileManager manager;
        ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                                       QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.FileManager1")));
        // Points the program at this bus, where the fake manager owns the FileManager1 service
        // name.
        FileManagerBusAddress() = address;

        TTestMessenger& ma = Person(QStringLiteral("alice"));
        TTestMessenger& mb = Person(QStringLiteral("bob"));
        ASSERT_TRUE(SeesOnline(ma, {QStringLiteral("bob")}));
        TTalkingForm* a = Window(ma, QStringLiteral("bob"));
        ASSERT_TRUE(a);
        // A name with a space checks how the file's URI is formed.
        Drop(a, {MakeFile(QStringLiteral("带 空格.txt"), 50)});
        TTalkingForm* b = WaitWindow(mb, QStringLiteral("alice"));
        ASSERT_TRUE(b);
        ASSERT_TRUE(Click(b, QStringLiteral("TFAccept_")));
        ASSERT_TRUE(LastPercentIs(b, QStringLiteral("已完成")));
        ASSERT_TRUE(Click(b, QStringLiteral("./Path://_")));
        ASSERT_TRUE(qxtest::WaitFor([&] { return !manager.Shown.isEmpty(); }));
        // Compared as QUrl, so the percent-encoding of the space in the string does not decide the
        // result.
        EXPECT_EQ(QUrl(manager.Shown.first()), QUrl::fromLocalFile(mb.fSettings.RecvFileDir + QStringLiteral("带 空格.txt")));
        // The file manager answered, so nothing fell back to opening the folder.
        EXPECT_TRUE(fOpened.Opened.isEmpty());
        // Cleared before the block ends, so later tests do not use this bus.
        FileManagerBusAddress().clear();
    }
    // The block has ended and destroyed manager; both named connections to this bus are dropped
    // before the daemon is killed.
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-file-manager"));
    QDBusConnection::disconnectFromBus(QStringLiteral("qx-files-") + address);
    daemon.kill();
    daemon.waitForFinished();
}

#include "files_test.moc"
