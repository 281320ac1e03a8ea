// Contact views against Qt's stock model: a list of 10,000 contacts with
// 20,000 state changes, painting the visible list while scrolling, and a tree
// of 500 departments and 10,000 employees. The reference is QStandardItemModel
// behind a dynamically sorting QSortFilterProxyModel doing the same work.
#include "bench/support/BenchSupport.h"
#include "ui/contacts/NoScrollListBox.h"
#include "ui/contacts/QuorvixContacterListView.h"
#include "ui/contacts/QuorvixContacterTreeView.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int Contacts = 10000, Changes = 20000, Paints = 100, Departments = 500, TreeRounds = 5;

QString NameOf(int i)
{
    static const char* const parts[] = {"张", "李", "王", "赵", "刘", "陈", "杨", "黄"};
    return QString::fromUtf8(parts[i % 8]) + QString::fromUtf8(parts[(i / 8) % 8]) + QString::number(i);
}

// Sorts by the same rule as the views: state rank, then name in the locale.
class StateNameProxy : public QSortFilterProxyModel {
public:
    StateNameProxy() { m_collator.setCaseSensitivity(Qt::CaseSensitive); }
    mutable long long Comparisons = 0;

    bool lessThan(const QModelIndex& a, const QModelIndex& b) const override
    {
        ++Comparisons;
        const int ra = a.data(Qt::UserRole).toInt(), rb = b.data(Qt::UserRole).toInt();
        if (ra != rb)
            return ra > rb;
        return m_collator.compare(a.data().toString(), b.data().toString()) < 0;
    }

private:
    QCollator m_collator{QLocale()};
};

int Rank(int state)
{
    return state == stOnline ? 3 : state == stLeave ? 2 : 1;
}

double BuildOurTree()
{
    QElapsedTimer t;
    t.start();
    {
        TQuorvixContacterTreeView tree;
        tree.ResetTreeStyle();
        tree.AdjustPosition = true;
        tree.BeginUpdate();
        for (int d = 0; d < Departments; ++d) {
            auto* b = new TQuorvixBranch(QStringLiteral("D%1").arg(d));
            b->BranchID = QString::number(d);
            b->ParentID = d == 0 ? QString() : QString::number((d - 1) / 5);
            tree.AddBranch(b);
        }
        tree.NestBranches();
        for (int i = 0; i < Contacts; ++i) {
            auto* e = new TQuorvixEmployee(QStringLiteral("u%1").arg(i));
            e->BranchID = QString::number(i % Departments);
            e->DisplayName = NameOf(i);
            tree.AddEmployee(e)->SetLoginState(TQuorvixLoginState(i % 4));
        }
        tree.EndUpdate();
    }
    return t.nsecsElapsed() / 1e6;
}

// comparisons: set to the number of lessThan calls the proxy made.
double BuildQtTree(long long* comparisons)
{
    QElapsedTimer t;
    t.start();
    {
        QStandardItemModel treeModel;
        StateNameProxy treeProxy;
        treeProxy.setSourceModel(&treeModel);
        treeProxy.setDynamicSortFilter(true);
        treeProxy.sort(0);
        // The views find a contact by login; the reference keeps the same index.
        QHash<QString, QStandardItem*> byLogin;
        std::vector<QStandardItem*> deps;
        for (int d = 0; d < Departments; ++d) {
            auto* item = new QStandardItem(QStringLiteral("D%1").arg(d));
            item->setData(4, Qt::UserRole);
            (d == 0 ? treeModel.invisibleRootItem() : deps[size_t((d - 1) / 5)])->appendRow(item);
            deps.push_back(item);
        }
        for (int i = 0; i < Contacts; ++i) {
            auto* item = new QStandardItem(NameOf(i));
            item->setData(Rank(i % 4), Qt::UserRole);
            deps[size_t(i % Departments)]->appendRow(item);
            byLogin.insert(QStringLiteral("u%1").arg(i).toCaseFolded(), item);
        }
        *comparisons = treeProxy.Comparisons;
    }
    return t.nsecsElapsed() / 1e6;
}

void Report(const char* what, double ours, double qt)
{
    std::printf("%-44s ours %9.1f ms   Qt %9.1f ms   ratio %5.2f\n", what, ours, qt, qt > 0 ? ours / qt : 0.0);
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QElapsedTimer t;

    // 1. List: build, then state changes.
    std::vector<int> who(Changes), state(Changes);
    QRandomGenerator rng(7);
    for (int i = 0; i < Changes; ++i) {
        who[size_t(i)] = int(rng.bounded(Contacts));
        state[size_t(i)] = int(rng.bounded(4));
    }
    TQuorvixContacterListView view;
    view.resize(260, 700);
    view.show();
    t.start();
    for (int i = 0; i < Contacts; ++i) {
        auto* item = view.Items().GetObject(view.Items().Add(QStringLiteral("u%1").arg(i)));
        item->SetDisplayName(NameOf(i));
        item->SetLoginState(TQuorvixLoginState(i % 4));
    }
    const double buildOurs = t.nsecsElapsed() / 1e6;
    t.start();
    std::vector<double> changeTimes;
    changeTimes.reserve(Changes);
    for (int i = 0; i < Changes; ++i) {
        QElapsedTimer one;
        one.start();
        view.Items().Find(QStringLiteral("u%1").arg(who[size_t(i)]))->SetLoginState(TQuorvixLoginState(state[size_t(i)]));
        changeTimes.push_back(one.nsecsElapsed() / 1e6);
    }
    std::sort(changeTimes.begin(), changeTimes.end());
    const double worstChange = changeTimes.back(), p99Change = changeTimes[changeTimes.size() * 99 / 100];
    const double changeOurs = t.nsecsElapsed() / 1e6;

    QStandardItemModel model;
    StateNameProxy proxy;
    proxy.setSourceModel(&model);
    proxy.setDynamicSortFilter(true);
    proxy.sort(0);
    QHash<QString, QStandardItem*> byLogin;
    t.start();
    for (int i = 0; i < Contacts; ++i) {
        auto* item = new QStandardItem(NameOf(i));
        item->setData(Rank(i % 4), Qt::UserRole);
        model.appendRow(item);
        byLogin.insert(QStringLiteral("u%1").arg(i).toCaseFolded(), item);
    }
    const double buildQt = t.nsecsElapsed() / 1e6;
    t.start();
    for (int i = 0; i < Changes; ++i)
        byLogin.value(QStringLiteral("u%1").arg(who[size_t(i)]).toCaseFolded())->setData(Rank(state[size_t(i)]), Qt::UserRole);
    const double changeQt = t.nsecsElapsed() / 1e6;

    Report("build list of 10,000 contacts", buildOurs, buildQt);
    Report("20,000 state changes", changeOurs, changeQt);
    // The slowest one alone mostly measures the scheduler on a busy machine.
    std::printf("%-44s %.3f ms (99th percentile %.4f ms, mean %.4f ms)\n", "slowest single state change (ours)",
                worstChange, p99Change, changeOurs / Changes);

    // 2. Paint the visible list 100 times while scrolling.
    QImage canvas(view.size(), QImage::Format_RGB32);
    t.start();
    for (int i = 0; i < Paints; ++i) {
        view.SetTopIndex(i * 7);
        view.ListBox()->render(&canvas);
    }
    const double paintOurs = t.nsecsElapsed() / 1e6;
    QTreeView reference;
    reference.setModel(&proxy);
    reference.resize(view.size());
    reference.show();
    t.start();
    for (int i = 0; i < Paints; ++i) {
        reference.scrollTo(proxy.index(i * 7, 0), QAbstractItemView::PositionAtTop);
        reference.viewport()->render(&canvas);
    }
    const double paintQt = t.nsecsElapsed() / 1e6;
    Report("paint visible list 100 times while scrolling", paintOurs, paintQt);

    // 3. Tree of 500 departments and 10,000 employees. Whichever side runs
    // first pays for growing the heap and the other reuses the pages it
    // freed, so each side builds one untimed tree first, then the two take
    // turns and the median of each is reported.
    std::vector<double> oursTimes, qtTimes;
    long long qtComparisons = 0;
    for (int round = 0; round <= TreeRounds; ++round) {
        const double ours = BuildOurTree();
        const double qt = BuildQtTree(&qtComparisons);
        if (round > 0) {
            oursTimes.push_back(ours);
            qtTimes.push_back(qt);
        }
    }
    const double treeOurs = qxbench::Median(oursTimes), treeQt = qxbench::Median(qtTimes);
    Report("tree of 500 departments, 10,000 employees", treeOurs, treeQt);
    // The reference sorts too: its proxy maps each department on its first
    // insert and places every employee with a binary search.
    std::printf("%-44s %lld (tree times: median of %d rounds)\n", "Qt proxy comparisons per tree", qtComparisons,
                TreeRounds);
    return 0;
}
