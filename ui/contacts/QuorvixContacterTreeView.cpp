/*
 * Keeps an organisation tree of department and employee nodes under a root that is never shown;
 * each node owns its children through unique_ptr. Departments and employees are also held in their
 * own lists, with case-folded maps from department id to the first department carrying it and from
 * login to employee. In every node the employee children come first, counted by EmployeeChildren,
 * and the sub-departments follow; sorting and binary search touch only that employee prefix. Each
 * department keeps online and total counts of the employees beneath it, updated by walking up the
 * ancestors. Structural changes mark the flat list of visible rows stale and, outside a bulk
 * update, refresh the scroll bar and repaint; the mouse handlers map the pointer onto that flat
 * list.
 */
#include "ui/contacts/QuorvixContacterTreeView.h"
#include "ui/contacts/ContactPainter.h"
#include "ui/contacts/QuorvixNoScrollBarTreeView.h"
#include "ui/contacts/TreeViewScrollBar.h"
#include <QFont>
#include <algorithm>
#include <iterator>

TQuorvixContacterTreeView::TQuorvixContacterTreeView(QWidget* parent) : TQuorvixContactViewBase(parent)
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    m_tree = new TQuorvixNoScrollBarTreeView(this);
    m_scrollBar = new TTreeViewScrollBar(this, &ScrollPictures, m_tree);
    resize(200, 300);
    m_tree->setGeometry(0, 0, width(), 0);
}

TQuorvixContacterTreeView::~TQuorvixContacterTreeView()
{
    // Clear stops the flashes and takes every employee out of the online count before the nodes
    // go.
    Clear();
}

TPictureScrollBar* TQuorvixContacterTreeView::PictureScrollBar() const
{
    return m_scrollBar;
}

void TQuorvixContacterTreeView::RepaintInner()
{
    m_tree->update();
}

void TQuorvixContacterTreeView::RepaintTree()
{
    m_tree->update();
}

void TQuorvixContacterTreeView::resizeEvent(QResizeEvent*)
{
    m_scrollBar->UpdateScrollBar();
}

void TQuorvixContacterTreeView::ChangeOwnPictures(TColor color)
{
    // The department expand buttons are recoloured along with the pictures the base recolours.
    RecolorPicture(BranchClosedButtonPicture, color);
    RecolorPicture(BranchOpenedButtonPicture, color);
}

void TQuorvixContacterTreeView::SetCaptionStyle(TQuorvixContacterListItemCaptionStyle style)
{
    m_captionStyle = style;
    m_tree->update();
}

void TQuorvixContacterTreeView::ResetTreeStyle()
{
    QFont f = m_tree->font();
    f.setFamily(QStringLiteral("宋体"));
    f.setPointSize(10);
    m_tree->setFont(f);
    // The fixed font and a 22-pixel row height are set together, then the scroll bar is laid out
    // again for the new height.
    m_tree->ItemHeight = 22;
    m_scrollBar->LayingOut = false;
    m_scrollBar->UpdateScrollBar();
}

int TQuorvixContacterTreeView::GetScrollBarTop() const
{
    return m_scrollBar->TreeTop();
}

void TQuorvixContacterTreeView::SetScrollBarTop(int top)
{
    m_scrollBar->SetTreeTop(top);
    m_scrollBar->UpdateScrollBar();
}

void TQuorvixContacterTreeView::BeginUpdate()
{
    ++m_updateDepth;
    // Painting of the inner tree is switched off for the whole bulk update.
    m_tree->setUpdatesEnabled(false);
}

void TQuorvixContacterTreeView::EndUpdate()
{
    // As in the list view, an EndUpdate at depth 0 is ignored and only the outermost call does the
    // work.
    if (m_updateDepth > 0 && --m_updateDepth == 0) {
        m_tree->setUpdatesEnabled(true);
        // A sort deferred by EmployeeStateChanged runs once here.
        if (m_sortPending)
            SortDepartments(false);  // employees at root level keep their place
        StructureChanged();
    }
}

// ---- structure ----

void TQuorvixContacterTreeView::StructureChanged()
{
    // The visible list is marked stale even during a bulk update, so the next read rebuilds it;
    // only the refresh and the repaint wait.
    m_visibleDirty = true;
    if (m_updateDepth > 0)
        return;
    m_scrollBar->UpdateScrollBar();
    m_tree->update();
}

const std::vector<TQuorvixTreeNode*>& TQuorvixContacterTreeView::VisibleNodes() const
{
    // Preorder walk with an explicit stack. Children are pushed in reverse so they pop in order,
    // and a collapsed node's children are skipped. Example: root [E1, D1 expanded with [E2]] gives
    // E1, D1, E2; the root itself is never a row.
    if (m_visibleDirty) {
        m_visible.clear();
        std::vector<const TQuorvixTreeNode*> stack;
        auto pushChildren = [&](const TQuorvixTreeNode* n) {
            for (auto it = n->Children.rbegin(); it != n->Children.rend(); ++it)
                stack.push_back(it->get());
        };
        pushChildren(&m_root);
        while (!stack.empty()) {
            const TQuorvixTreeNode* n = stack.back();
            stack.pop_back();
            m_visible.push_back(const_cast<TQuorvixTreeNode*>(n));
            if (n->Expanded)
                pushChildren(n);
        }
        m_visibleDirty = false;
    }
    return m_visible;
}

int TQuorvixContacterTreeView::RowOf(const TQuorvixTreeNode* node) const
{
    const auto& nodes = VisibleNodes();
    const auto it = std::find(nodes.begin(), nodes.end(), node);
    // A linear search; −1 means the node is not visible.
    return it == nodes.end() ? -1 : int(it - nodes.begin());
}

void TQuorvixContacterTreeView::InvalidateNode(const TQuorvixTreeNode* node)
{
    // During a bulk update nothing is painted node by node; an empty rectangle means there is
    // nothing on screen to repaint.
    if (!node || m_updateDepth > 0)
        return;
    const QRect r = m_tree->NodeRect(node);
    if (!r.isEmpty())
        m_tree->update(r);
}

std::unique_ptr<TQuorvixTreeNode> TQuorvixContacterTreeView::Detach(TQuorvixTreeNode* node)
{
    TQuorvixTreeNode* parent = node->Parent;
    const int i = node->IndexInParent();
    // Precondition: the node has a parent. The parent gives up ownership, and the caller holds the
    // subtree.
    std::unique_ptr<TQuorvixTreeNode> owned = std::move(parent->Children[size_t(i)]);
    parent->Children.erase(parent->Children.begin() + i);
    // The employee prefix shrinks with it, so later binary searches stay inside the employees.
    if (node->Employee)
        --parent->EmployeeChildren;
    node->Parent = nullptr;
    return owned;
}

void TQuorvixContacterTreeView::Reparent(TQuorvixTreeNode* node, TQuorvixTreeNode* newParent)
{
    std::unique_ptr<TQuorvixTreeNode> owned = Detach(node);
    node->Parent = newParent;
    if (node->Employee) {
        // An employee joins at the front of the prefix, unsorted until it is placed; a department
        // joins at the end, after the other departments.
        newParent->Children.insert(newParent->Children.begin(), std::move(owned));
        ++newParent->EmployeeChildren;
    } else {
        newParent->Children.push_back(std::move(owned));
    }
}

void TQuorvixContacterTreeView::AddToAncestors(TQuorvixTreeNode* node, int online, int total)
{
    // The walk stops at the first ancestor that is not a department, which is the root.
    for (TQuorvixTreeNode* p = node->Parent; p && p->Branch; p = p->Parent) {
        p->Branch->OnlineCount += online;
        p->Branch->TotalCount += total;
        InvalidateNode(p);
    }
}

void TQuorvixContacterTreeView::RecountBranches()
{
    // Counts are rebuilt from scratch because Reparent moves nodes without adjusting them.
    for (const auto& b : m_branchs)
        b->OnlineCount = b->TotalCount = 0;
    for (const auto& e : m_employees)
        AddToAncestors(e->Node, TContactPainter::IsOnline(e->LoginState()) ? 1 : 0, 1);
}

TQuorvixBranch* TQuorvixContacterTreeView::FindBranchByID(const QString& id, const TQuorvixBranch* except) const
{
    // The fast path returns the first department with the id, or null. Only when that first one is
    // the asker is the list scanned for another. Example: two departments with id A; asking with
    // except = the first returns the second.
    TQuorvixBranch* first = m_firstByID.value(id.toCaseFolded(), nullptr);
    if (first != except || !first)
        return first;
    // The first one is the asker itself: look for another.
    for (const auto& b : m_branchs)
        if (b.get() != except && b->Node && b->BranchID.compare(id, Qt::CaseInsensitive) == 0)
            return b.get();
    return nullptr;
}

void TQuorvixContacterTreeView::AddBranch(TQuorvixBranch* branch)
{
    // A new department first goes under the root and then moves below its parent if one is known;
    // its parent is collapsed. Only the first department with an id enters the map.
    branch->TreeView = this;
    auto node = std::make_unique<TQuorvixTreeNode>();
    node->Branch = branch;
    node->Parent = &m_root;
    branch->Node = node.get();
    m_root.Children.push_back(std::move(node));
    m_branchs.emplace_back(branch);
    const QString key = branch->BranchID.toCaseFolded();
    if (!m_firstByID.contains(key))
        m_firstByID.insert(key, branch);
    // The department itself is excluded from the search, so an id equal to its own parent id never
    // nests it inside itself.
    if (TQuorvixBranch* parent = FindBranchByID(branch->ParentID, branch)) {
        Reparent(branch->Node, parent->Node);
        parent->Node->Expanded = false;
    }
    StructureChanged();
}

void TQuorvixContacterTreeView::NestBranches()
{
    // This second pass nests departments that were added before their parents.
    for (const auto& b : m_branchs) {
        if (!b->Node)
            continue;
        TQuorvixBranch* parent = FindBranchByID(b->ParentID, b.get());
        if (!parent || b->Node->Parent == parent->Node)
            continue;
        // A parent id naming the department's own descendant would cut the
        // subtree off the tree: refused, the department stays where it is.
        if (b->Node->IsAncestorOf(parent->Node))
            continue;
        Reparent(b->Node, parent->Node);
        parent->Node->Expanded = false;
    }
    // The moves above did not carry counts, so all of them are rebuilt.
    RecountBranches();
    StructureChanged();
}

void TQuorvixContacterTreeView::RemoveBranch(TQuorvixBranch* branch)
{
    if (!branch || !branch->Node)
        return;
    TQuorvixTreeNode* node = branch->Node;
    // Employees below are owned by the employee list: they move to the root.
    std::vector<TQuorvixEmployee*> moved;
    // The employees below are collected first and then moved, so the ancestor test runs on the
    // tree as it stood.
    for (const auto& e : m_employees)
        if (node->IsAncestorOf(e->Node))
            moved.push_back(e.get());
    for (TQuorvixEmployee* e : moved) {
        // Subtracting before the move takes each employee off every department above the removed
        // one.
        AddToAncestors(e->Node, TContactPainter::IsOnline(e->LoginState()) ? -1 : 0, -1);
        Reparent(e->Node, &m_root);
    }
    // A selection inside the removed subtree would point at freed nodes.
    if (m_selected && (m_selected == node || node->IsAncestorOf(m_selected)))
        m_selected = nullptr;
    // Departments below lose their node with it and leave the list.
    std::vector<TQuorvixBranch*> gone;
    for (const auto& b : m_branchs)
        if (b->Node == node || node->IsAncestorOf(b->Node))
            gone.push_back(b.get());
    // The subtree is detached first. Its departments leave the list and the map, and then the
    // nodes themselves are freed.
    std::unique_ptr<TQuorvixTreeNode> owned = Detach(node);
    for (TQuorvixBranch* b : gone) {
        b->Node = nullptr;
        // Removing a key can drop an id that a surviving department also carries, so the map is
        // refilled below from the first remaining department for each id.
        m_firstByID.remove(b->BranchID.toCaseFolded());
        m_branchs.erase(std::find_if(m_branchs.begin(), m_branchs.end(), [&](auto& p) { return p.get() == b; }));
    }
    owned.reset();
    for (const auto& b : m_branchs) {
        const QString key = b->BranchID.toCaseFolded();
        if (!m_firstByID.contains(key))
            m_firstByID.insert(key, b.get());
    }
    RecountBranches();
    StructureChanged();
}

void TQuorvixContacterTreeView::ExpandBranches(bool expanded)
{
    for (const auto& b : m_branchs)
        if (b->Node)
            b->Node->Expanded = expanded;
    StructureChanged();
}

TQuorvixEmployee* TQuorvixContacterTreeView::AddEmployee(TQuorvixEmployee* employee)
{
    const QString loginKey = employee->LoginName.toCaseFolded();
    // Logins are matched ignoring case. A duplicate object is deleted and the one already listed
    // is returned, so callers must use the return value.
    if (TQuorvixEmployee* existing = m_byLogin.value(loginKey, nullptr)) {
        if (existing != employee)
            delete employee;
        return existing;
    }
    employee->TreeView = this;
    auto node = std::make_unique<TQuorvixTreeNode>();
    node->Employee = employee;
    employee->Node = node.get();
    TQuorvixTreeNode* parent = &m_root;
    // An employee goes under its department, collapsing it, or under the root when none matches;
    // it joins at the front of the employee prefix.
    if (TQuorvixBranch* b = FindBranchByID(employee->BranchID, nullptr)) {
        parent = b->Node;
        parent->Expanded = false;
    }
    node->Parent = parent;
    parent->Children.insert(parent->Children.begin(), std::move(node));
    ++parent->EmployeeChildren;
    m_employees.emplace_back(employee);
    m_byLogin.insert(loginKey, employee);
    // The total is counted first, and the online count only if the employee starts online.
    AddToAncestors(employee->Node, 0, 1);
    if (TContactPainter::IsOnline(employee->LoginState())) {
        ++OnlineNumeric;
        AddToAncestors(employee->Node, 1, 0);
    }
    StructureChanged();
    return employee;
}

void TQuorvixContacterTreeView::DeleteEmployee(TQuorvixEmployee* employee)
{
    // From the back: the newest employees are the likeliest to go first.
    const auto rit =
        std::find_if(m_employees.rbegin(), m_employees.rend(), [&](auto& p) { return p.get() == employee; });
    if (rit == m_employees.rend())
        return;
    // A reverse iterator's base points one past its element, so prev gives the matching forward
    // iterator.
    const auto it = std::prev(rit.base());
    employee->StopFlashes();
    const bool online = TContactPainter::IsOnline(employee->LoginState());
    if (online)
        --OnlineNumeric;
    AddToAncestors(employee->Node, online ? -1 : 0, -1);
    if (m_hotEmployee == employee) {
        m_hotEmployee = nullptr;
        HideHoverHint();
    }
    if (m_selected == employee->Node)
        m_selected = nullptr;
    // The node is freed while the employee is still listed; its login is read for the map before
    // erase destroys it.
    Detach(employee->Node).reset();
    employee->Node = nullptr;
    m_byLogin.remove(employee->LoginName.toCaseFolded());
    m_employees.erase(it);
    StructureChanged();
}

TQuorvixEmployee* TQuorvixContacterTreeView::FindEmployee(const QString& loginName) const
{
    return m_byLogin.value(loginName.toCaseFolded(), nullptr);
}

TQuorvixEmployee* TQuorvixContacterTreeView::GetSelectedEmployee() const
{
    return m_selected ? m_selected->Employee : nullptr;
}

void TQuorvixContacterTreeView::Clear()
{
    // All at once: the departments go too, so no counts are walked up and
    // nothing is laid out per employee.
    if (m_hotEmployee) {
        m_hotEmployee = nullptr;
        HideHoverHint();
    }
    for (const auto& e : m_employees) {
        e->StopFlashes();
        if (TContactPainter::IsOnline(e->LoginState()))
            --OnlineNumeric;
        e->Node = nullptr;
    }
    m_byLogin.clear();
    m_employees.clear();
    for (const auto& b : m_branchs)
        b->Node = nullptr;
    // Clearing the root's children frees every node at once; the counters reset with it.
    m_root.Children.clear();
    m_root.EmployeeChildren = 0;
    m_branchs.clear();
    m_firstByID.clear();
    m_selected = nullptr;
    StructureChanged();
}

void TQuorvixContacterTreeView::ToggleBranch(TQuorvixTreeNode* node)
{
    if (!node || !node->Branch)
        return;
    SetExpanded(node, !node->Expanded);
    if (OnBranchToggled)
        OnBranchToggled(node->Branch);
}

void TQuorvixContacterTreeView::SetExpanded(TQuorvixTreeNode* node, bool expanded)
{
    if (!node || node->Expanded == expanded)
        return;
    // The visible count is taken before expanding so the number of rows that appear can be
    // measured.
    const int before = int(VisibleNodes().size());
    node->Expanded = expanded;
    StructureChanged();
    if (!expanded || node->Children.empty())
        return;
    // Expanding a department near the bottom brings its new rows into view.
    const QRect r = m_tree->NodeRect(node);
    // Node rectangles are in tree coordinates, and adding the scroll top gives the on-screen
    // position. Example: three new rows at 22 pixels each scroll the tree up by 66.
    if (r.bottom() + 1 + GetScrollBarTop() > height() - m_tree->ItemHeight) {
        const int added = (int(VisibleNodes().size()) - before) * m_tree->ItemHeight;
        SetScrollBarTop(GetScrollBarTop() - added);
    }
}

void TQuorvixContacterTreeView::Select(TQuorvixTreeNode* node)
{
    if (node == m_selected)
        return;
    if (m_selected)
        InvalidateNode(m_selected);
    m_selected = node;
    if (!node)
        return;
    InvalidateNode(node);
    const QRect r = m_tree->NodeRect(node);
    // A selection just off either edge scrolls by one row only.
    if (r.bottom() + 1 + GetScrollBarTop() > height())
        m_scrollBar->SetTreeTop(GetScrollBarTop() - m_tree->ItemHeight);
    if (r.top() + GetScrollBarTop() < 0)
        m_scrollBar->SetTreeTop(GetScrollBarTop() + m_tree->ItemHeight);
    m_scrollBar->UpdateScrollBar();
    // Only employee selections fire OnSelectItemChanged; selecting a department just moves the
    // highlight.
    if (node->Employee && OnSelectItemChanged)
        OnSelectItemChanged(node->Employee);
}

// ---- state and order ----

void TQuorvixContacterTreeView::SortIntoPlace(TQuorvixEmployee* employee, bool redraw)
{
    // Placed is set even when AdjustPosition is off, so a later sort still treats the employee as
    // placed.
    employee->Placed = true;
    if (!AdjustPosition)
        return;
    TQuorvixTreeNode* node = employee->Node;
    TQuorvixTreeNode* parent = node->Parent;
    // Employees directly under the root are never moved here.
    if (!parent || !parent->Branch)
        return;  // employees at root level keep their place
    auto& kids = parent->Children;
    const int own = node->IndexInParent();
    const TContactSortKey& key = employee->SortKey();
    // Binary search over the other employees of the department, which stay in order.
    const int pos = Order().UpperBound(key, 0, parent->EmployeeChildren - 1, [&](int j) -> const TContactSortKey& {
        return kids[size_t(j < own ? j : j + 1)]->Employee->SortKey();
    });
    if (pos == own)
        return;
    std::unique_ptr<TQuorvixTreeNode> owned = std::move(kids[size_t(own)]);
    kids.erase(kids.begin() + own);
    kids.insert(kids.begin() + pos, std::move(owned));
    // With redraw false, only the visible list is marked stale, and nothing is refreshed or
    // painted.
    if (parent->Expanded && redraw)
        StructureChanged();
    else if (parent->Expanded)
        m_visibleDirty = true;
}

void TQuorvixContacterTreeView::SortAllEmployees()
{
    SortDepartments(true);
}

void TQuorvixContacterTreeView::SortDepartments(bool includeRoot)
{
    m_sortPending = false;
    // Only department children, which follow the employee prefix, are walked into; the root's
    // employees are sorted only when includeRoot is set.
    std::vector<TQuorvixTreeNode*> pending{&m_root};
    while (!pending.empty()) {
        TQuorvixTreeNode* node = pending.back();
        pending.pop_back();
        auto& kids = node->Children;
        if (includeRoot || node != &m_root)
            std::stable_sort(kids.begin(), kids.begin() + node->EmployeeChildren, [this](const auto& a, const auto& b) {
                return Order().Less(a->Employee->SortKey(), b->Employee->SortKey());
            });
        for (size_t i = size_t(node->EmployeeChildren); i < kids.size(); ++i)
            pending.push_back(kids[i].get());
    }
    for (const auto& e : m_employees)
        e->Placed = true;
    StructureChanged();
}

void TQuorvixContacterTreeView::EmployeeStateChanged(TQuorvixEmployee* employee, TQuorvixLoginState old)
{
    const bool was = TContactPainter::IsOnline(old), is = TContactPainter::IsOnline(employee->LoginState());
    if (is && !was) {
        ++OnlineNumeric;
        if (OnItemOnline)
            OnItemOnline(employee);
        AddToAncestors(employee->Node, 1, 0);
    } else if (was && !is) {
        --OnlineNumeric;
        if (OnItemOffline)
            OnItemOffline(employee);
        AddToAncestors(employee->Node, -1, 0);
    }
    InvalidateNode(employee->Node);
    // During a bulk update each employee is only marked placed; one sort of all departments runs
    // at the outermost EndUpdate.
    if (m_updateDepth > 0 && AdjustPosition) {
        // A bulk fill: the departments are sorted once when it ends.
        employee->Placed = true;
        m_sortPending = true;
        return;
    }
    SortIntoPlace(employee);
}

void TQuorvixContacterTreeView::ResortBranchChildren(TQuorvixBranch* branch)
{
    if (!branch || !branch->Node)
        return;
    std::vector<TQuorvixEmployee*> order;
    for (const auto& c : branch->Node->Children)
        if (c->Employee)
            order.push_back(c->Employee);
    // Online employees are placed again first and then those on leave; employees in other states
    // are not moved here.
    for (TQuorvixLoginState s : {stOnline, stLeave})
        for (TQuorvixEmployee* e : order)
            if (e->LoginState() == s)
                SortIntoPlace(e);
    StructureChanged();
}

// ---- mouse ----

namespace {
TQuorvixContacterTreeNodeIconButtonType TreeButtonType(TContactHotArea a)
{
    switch (a) {
    case TContactHotArea::Camera: return itCamera;
    case TContactHotArea::Telephone: return itTel;
    case TContactHotArea::MobilePhone: return itMobile;
    case TContactHotArea::Email: return itEmail;
    case TContactHotArea::SMS: return itSMS;
    default: return itHeadImage;
    }
}
}  // namespace

TQuorvixTreeNode* TQuorvixContacterTreeView::NodeAt(const QPoint& p) const
{
    const auto& nodes = VisibleNodes();
    if (p.y() < 0)
        return nullptr;
    // Negative y is refused before dividing because integer division rounds toward zero: y = −10
    // would give row 0. Example: y = 50 with 22-pixel rows gives row 2.
    const int row = p.y() / m_tree->ItemHeight;
    return row < int(nodes.size()) ? nodes[size_t(row)] : nullptr;
}

void TQuorvixContacterTreeView::SetHot(TQuorvixEmployee* employee, TContactHotArea area)
{
    if (employee->HotArea == area)
        return;
    if (IsButtonArea(employee->HotArea) || IsButtonArea(area))
        InvalidateNode(employee->Node);
    employee->HotArea = area;
    if (area != TContactHotArea::None)
        m_hotEmployee = employee;
    else if (m_hotEmployee == employee)
        m_hotEmployee = nullptr;
}

void TQuorvixContacterTreeView::TreeMouseMove(const QPoint& p)
{
    m_lastMouse = p;
    TQuorvixTreeNode* node = NodeAt(p);
    // Below the last row nothing changes, and the hot employee and the hint stay as they were.
    if (!node)
        return;
    if (m_hotEmployee && m_hotEmployee->Node != node) {
        TQuorvixEmployee* old = m_hotEmployee;
        const bool caption = old->HotArea == TContactHotArea::Caption;
        SetHot(old, TContactHotArea::None);
        if (caption && OnItemMouseLeave)
            OnItemMouseLeave(old);
    }
    TQuorvixEmployee* e = node->Employee;
    if (!e) {
        HideHoverHint();
        return;
    }
    const TContactHotArea old = e->HotArea;
    const TContactHotArea now = m_tree->NodeLayout(node).HitTest(p);
    if (now == old)
        return;
    if (old != TContactHotArea::None)
        HideHoverHint();
    SetHot(e, now);
    // Head image enter and leave events exist only in the tree view, and they fire beside the
    // caption events.
    if (old == TContactHotArea::HeadImage && OnItemHeadImageMouseLeave)
        OnItemHeadImageMouseLeave(e);
    if (now == TContactHotArea::Caption && OnItemMouseEnter)
        OnItemMouseEnter(e);
    if (now == TContactHotArea::HeadImage && OnItemHeadImageMouseEnter)
        OnItemHeadImageMouseEnter(e);
    // The hover key is the node's position within its parent, not its visible row, and
    // ShowPendingHint compares the same value.
    if (now != TContactHotArea::None)
        StartHoverHint(node->IndexInParent());
}

void TQuorvixContacterTreeView::TreeMouseLeave()
{
    HideHoverHint();
    if (m_hotEmployee && IsButtonArea(m_hotEmployee->HotArea))
        SetHot(m_hotEmployee, TContactHotArea::None);
}

void TQuorvixContacterTreeView::TreeMouseDown(const QPoint& p, Qt::MouseButton button)
{
    HideHoverHint();
    if (button == Qt::LeftButton)
        m_tree->LeftButtonDown = true;
    TQuorvixTreeNode* node = NodeAt(p);
    if (!node)
        return;
    // A press on a department's expand button opens or closes it.
    if (node->Branch && button == Qt::LeftButton && p.x() < m_tree->NodeLayout(node).LineLeft + m_tree->Indent)
        ToggleBranch(node);
    Select(node);
    if (TQuorvixEmployee* e = node->Employee) {
        // OnItemClick fires on the press, for any mouse button.
        if (OnItemClick)
            OnItemClick(e);
        if (button == Qt::LeftButton) {
            const TContactHotArea area = m_tree->NodeLayout(node).HitTest(p);
            if (IsButtonArea(area))
                SetHot(e, area);
            InvalidateNode(node);  // pressed look
        }
    }
}

void TQuorvixContacterTreeView::TreeMouseUp(const QPoint& p, Qt::MouseButton button)
{
    m_tree->LeftButtonDown = false;
    if (button != Qt::LeftButton)
        return;
    TQuorvixTreeNode* node = NodeAt(p);
    if (!node)
        return;
    if (node->Branch) {
        // Releasing on a department places its online and on-leave employees again.
        ResortBranchChildren(node->Branch);
        return;
    }
    TQuorvixEmployee* e = node->Employee;
    InvalidateNode(node);  // back to raised
    // The icon event fires whenever the release lands on an employee whose hot area is a button.
    if (IsButtonArea(e->HotArea) && OnItemIconButtonClick)
        OnItemIconButtonClick(this, e, TreeButtonType(e->HotArea));
}

void TQuorvixContacterTreeView::TreeDoubleClick(const QPoint& p)
{
    TQuorvixTreeNode* node = NodeAt(p);
    if (!node)
        return;
    if (node->Branch) {
        ToggleBranch(node);
        return;
    }
    TQuorvixEmployee* e = node->Employee;
    if (IsButtonArea(e->HotArea)) {
        if (OnItemIconButtonDblClick)
            OnItemIconButtonDblClick(this, e, TreeButtonType(e->HotArea));
        return;
    }
    e->StopFlashImage();
    if (OnItemDoubleClick)
        OnItemDoubleClick(e);
}

void TQuorvixContacterTreeView::ShowPendingHint()
{
    TQuorvixTreeNode* node = NodeAt(m_lastMouse);
    if (!node || !node->Employee || node->IndexInParent() != HoverIndex)
        return;
    TQuorvixEmployee* e = node->Employee;
    QString text;
    if (e->HotArea == TContactHotArea::Caption)
        text = ContactCaptionHint(e->LoginName, e->LoginState(), e->LeaveMessage, e->DisplayName, e->Watchword);
    else if (IsButtonArea(e->HotArea))
        text = e->AreaHint(int(e->HotArea) - 1);
    const QRect r = m_tree->NodeRect(node);
    // The hint is placed as in the list view: 20 pixels right of the cursor and 10 pixels below
    // the node's row.
    ShowHintText(text, QPoint(m_tree->mapToGlobal(m_lastMouse).x() + 20,
                              m_tree->mapToGlobal(QPoint(0, 0)).y() + r.top() + m_tree->ItemHeight + 10));
}
