// The message manager over 1,000,000 messages of one contact: opening the
// contact (last page, a row previewed) and a keyword found in 100,000 rows,
// each beside the history store's own request for the same rows in the same
// run. The ratio is what the window adds to the store.
#include "chat/history/QuorvixDBHistory.h"
#include "chat/manager/MessagesManagerForm.h"
#include "engine/core/QuorvixClient.h"
#include "engine/crypto/DesCipher.h"
#include "engine/model/ContactModel.h"
#include "engine/settings/ClientSettings.h"
#include "platform/DayTime.h"
#include "support/BenchSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTreeView>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRows = 1000000, kPageSize = 20;
const QString kOwn = QStringLiteral("alice"), kPeer = QStringLiteral("bob");
const QString kKeyword = QStringLiteral("项目进度");

class TBenchHost : public IManagerHost {
public:
    TQuorvixClient* Client() override { return ClientPtr; }
    QString ProgramFolder() override { return QString(); }
    QString SkinName() override { return QStringLiteral("qxMainForm"); }
    TColor UIColor() override { return clSilver; }
    TQuorvixDBHistory* History() override { return Store; }
    TFacesConfig* FacesConfig() override { return nullptr; }
    void OpenInBrowser(const QString&) override {}
    TQuorvixClient* ClientPtr = nullptr;
    TQuorvixDBHistory* Store = nullptr;
};

// 1,000,000 rows of alice and bob, one in ten holding the keyword.
void Fill(TQuorvixDBHistory& store)
{
    // Only 1000 distinct messages are encrypted with the store's key and reused by i % 1000, so
    // filling a million rows costs no per-row encryption.
    const QString key = store.HistoryKey();
    std::vector<QString> cipher;
    for (int i = 0; i < 1000; ++i)
        cipher.push_back(EncryptStrToHex(
            QStringLiteral("消息 %1%2").arg(i).arg(i % 10 == 3 ? QStringLiteral(" 项目进度") : QString()), key));
    QSqlDatabase db = store.Connection();
    // One transaction wraps all million inserts and is committed at the end.
    db.transaction();
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral(
        "INSERT INTO Messages (TeamID,Sender,Receiver,SendDateTime,Font,Message) VALUES (-1,?,?,?,?,?)"));
    const double start = NowDays() - 400;
    for (int i = 0; i < kRows; ++i) {
        // Direction flips every three rows: rows 0 to 2 go from alice to bob, rows 3 to 5 from bob
        // to alice.
        const bool mine = (i / 3) % 2 == 0;
        insert.bindValue(0, mine ? kOwn : kPeer);
        insert.bindValue(1, mine ? kPeer : kOwn);
        // Times spread evenly over the last 400 days, 0.0004 days apart, with the last just before
        // now.
        insert.bindValue(2, start + i * (400.0 / kRows));
        insert.bindValue(3, QStringLiteral("\"宋体\", 9, [], [clBlack]"));
        insert.bindValue(4, cipher[size_t(i % 1000)]);
        insert.exec();
    }
    db.commit();
}

void Report(const char* what, double ours, double ref)
{
    // Ours over store, or 0 when the store time is 0.
    std::printf("%-46s ours %9.3f ms   store %9.3f ms   ratio %5.2f   (goal: under 1.5)\n", what, ours, ref,
                ref > 0 ? ours / ref : 0.0);
}

}  // namespace

int main(int argc, char** argv)
{
    qxbench::StartWebEngine();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("MessageHistory.DAT"));
    if (!QFile::copy(QStringLiteral(QX_HISTORY_TEMPLATE), file)) {
        std::fprintf(stderr, "cannot copy the template %s\n", QX_HISTORY_TEMPLATE);
        return 1;
    }
    // QFile::copy carries the template's permissions over, so the copy is made owner-writable
    // before the store opens it.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    TQuorvixDBHistory store([] { return kOwn; });
    store.Open(file);
    QElapsedTimer fill;
    fill.start();
    Fill(store);
    std::printf("%d messages of one contact written in %.1f s\n", kRows, fill.elapsed() / 1000.0);

    const auto client = qxbench::NewClient(dir.filePath(QStringLiteral("engine")), 1);
    client->Settings().LoginName = kOwn;
    // bob enters the engine's model as a stranger before the manager is built.
    client->Model().Strangers.Add(kPeer, client->Model().NewUser(kPeer));
    TBenchHost host;
    host.ClientPtr = client.get();
    host.Store = &store;
    TMessagesManagerForm manager(&host);
    manager.show();
    QTreeWidgetItem* folder = manager.tvSenders->topLevelItem(0);

    std::vector<double> ours, ref;
    for (int round = 0; round < 15; ++round) {
        // Each round starts from the folder node, so SelectUserNode opens the contact afresh
        // instead of finding it already selected.
        manager.tvSenders->setCurrentItem(folder);
        QElapsedTimer t;
        t.start();
        manager.SelectUserNode(kPeer);
        const int last = manager.Rows()->rowCount() - 1;
        // Making the last row current produces the preview, and processEvents lets queued work run
        // before the clock is read.
        manager.lvContents->selectionModel()->setCurrentIndex(
            manager.Rows()->index(last, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QCoreApplication::processEvents();
        ours.push_back(t.nsecsElapsed() / 1e6);
        if (manager.PreviewHtml().isEmpty()) {
            std::fprintf(stderr, "no row was previewed\n");
            return 1;
        }
        t.restart();
        // The store's own request for a page of kPageSize rows, timed alone and checked against
        // the window's row count.
        const auto page = store.GetMessagesPage(-1, kPeer, kOwn, 2.0, 0, 1000000, kPageSize);
        ref.push_back(t.nsecsElapsed() / 1e6);
        if (int(page.List.size()) != manager.Rows()->rowCount()) {
            std::fprintf(stderr, "row counts differ\n");
            return 1;
        }
    }
    // Medians over 15 rounds, so a single slow round does not set the figure.
    Report("opening the contact (last page, a row previewed)", qxbench::Median(ours), qxbench::Median(ref));

    ours.clear();
    ref.clear();
    size_t found = 0;
    for (int round = 0; round < 3; ++round) {
        manager.tvSenders->setCurrentItem(folder);
        manager.edKeyword->setText(kKeyword);
        QElapsedTimer t;
        t.start();
        // Search may run on after the click, so Pump waits up to 600 s for it to finish.
        manager.btSearchClick();
        qxbench::Pump([&] { return !manager.Searching(); }, 600000);
        ours.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        // The store's search on the same keyword, whose row count must equal the window's.
        found = store.SearchMessages(-1, QString(), QString(), true, kKeyword).size();
        ref.push_back(t.nsecsElapsed() / 1e6);
        if (found != size_t(manager.Rows()->rowCount())) {
            std::fprintf(stderr, "search rows differ: %zu and %d\n", found, manager.Rows()->rowCount());
            return 1;
        }
    }
    // 100,000 is expected, one row in ten.
    std::printf("keyword rows: %zu\n", found);
    Report("keyword search matching 100,000 rows", qxbench::Median(ours), qxbench::Median(ref));
    return 0;
}
