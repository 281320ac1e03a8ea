/*
 * Tests of the contact tree view: two helpers build departments and employees through the view's
 * own add calls, and each test then checks what the view derives from them. The checks cover
 * nesting by parent id, per-department and overall online counts, the sort order inside a
 * department, the rows shown on expand and collapse, row layout, clicks on a row's icon areas,
 * re-sorting after renames, and a full Clear. Every test calls ResetTreeStyle first, and the
 * expectations assume rows 22 pixels high.
 */
#include "ContactTestSupport.h"
#include "ui/contacts/QuorvixContacterTreeView.h"
#include "ui/contacts/QuorvixNoScrollBarTreeView.h"
#include "ui/contacts/TreeViewScrollBar.h"
#include <gtest/gtest.h>

namespace {

// Sets both ids before AddBranch, so the view sees the branch's own id and its parent's id when it
// files it. If the parent is not listed yet, the branch stays at the root until NestBranches runs.
TQuorvixBranch* Branch(TQuorvixContacterTreeView& view, const QString& name, const QString& id, const QString& parent)
{
    auto* b = new TQuorvixBranch(name);
    b->BranchID = id;
    b->ParentID = parent;
    view.AddBranch(b);
    return b;
}

// Sets the login state only after AddEmployee. The state change is therefore made on an employee
// the view already lists, and the online counts and the ordering checked below follow it.
TQuorvixEmployee* Employee(TQuorvixContacterTreeView& view, const QString& login, const QString& name,
                           const QString& branch, TQuorvixLoginState state)
{
    auto* e = new TQuorvixEmployee(login);
    e->BranchID = branch;
    e->DisplayName = name;
    view.AddEmployee(e);
    e->SetLoginState(state);
    return e;
}

}  // namespace

TEST(ContacterTreeView, ThreeLevelsCountSortExpandAndRefuseACycle)
{
    TQuorvixContacterTreeView view;
    view.ResetTreeStyle();
    view.AdjustPosition = true;
    // The grandchild arrives before its parent and is nested afterwards.
    TQuorvixBranch* team = Branch(view, "Team", "3", "2");
    TQuorvixBranch* top = Branch(view, "Company", "1", "");
    TQuorvixBranch* sales = Branch(view, "Sales", "2", "1");
    // Department "2" is not listed yet, so the team still sits at the root.
    EXPECT_EQ(team->Node->Level(), 0);
    Employee(view, "t1", "Tom", "3", stOnline);
    Employee(view, "t2", "Ann", "3", stOffline);
    Employee(view, "s1", "Sue", "2", stLeave);
    Employee(view, "c1", "Cy", "1", stHidden);
    view.NestBranches();  // after the employees: counts follow the move
    EXPECT_EQ(team->Node->Parent, sales->Node);
    EXPECT_EQ(sales->Node->Parent, top->Node);
    // Counts include sub-departments. The company's 4 are Tom and Ann from the team, Sue from
    // sales and Cy. Online 2 is Tom plus Sue, who is on leave. Cy is hidden and is not counted, as
    // the later online total of 5 confirms.
    EXPECT_EQ(top->TotalCount, 4);
    EXPECT_EQ(top->OnlineCount, 2);
    EXPECT_EQ(sales->TotalCount, 3);
    EXPECT_EQ(team->TotalCount, 2);
    EXPECT_EQ(team->OnlineCount, 1);
    EXPECT_EQ(view.OnlineNumeric, 2u);

    // Sorting within a department: online, leave, offline/hidden, by name.
    Employee(view, "t3", "Bob", "3", stLeave);
    Employee(view, "t4", "Al", "3", stOnline);
    auto order = [&] {
        QStringList l;
        for (int i = 0; i < team->Node->EmployeeChildren; ++i)
            l << team->Node->Children[size_t(i)]->Employee->LoginName;
        return l;
    };
    // Online employees come first, sorted by name: Al (t4), then Tom (t1). Bob follows on leave,
    // then Ann offline.
    EXPECT_EQ(order(), QStringList({"t4", "t1", "t3", "t2"}));
    // The lookup ignores case, so "T2" finds t2. Once online, Ann sorts between Al and Tom.
    view.FindEmployee("T2")->SetLoginState(stOnline);
    EXPECT_EQ(order(), QStringList({"t4", "t2", "t1", "t3"}));
    // Online now counts t1, t2 and t4, plus t3 and s1, who are on leave: 5 of the 6. Only Cy, who
    // is hidden, is left out.
    EXPECT_EQ(top->OnlineCount, 5);

    // Expand and collapse change the rows shown and the tree's height.
    EXPECT_EQ(view.Tree()->ExpandedItemCount(), 1);
    view.ExpandBranches(true);
    // Three department rows plus six employee rows.
    EXPECT_EQ(view.Tree()->ExpandedItemCount(), 3 + 6);
    EXPECT_EQ(view.Tree()->height(), 9 * 22);
    // Collapsing sales leaves three rows: the company, its own employee Cy, and the closed Sales
    // row.
    view.SetExpanded(sales->Node, false);
    EXPECT_EQ(view.Tree()->ExpandedItemCount(), 1 + 1 + 1);

    // A parent id naming a descendant is refused; the tree stays whole.
    top->ParentID = "3";
    view.NestBranches();
    EXPECT_EQ(top->Node->Level(), 0);
    EXPECT_EQ(team->Node->Parent, sales->Node);
    // After the refused move, all six employees are still counted under the company.
    EXPECT_EQ(top->TotalCount, 6);

    // Removing a department keeps its employees (at the root) and the counts right.
    view.RemoveBranch(sales);
    EXPECT_EQ(view.GetEmployeeNodeCount(), 6);
    EXPECT_EQ(view.FindEmployee("t1")->Node->Level(), 0);
    // Sales is removed together with the team nested in it, so only the company is left in Branchs
    // and team members such as t1 move to the root. The company keeps only Cy, who is hidden, so
    // its online count is 0.
    EXPECT_EQ(top->TotalCount, 1);
    EXPECT_EQ(top->OnlineCount, 0);
    EXPECT_EQ(view.Branchs().size(), 1u);
    EXPECT_EQ(view.FindEmployee("nobody"), nullptr);
}

TEST(ContacterTreeView, DepartmentCaptionAndUnindentedLayout)
{
    TQuorvixContacterTreeView view;
    view.ResetTreeStyle();
    view.resize(300, 200);
    TQuorvixBranch* sales = Branch(view, "Sales", "1", "");
    for (int i = 0; i < 10; ++i)
        Employee(view, QStringLiteral("e%1").arg(i), "", "1", i < 3 ? stOnline : stOffline);
    QString caption, state, sig;
    view.Tree()->NodeTexts(sales->Node, caption, state, sig);
    // The caption shows online over total: 3 of the 10 employees are online.
    EXPECT_EQ(caption, "Sales(3/10)");
    TQuorvixBranch* empty = Branch(view, "Empty", "2", "");
    view.Tree()->NodeTexts(empty->Node, caption, state, sig);
    // A department with no employees gets no count suffix.
    EXPECT_EQ(caption, "Empty");

    view.ShowLine = view.ShowBranchImage = false;
    view.ExpandBranches(true);
    const QRect row(0, 0, 300, 22);
    // With lines and branch images off, the department text starts at 18. In the same 300-wide
    // row, the employee's head image starts at 16 and its text at 39.
    EXPECT_EQ(view.Tree()->LayoutNode(sales->Node, row, 40).TextClip.left(), 18);
    const TTreeNodeLayout e = view.Tree()->LayoutNode(view.FindEmployee("e1")->Node, row, 40);
    EXPECT_EQ(e.HeadImage.left(), 16);
    EXPECT_EQ(e.TextClip.left(), 39);
    // Adding a listed login again gives the listed employee.
    auto* again = new TQuorvixEmployee("E1");
    // Logins match without regard to case, so "E1" is the listed e1. AddEmployee returns that
    // listed employee and the count stays at 10.
    EXPECT_EQ(view.AddEmployee(again), view.FindEmployee("e1"));
    EXPECT_EQ(view.GetEmployeeNodeCount(), 10);
}

TEST(ContacterTreeView, IconClickOnReleaseAfterItemClickOnPress)
{
    TQuorvixContacterTreeView view;
    view.ResetTreeStyle();
    view.resize(300, 200);
    view.show();
    Branch(view, "D", "1", "");
    TQuorvixEmployee* e = Employee(view, "x", "X", "1", stOnline);
    // HasTelephone gives the row a telephone area to click.
    e->HasTelephone = true;
    view.ExpandBranches(true);
    std::vector<int> events;
    view.OnItemClick = [&](TQuorvixEmployee*) { events.push_back(-1); };
    view.OnItemIconButtonClick = [&](TQuorvixContacterTreeView*, TQuorvixEmployee*,
                                     TQuorvixContacterTreeNodeIconButtonType t) { events.push_back(t); };
    const QRect tel = view.Tree()->NodeLayout(e->Node).Areas[caTelephone];
    // The area sits at the right of the employee row, under the 22-pixel department row: x = 300 -
    // 20 - 2 = 278, y = 22 + 3 - 2 = 23, and it is 20 pixels square.
    EXPECT_EQ(tel, QRect(300 - 20 - 2, 22 + 3 - 2, 20, 20));
    contacttest::Click(view.Tree(), tel.center());
    // The item click is recorded before the icon click, and the clicked employee ends up selected.
    EXPECT_EQ(events, std::vector<int>({-1, itTel}));
    EXPECT_EQ(view.GetSelectedEmployee(), e);
}

// The order follows names however they were replaced: assigned, edited in
// place, blanked (then the login counts, after the named ones).
TEST(ContacterTreeView, RenamedEmployeesMoveToTheirNewPlace)
{
    TQuorvixContacterTreeView view;
    view.ResetTreeStyle();
    view.AdjustPosition = true;
    TQuorvixBranch* d = Branch(view, "D", "1", "");
    TQuorvixEmployee* a = Employee(view, "a", "Amy", "1", stOnline);
    TQuorvixEmployee* b = Employee(view, "b", "Bea", "1", stOnline);
    TQuorvixEmployee* c = Employee(view, "c", "Cat", "1", stOnline);
    auto order = [&] {
        QStringList l;
        for (int i = 0; i < d->Node->EmployeeChildren; ++i)
            l << d->Node->Children[size_t(i)]->Employee->LoginName;
        return l;
    };
    ASSERT_EQ(order(), QStringList({"a", "b", "c"}));
    // Assigning DisplayName directly does not move the row. Reposition re-sorts it, here putting
    // Dan after Bea and Cat.
    a->DisplayName = "Dan";
    a->Reposition();
    EXPECT_EQ(order(), QStringList({"b", "c", "a"}));
    c->DisplayName[0] = QChar('A');  // "Aat", edited in place
    c->Reposition();
    EXPECT_EQ(order(), QStringList({"c", "b", "a"}));
    // A name made only of spaces counts as blank, so c goes after the named ones.
    c->DisplayName = "  ";
    c->Reposition();
    EXPECT_EQ(order(), QStringList({"b", "a", "c"}));
    // Unnamed ones go by login among themselves.
    b->DisplayName.clear();
    b->Reposition();
    // The named a (Dan) comes first, then the unnamed b and c in login order.
    EXPECT_EQ(order(), QStringList({"a", "b", "c"}));
    c->LoginName = "0c";
    c->Reposition();
    // By login, "0c" sorts before "b".
    EXPECT_EQ(order(), QStringList({"a", "0c", "b"}));
    // A state change still moves a renamed employee.
    a->SetLoginState(stOffline);
    // Going offline puts a after both online ones, which are unnamed and so ordered by login.
    EXPECT_EQ(order(), QStringList({"0c", "b", "a"}));
}

TEST(ContacterTreeView, ClearDropsEverythingAndTheViewIsUsableAgain)
{
    TQuorvixContacterTreeView view;
    view.ResetTreeStyle();
    view.resize(300, 200);
    view.show();
    // With flashing on, an online employee's caption flashes. Employees with odd numbers are
    // online, so e1 flashes.
    view.FlashCaptionOnOnline = true;
    Branch(view, "D", "1", "");
    for (int i = 0; i < 30; ++i)
        Employee(view, QStringLiteral("e%1").arg(i), "", "1", i % 2 ? stOnline : stOffline);
    view.ExpandBranches(true);
    // Odd i is online: 15 of the 30.
    ASSERT_EQ(view.OnlineNumeric, 15u);
    ASSERT_TRUE(view.ScrollBar()->Geometry().Visible);
    TQuorvixEmployee* flashing = view.FindEmployee("e1");
    ASSERT_TRUE(flashing->CaptionFlashing());
    // Selecting the flashing row and hovering over it leaves selection and hover state for Clear
    // to drop.
    view.Select(flashing->Node);
    contacttest::Mouse(view.Tree(), QEvent::MouseMove, view.Tree()->NodeRect(flashing->Node).center());

    // After Clear, the counts, lookups, selection, visible rows and scroll bar must all read
    // empty.
    view.Clear();
    EXPECT_EQ(view.OnlineNumeric, 0u);
    EXPECT_EQ(view.GetEmployeeNodeCount(), 0);
    EXPECT_TRUE(view.Branchs().empty());
    EXPECT_EQ(view.Selected(), nullptr);
    EXPECT_EQ(view.FindEmployee("e1"), nullptr);
    EXPECT_TRUE(view.VisibleNodes().empty());
    EXPECT_FALSE(view.ScrollBar()->Geometry().Visible);
    // Pending flash ticks and mouse moves find nothing of the old rows.
    QCoreApplication::processEvents();
    contacttest::Mouse(view.Tree(), QEvent::MouseMove, QPoint(50, 30));

    // A department with the same id can be added again, and its counts start from zero.
    TQuorvixBranch* again = Branch(view, "D", "1", "");
    Employee(view, "e1", "Eve", "1", stOnline);
    EXPECT_EQ(again->TotalCount, 1);
    EXPECT_EQ(again->OnlineCount, 1);
    EXPECT_EQ(view.OnlineNumeric, 1u);
}
