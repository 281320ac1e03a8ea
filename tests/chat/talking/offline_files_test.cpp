// Offline files through the chat windows: an upload for an absent contact,
// the download when he comes, receive later, refusal, several receivers, a
// dropped link and the upload queue.
#include "FilesFixture.h"

#include <QAction>

class OfflineFilesTest : public FilesTest {
protected:
    // The messenger's window with an upload of the file (to the peer, or to
    // the chosen receivers) that has reached the server.
    bool Upload(TTalkingForm* f, const QString& file, bool many = false)
    {
        // The file dialog is swapped for a lambda, so the upload picks exactly this one file
        // without user input.
        f->ChooseOpenFiles = [file] { return QStringList{file}; };
        // The number of progress blocks is taken before sending, so the wait below recognises the
        // one block this upload adds rather than an older one.
        const int before = PercentTexts(f).size();
        // With many set, the upload goes to the receivers the messenger has chosen; otherwise it
        // goes only to the window's peer.
        if (many)
            f->SendMultiLeaveFile();
        else
            f->SendSingleLeaveFile();
        // Succeeds only if, within 30000 ms, exactly one new block appeared and the last block
        // reads the completed text. Because of &&, the body notice is checked only after that wait
        // has succeeded.
        return qxtest::WaitFor([&] {
                   const QStringList t = PercentTexts(f);
                   return t.size() == before + 1 && t.last() == QStringLiteral("已完成");
               }, 30000) &&
               BodyContains(f, QStringLiteral("离线文件 ") + file + QStringLiteral(" 已经成功上传到服务器"));
    }

    // Creates any missing parent folders first. It is void because gtest's ASSERT_TRUE can only be
    // used in a function that returns void.
    static void WriteText(const QString& path, const QByteArray& text)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // Returns an empty array when the file can't be opened, so a missing file never equals
    // expected non-empty contents.
    static QByteArray ReadAll(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(OfflineFilesTest, LeftForAnAbsentContactArrivesWholeAndLeavesTheServer)
{
    TTestMessenger& ma = Person(QStringLiteral("alice"));
    TTalkingForm* a = Window(ma, QStringLiteral("bob"));
    ASSERT_TRUE(a);
    // 200 * 1024 + 3 = 204803 bytes, so the file does not end on a kibibyte boundary.
    const QString source = MakeFile(QStringLiteral("报告.doc"), 200 * 1024 + 3);
    ASSERT_TRUE(Upload(a, source));
    EXPECT_EQ(fOfflineStore->Count(), 1);
    // Once the upload is done, the mission leaves the window and the shared upload queue is empty
    // again.
    EXPECT_TRUE(qxtest::WaitFor([&] { return a->LeaveFileMissionCount() == 0; }));
    EXPECT_TRUE(TLeaveFileMission::UploadQueue().empty());

    TTestMessenger& mb = Person(QStringLiteral("bob"));
    // Bob starts without a window; asking the server for offline files is what makes his window to
    // alice open.
    mb.fClient.RequestLeaveFiles();
    TTalkingForm* b = WaitWindow(mb, QStringLiteral("alice"));
    ASSERT_TRUE(b);
    ASSERT_TRUE(LastPercentIs(b, QStringLiteral("等待您的回应...")));
    EXPECT_TRUE(BodyContains(b, QStringLiteral("A 要给您发送文件：")));

    // Receive next time: the server keeps it and announces it again.
    ASSERT_TRUE(Click(b, QStringLiteral("LFDecline_")));
    EXPECT_TRUE(LastPercentIs(b, QStringLiteral("您下次接收此文件")));
    EXPECT_TRUE(qxtest::WaitFor([&] { return b->LeaveFileMissionCount() == 0; }));
    EXPECT_EQ(fOfflineStore->Count(), 1);
    // Asking again re-announces the kept file, so a second block appears, again waiting for a
    // response.
    b->ReceiveLeaveFilesAction()->trigger();
    ASSERT_TRUE(qxtest::WaitFor([&] { return PercentTexts(b).size() == 2; }));
    EXPECT_EQ(PercentTexts(b).last(), QStringLiteral("等待您的回应..."));

    // Accepting over an older file asks first, then replaces it.
    const QString target = mb.fSettings.RecvFileDir + QStringLiteral("报告.doc");
    // Writing a short older file at the target means accepting must first ask before overwriting
    // it.
    WriteText(target, "old");
    QStringList questions;
    // The confirm stub records each question and agrees, so the test can check that exactly one
    // overwrite question was asked.
    b->Confirm = [&](const QString& q) {
        questions << q;
        return true;
    };
    // Records the transient progress texts, so the connecting status can be checked after the
    // download has finished.
    RecordProgress(b);
    ASSERT_TRUE(Click(b, QStringLiteral("LFAccept_")));
    ASSERT_TRUE(LastPercentIs(b, QStringLiteral("已完成")));
    EXPECT_EQ(questions, QStringList{QStringLiteral("指定的文件已存在，确定覆盖？")});
    EXPECT_EQ(Md5HexOfFile(target), Md5HexOfFile(source));
    // Only the final file remains; the .qxpart companion is removed after completion.
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral(".qxpart")));
    EXPECT_TRUE(BodyContains(b, QStringLiteral("您成功地从服务器下载了离线文件 ") + target));
    // After a full download the server drops the file from its store.
    EXPECT_TRUE(qxtest::WaitFor([&] { return fOfflineStore->Count() == 0; }));
    const QStringList seen = SeenProgress(b);
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(),
                            [](const QString& s) { return s == QStringLiteral("正在建立连接..."); }));
}

TEST_F(OfflineFilesTest, RefusalSeveralReceiversAndADroppedLink)
{
    TTestMessenger& ma = Person(QStringLiteral("alice"));
    // Both chosen receivers get the one stored file, so the store count stays at 1.
    ma.Chosen = {QStringLiteral("bob"), QStringLiteral("carol")};
    TTalkingForm* a = Window(ma, QStringLiteral("bob"));
    ASSERT_TRUE(a);
    const QString source = MakeFile(QStringLiteral("共享.bin"), 300 * 1024);
    ASSERT_TRUE(Upload(a, source, true));
    ASSERT_EQ(fOfflineStore->Count(), 1);

    // Bob refuses: the server drops him from the file (0xC8).
    TTestMessenger& mb = Person(QStringLiteral("bob"));
    mb.fClient.RequestLeaveFiles();
    TTalkingForm* b = WaitWindow(mb, QStringLiteral("alice"));
    ASSERT_TRUE(b);
    ASSERT_TRUE(Click(b, QStringLiteral("LFRefused_")));
    EXPECT_TRUE(LastPercentIs(b, QStringLiteral("您已拒绝接收此文件")));
    // The stored id is unknown, so ids 1 to 999 are scanned. Because of !id the scan stops at the
    // first match, and id keeps its value across retries of the wait.
    int32_t id = 0;
    ASSERT_TRUE(qxtest::WaitFor([&] {
        for (int32_t i = 1; i < 1000 && !id; ++i)
            if (fOfflineStore->Find(i))
                id = i;
        return id && !fOfflineStore->IsWaitingFor(id, QStringLiteral("bob"));
    }));
    // Refusal removes only bob; carol is still owed the file.
    EXPECT_TRUE(fOfflineStore->IsWaitingFor(id, QStringLiteral("carol")));

    // Carol's link drops midway: the block says why, her old file stays.
    TTestMessenger& mc = Person(QStringLiteral("carol"));
    const QString target = mc.fSettings.RecvFileDir + QStringLiteral("共享.bin");
    // Carol already has a file of that name; a failed download must leave its contents as they
    // are.
    WriteText(target, "keep me");
    mc.fClient.RequestLeaveFiles();
    TTalkingForm* c = WaitWindow(mc, QStringLiteral("alice"));
    ASSERT_TRUE(c);
    c->Confirm = [](const QString&) { return true; };
    fOffline->DropAfterBytes = 100 * 1024;
    ASSERT_TRUE(Click(c, QStringLiteral("LFAccept_")));
    // The action line turns to the stopped text; the progress line keeps a non-empty value that is
    // not the completed one.
    ASSERT_TRUE(qxtest::WaitFor([&] { return ActionTexts(c).last().startsWith(QStringLiteral("已停止")); }));
    EXPECT_FALSE(PercentTexts(c).last().isEmpty());
    EXPECT_NE(PercentTexts(c).last(), QStringLiteral("已完成"));
    EXPECT_TRUE(BodyContains(c, QStringLiteral("文件：共享.bin 传输失败！")));
    // The old contents survive and no .qxpart is left, so the partial data went nowhere near the
    // target.
    EXPECT_EQ(ReadAll(target), QByteArray("keep me"));
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral(".qxpart")));
    // A failed download does not consume the server's copy for carol.
    EXPECT_TRUE(fOfflineStore->IsWaitingFor(id, QStringLiteral("carol")));

    // The next try gets it whole.
    fOffline->DropAfterBytes = 0;
    // Stopping the failed mission empties the window's mission list, so asking again announces the
    // file afresh.
    ASSERT_TRUE(Click(c, QStringLiteral("LFStop_")));
    ASSERT_TRUE(qxtest::WaitFor([&] { return c->LeaveFileMissionCount() == 0; }));
    c->ReceiveLeaveFilesAction()->trigger();
    ASSERT_TRUE(qxtest::WaitFor([&] { return PercentTexts(c).last() == QStringLiteral("等待您的回应..."); }));
    ASSERT_TRUE(Click(c, QStringLiteral("LFAccept_")));
    ASSERT_TRUE(LastPercentIs(c, QStringLiteral("已完成")));
    EXPECT_EQ(Md5HexOfFile(target), Md5HexOfFile(source));
    EXPECT_TRUE(qxtest::WaitFor([&] { return fOfflineStore->Count() == 0; }));
}

TEST_F(OfflineFilesTest, LimitsAndACancelledQueuedUpload)
{
    TTestMessenger& ma = Person(QStringLiteral("alice"));
    TTalkingForm* a = Window(ma, QStringLiteral("bob"));
    ASSERT_TRUE(a);
    // .EXE in upper case is refused as well. The call with true is expected to give a message that
    // differs by one space, and a missing file gives the generic error.
    a->SendLeaveFile(MakeFile(QStringLiteral("setup.EXE"), 10));
    a->SendLeaveFile(MakeFile(QStringLiteral("run.cmd"), 10), true);
    a->SendLeaveFile(fTemp.path() + QStringLiteral("/missing.txt"));
    EXPECT_EQ(Messages, (QStringList{QStringLiteral("提示|服务器不支持exe、bat和cmd类型文件上传！"),
                                     QStringLiteral("提示|服务器不支持exe、 bat和cmd类型文件上传！"),
                                     QStringLiteral("提示|发送文件时出错！")}));
    EXPECT_EQ(a->LeaveFileMissionCount(), 0);
    EXPECT_TRUE(TLeaveFileMission::UploadQueue().empty());

    // The first of two uploads is cancelled before its address came: the
    // second takes the address and arrives.
    const QString first = MakeFile(QStringLiteral("first.txt"), 5000);
    const QString second = MakeFile(QStringLiteral("second.txt"), 7000);
    a->SendLeaveFile(first);
    a->SendLeaveFile(second);
    // Both uploads wait in the queue in the order they were sent.
    ASSERT_EQ(TLeaveFileMission::UploadQueue().size(), 2u);
    // Cancelling through the link command with the front mission's Key removes it from the queue,
    // leaving one mission and one queued upload.
    a->HandleChatLinkCommand(QStringLiteral("LFCancel_") + TLeaveFileMission::UploadQueue().front()->Key);
    EXPECT_EQ(TLeaveFileMission::UploadQueue().size(), 1u);
    EXPECT_EQ(a->LeaveFileMissionCount(), 1);
    ASSERT_TRUE(qxtest::WaitFor([&] { return PercentTexts(a).last() == QStringLiteral("已完成"); }, 30000));
    // The first block shows the cancelled text; the last block, from the second upload, reaches
    // completion.
    EXPECT_EQ(PercentTexts(a).first(), QStringLiteral("您已取消发送此文件"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return fOfflineStore->Count() == 1; }));
    // The stored id may be 1 or 2, so whichever one exists is checked for the second file's name.
    EXPECT_EQ(fOfflineStore->Find(1) ? fOfflineStore->Find(1)->Name : fOfflineStore->Find(2)->Name,
              QStringLiteral("second.txt"));

    // Five at once at most.
    fServer->SetHandler(QxCmd::OfflineFileUploadServerRequest, [](TStandinSession&, TPacketReader&) {});
    for (int i = 0; i < 5; ++i)
        a->SendLeaveFile(first);
    EXPECT_EQ(a->LeaveFileMissionCount(), 5);
    Messages.clear();
    // A sixth upload is refused with the limit message and adds no mission.
    a->SendLeaveFile(first);
    EXPECT_EQ(Messages, QStringList{QStringLiteral("提示|只支持5个离线文件同时上传！")});
    EXPECT_EQ(a->LeaveFileMissionCount(), 5);
    // Refused, the question keeps the window and its uploads; agreed, both go.
    QStringList asked;
    bool agree = false;
    // The confirm stub returns the current agree flag, so the same close can be refused first and
    // accepted afterwards.
    a->Confirm = [&](const QString& question) {
        asked << question;
        return agree;
    };
    // Refused, the window stays visible with all five uploads still pending.
    a->close();
    EXPECT_TRUE(a->isVisible());
    EXPECT_EQ(a->LeaveFileMissionCount(), 5);
    agree = true;
    // Agreed, the window closes and its pending uploads leave the shared queue; the question,
    // naming 5 tasks, was asked twice.
    a->close();
    EXPECT_EQ(asked, QStringList(2, QStringLiteral("当前窗口还有 5 个任务未结束，确定关闭吗？")));
    EXPECT_TRUE(TLeaveFileMission::UploadQueue().empty());
}
