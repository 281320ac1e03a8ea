// The main window's contact pages: (1) 5,000 friends put onto the pages by
// the friend-list handler's page steps, in list mode with 20 custom groups,
// in tree mode and as an enterprise tree of 500 departments, against the same
// records put straight into bare views; (2) one- and two-letter keystrokes in
// the filter box over 10,000 contacts until the final results, against a
// QSortFilterProxyModel over a QStandardItemModel doing the same substring
// tests, with the longest event-loop stall seen during our passes.
#include "bench/support/BenchSupport.h"
#include "chat/ChatWindows.h"
#include "engine/core/QuorvixClient.h"
#include "engine/model/ContactModel.h"
#include "engine/model/QuorvixUser.h"
#include "suite/config/UserSettings.h"
#include "shell/contacts/ContactSearch.h"
#include "shell/main/MainForm.h"
#include "shell/main/NoChatWindows.h"
#include "shell/util/ShellUtils.h"
#include "ui/contacts/QuorvixBranch.h"
#include "ui/contacts/QuorvixContacterListItem.h"
#include "ui/contacts/QuorvixContacterListView.h"
#include "ui/contacts/QuorvixContacterTreeView.h"
#include "ui/contacts/QuorvixEmployee.h"
#include "ui/controls/QuorvixNavigater.h"
#include "ui/skin/QuorvixSkinForm.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Twenty characters; NameOf builds each name from two of them picked by index.
const QString kHanzi = QStringLiteral("张王李赵钱孙周吴郑冯陈褚卫蒋沈韩杨朱秦尤");

// The character pair depends only on i % 400 and the number is i % 97, so names repeat only every
// 38,800 indices and all 10,000 contacts get distinct names; for example, i = 421 gives kHanzi[1],
// kHanzi[1] and "33".
QString NameOf(int i) { return QString(kHanzi[i % 20]) + kHanzi[(i / 20) % 20] + QString::number(i % 97); }

// Clears friends, groups and branches, then refills all three, so each call replaces the previous
// fill rather than adding to it.
void FillModel(TQuorvixClient& c, int friends, int groups, int departments)
{
    TContactModel& m = c.Model();
    m.Friends.Clear();
    m.Groups.Clear();
    m.Branches.Clear();
    for (int g = 0; g < groups; ++g) {
        auto group = std::make_shared<TGroup>();
        group->ID = QString::number(g + 1);
        group->Name = g == 0 ? QStringLiteral("我的好友") : QStringLiteral("组%1").arg(g);
        m.Groups.Add(group->ID, group);
    }
    // The first ten departments are roots and every later one hangs under d/10, so d57 sits under
    // d5 and d123 under d12, giving a tree several levels deep.
    for (int d = 0; d < departments; ++d) {
        auto b = std::make_shared<TQuorvixBranchInfo>();
        b->ID = QStringLiteral("d%1").arg(d);
        b->ParentID = d < 10 ? QString() : QStringLiteral("d%1").arg(d / 10);
        b->Name = QStringLiteral("部门%1").arg(d);
        m.Branches.Add(b->ID, b);
    }
    m.Friends.Reserve(friends);
    for (int i = 0; i < friends; ++i) {
        auto u = m.NewUser(QString::number(200000 + i));
        u->DisplayName = NameOf(i);
        // Every fifth friend is online and the rest are offline, so state sorting has two ranks to
        // order.
        u->State = i % 5 == 0 ? stOnline : stOffline;
        // max(groups, 1) keeps the modulo away from zero when no groups are filled; in that case
        // every friend still gets GroupID "1".
        u->GroupID = QString::number(1 + i % std::max(groups, 1));
        // With no departments, BranchID stays empty instead of taking a modulo by zero.
        u->BranchID = departments ? QStringLiteral("d%1").arg(i % departments) : QString();
        m.Friends.Add(u->LoginName, u);
    }
}

// The form's view placement as the login result makes it.
void MakeLoginPages(TMainForm& form)
{
    // Three pages are made, each captioned in the navigator's groups and then given a list view on
    // that group's object.
    const QString captions[] = {TMainForm::LVFriends, TMainForm::LVStrangers, TMainForm::LVBlacklists};
    for (int i = 0; i < 3; ++i) {
        form.navForContacters->Groups().Put(i, captions[i]);
        form.CreateContactListView(form.navForContacters->Groups().Object(i), captions[i]);
    }
}

// Converts the timer's nanoseconds to milliseconds.
double Ms(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

// The reference: the same records straight into bare views.
double BareLists(TQuorvixClient& c, int groups)
{
    QElapsedTimer t;
    t.start();
    std::vector<std::unique_ptr<TQuorvixContacterListView>> views;
    for (int g = 0; g < groups; ++g)
        views.push_back(std::make_unique<TQuorvixContacterListView>());
    const TContactModel& m = c.Model();
    for (int i = 0; i < m.Friends.Count(); ++i) {
        const auto& u = m.Friends.At(i);
        // For example, GroupID "21" with 21 groups lands in views[20], the last one.
        auto& view = *views[size_t(u->GroupID.toInt() - 1)];
        view.Items().Add(u->LoginName);
        // Add does not hand back the item, so it is looked up by login to set its fields.
        TQuorvixContacterListItem* item = view.Items().Find(u->LoginName);
        item->SetWatchword(u->Watchword);
        item->SetDisplayName(u->GetShowName());
        item->SetLoginState(TQuorvixLoginState(u->State));
    }
    return Ms(t);
}

// In enterprise mode, the branches come from departments and NestBranches hangs them by ParentID.
// Otherwise, the groups become flat branches. Employees are then placed by BranchID or GroupID,
// and sorting runs once before EndUpdate.
double BareTree(TQuorvixClient& c, bool enterprise)
{
    QElapsedTimer t;
    t.start();
    TQuorvixContacterTreeView tree;
    tree.BeginUpdate();
    const TContactModel& m = c.Model();
    if (enterprise) {
        for (int i = 0; i < m.Branches.Count(); ++i) {
            auto* b = new TQuorvixBranch(m.Branches.At(i)->Name);
            b->BranchID = m.Branches.At(i)->ID;
            b->ParentID = m.Branches.At(i)->ParentID;
            tree.AddBranch(b);
        }
        tree.NestBranches();
    } else {
        for (int i = 0; i < m.Groups.Count(); ++i) {
            auto* b = new TQuorvixBranch(m.Groups.At(i)->Name);
            b->BranchID = m.Groups.At(i)->ID;
            tree.AddBranch(b);
        }
    }
    for (int i = 0; i < m.Friends.Count(); ++i) {
        const auto& u = m.Friends.At(i);
        auto* e = new TQuorvixEmployee(u->LoginName);
        e->BranchID = enterprise ? u->BranchID : u->GroupID;
        // Later fields are set on the pointer AddEmployee returns, not on the one passed in.
        e = tree.AddEmployee(e);
        e->DisplayName = u->GetShowName();
        e->SetLoginState(TQuorvixLoginState(u->State));
    }
    tree.SortAllEmployees();
    tree.EndUpdate();
    return Ms(t);
}

// Teardown, page creation and the config switches stay outside the timer, so only FillContactPages
// is measured.
double OurPages(TMainForm& form, bool tree, bool groups)
{
    form.TearDownContactPages();
    MakeLoginPages(form);
    form.UserConfig->Style.ShowTree = tree;
    form.UserConfig->Group.ShowGroup = groups;
    QElapsedTimer t;
    t.start();
    form.FillContactPages();
    return Ms(t);
}

// Only teardown comes before the timer; the enterprise fill needs no login pages.
double OurEnterpriseTree(TMainForm& form)
{
    form.TearDownContactPages();
    QElapsedTimer t;
    t.start();
    form.FillEnterpriseTree();
    return Ms(t);
}

void Report(const char* what, double ours, double reference)
{
    // A ratio above 1 means ours took longer than the reference.
    std::printf("%-44s ours %9.1f ms  reference %9.1f ms  ratio %5.2f\n", what, ours, reference, ours / reference);
}

// Ours and the reference in turns, several rounds, each side's median: a
// shared machine's stray pauses hit single runs, not the median.
void Compare(const char* what, const std::function<double()>& ours, const std::function<double()>& reference)
{
    // The two sides alternate within each round, so a slow stretch of the machine hits both sides.
    // With seven values, the median is the fourth.
    constexpr int kRounds = 7;
    std::vector<double> o, r;
    for (int i = 0; i < kRounds; ++i) {
        o.push_back(ours());
        r.push_back(reference());
    }
    Report(what, qxbench::Median(o), qxbench::Median(r));
}

// The reference filter: the same tests in filterAcceptsRow over the same texts.
class TKeywordProxy : public QSortFilterProxyModel {
public:
    QString Upper;
    // invalidateFilter makes the proxy rerun filterAcceptsRow over every source row, so each
    // keystroke costs one full pass.
    void SetKeyword(const QString& k)
    {
        Upper = AsciiUpper(k);
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex&) const override
    {
        // An empty keyword matches nothing, as no rows are shown for an empty filter box.
        if (Upper.isEmpty())
            return false;
        // UserRole+1 holds name, login and watchword joined by spaces, and it is upper-cased on
        // every test. UserRole+2 holds the pinyin initials as stored.
        const QStandardItem* item = static_cast<QStandardItemModel*>(sourceModel())->item(row);
        const QString spaced = AsciiUpper(item->data(Qt::UserRole + 1).toString());
        const QStringList initials = item->data(Qt::UserRole + 2).toStringList();
        return spaced.contains(Upper) || std::any_of(initials.begin(), initials.end(),
                                                      [this](const QString& s) { return s.contains(Upper); });
    }
};

}  // namespace

int main(int argc, char** argv)
{
    // The web engine is started before QApplication is constructed.
    qxbench::StartWebEngine();
    QApplication app(argc, argv);
    QTemporaryDir temp;
    const QString program = temp.path() + QStringLiteral("/GXQM/");
    // chopped(1) drops the trailing slash from the program path for the copy target.
    qxbench::CopyTree(QStringLiteral(QX_SOURCE_DIR "/data/GXQM"), program.chopped(1));
    qxbench::UseOwnUserFolders(temp.path());
    TQuorvixSkinForm::SetSkinsFolder(program + QStringLiteral("Skins"));
    // A no-op sound hook, so state changes play nothing during the runs.
    PlaySoundHook() = [](const QString&) {};
    TNoChatWindows chat;
    TMainForm form(program, chat);
    form.UserConfig->SetUserFolder(temp.path() + QStringLiteral("/user/"));
    QDir().mkpath(temp.path() + QStringLiteral("/user"));
    TQuorvixClient& c = *form.QuorvixClient;

    std::printf("(1) 5,000 friends onto the pages\n");
    // Twenty-one groups means the default group plus 20 custom ones.
    FillModel(c, 5000, 21, 0);
    // List mode shows groups; tree mode runs with ShowGroup off.
    Compare("list mode, 20 custom groups", [&] { return OurPages(form, false, true); }, [&] { return BareLists(c, 21); });
    Compare("tree mode, 20 custom groups", [&] { return OurPages(form, true, false); }, [&] { return BareTree(c, false); });
    // A refill with no groups and 500 departments for the enterprise tree.
    FillModel(c, 5000, 0, 500);
    Compare("enterprise tree, 500 departments", [&] { return OurEnterpriseTree(form); }, [&] { return BareTree(c, true); });

    std::printf("(2) keystrokes over 10,000 contacts\n");
    FillModel(c, 10000, 1, 0);
    form.TearDownContactPages();
    MakeLoginPages(form);
    // The reference's texts and initials are computed once here, outside any timing.
    QStandardItemModel model;
    for (int i = 0; i < c.Model().Friends.Count(); ++i) {
        const auto& u = c.Model().Friends.At(i);
        auto* item = new QStandardItem(u->GetShowName());
        item->setData(u->GetShowName() + QLatin1Char(' ') + u->LoginName + QLatin1Char(' ') + u->Watchword, Qt::UserRole + 1);
        item->setData(QStringList{GetPinyinInitials(u->GetShowName()), GetPinyinInitials(u->LoginName),
                                  GetPinyinInitials(u->Watchword)},
                      Qt::UserRole + 2);
        model.appendRow(item);
    }
    TKeywordProxy proxy;
    proxy.setSourceModel(&model);
    // The longest gap between two turns of the event loop while our passes run.
    QElapsedTimer gap;
    qint64 worstStallNs = 0;
    // An interval of 0 fires on every turn of the event loop, so the time between two fires is the
    // length of one turn.
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        worstStallNs = std::max(worstStallNs, gap.nsecsElapsed());
        gap.restart();
    });
    // The ticker runs only inside our passes, so the stall figure covers ours alone. The loop
    // spins until FilterPassRunning reports the pass finished.
    auto typeOurs = [&](const QString& text) {
        QElapsedTimer t;
        t.start();
        gap.start();
        ticker.start();
        form.edFilterKeyword->setText(text);
        while (form.FilterPassRunning())
            QCoreApplication::processEvents();
        ticker.stop();
        return Ms(t);
    };
    auto typeReference = [&](const QString& text) {
        QElapsedTimer t;
        t.start();
        proxy.SetKeyword(text);
        // volatile keeps the row count from being optimised away, which forces the proxy to have
        // filtered.
        volatile int rows = proxy.rowCount();
        (void)rows;
        return Ms(t);
    };
    // A first pass fills the search texts of every contact (the cache a
    // session keeps), as the reference's model holds its texts from the start.
    typeOurs(QStringLiteral("x"));
    form.edFilterKeyword->clear();
    typeReference(QStringLiteral("x"));
    // The warm-up pass filled the caches, so its stall is discarded.
    worstStallNs = 0;
    std::vector<double> ours1, ref1, ours2, ref2;
    const int rounds = 7;
    for (int r = 0; r < rounds; ++r) {
        // Each round starts from an empty box and empty results, so "zw" measures a second
        // keystroke right after "z".
        form.edFilterKeyword->clear();
        form.SearchListView->Items().Clear();
        ours1.push_back(typeOurs(QStringLiteral("z")));
        ours2.push_back(typeOurs(QStringLiteral("zw")));
        ref1.push_back(typeReference(QStringLiteral("z")));
        ref2.push_back(typeReference(QStringLiteral("zw")));
    }
    // The two result counts are printed so a mismatch between the filters shows.
    std::printf("results: ours %d, reference %d\n", form.SearchListView->Items().Count(), proxy.rowCount());
    Report("one letter (\"z\"), to the final results", qxbench::Median(ours1), qxbench::Median(ref1));
    Report("second letter (\"zw\"), to the final results", qxbench::Median(ours2), qxbench::Median(ref2));
    std::printf("longest event-loop stall during our passes: %.1f ms (goal: at most 16 ms)\n", double(worstStallNs) / 1e6);
    return 0;
}
