#pragma once
// Contacts as a tree of departments and employees, the tree counterpart of the
// contact list view: the same look, ordering, flashing, hints and events.
#include "ui/contacts/QuorvixBranch.h"
#include "ui/contacts/QuorvixContactViewBase.h"
#include "ui/contacts/QuorvixEmployee.h"
#include "ui/contacts/QuorvixTreeNode.h"
#include <QHash>
#include <functional>
#include <memory>
#include <vector>

class TQuorvixNoScrollBarTreeView;
class TTreeViewScrollBar;
class TQuorvixContacterTreeView;

using TQuorvixContacterTreeNodeNotifyEvent = std::function<void(TQuorvixEmployee* employee)>;
using TQuorvixContacterTreeNodeIconButtonEvent = std::function<void(
    TQuorvixContacterTreeView* sender, TQuorvixEmployee* employee, TQuorvixContacterTreeNodeIconButtonType type)>;

class TQuorvixContacterTreeView : public TQuorvixContactViewBase {
    Q_OBJECT
public:
    explicit TQuorvixContacterTreeView(QWidget* parent = nullptr);
    ~TQuorvixContacterTreeView() override;

    TQuorvixNoScrollBarTreeView* Tree() const { return m_tree; }
    TTreeViewScrollBar* ScrollBar() const { return m_scrollBar; }

    bool AdjustPosition = false;
    bool ShowLine = true;
    bool ShowBranchImage = true;
    unsigned OnlineNumeric = 0;
    TQuorvixContacterListItemStyle Style = lsSmallHeadImage;
    TQuorvixContacterListItemCaptionStyle CaptionStyle() const { return m_captionStyle; }
    void SetCaptionStyle(TQuorvixContacterListItemCaptionStyle style);
    QImage DefaultPicture, DefaultPictureOffline;
    QImage BranchExpandedPicture, BranchCollapsedPicture;
    QImage BranchOpenedButtonPicture, BranchClosedButtonPicture;

    TQuorvixContacterTreeNodeNotifyEvent OnSelectItemChanged, OnItemClick, OnItemDoubleClick, OnItemMouseEnter,
        OnItemMouseLeave, OnItemFlashCaption, OnItemOnline, OnItemOffline, OnItemHeadImageMouseEnter,
        OnItemHeadImageMouseLeave;
    TQuorvixContacterTreeNodeIconButtonEvent OnItemIconButtonClick, OnItemIconButtonDblClick;
    // The user opened or closed a department (a click on its button, a double click).
    std::function<void(TQuorvixBranch*)> OnBranchToggled;

    // Departments (the view owns them once added), in the order added.
    const std::vector<std::unique_ptr<TQuorvixBranch>>& Branchs() const { return m_branchs; }
    void AddBranch(TQuorvixBranch* branch);
    // Takes the department and every department below it out of the tree;
    // their employees move to the root level.
    void RemoveBranch(TQuorvixBranch* branch);
    // Nests every department under the one its ParentID names; a parent id
    // that would put a department under itself or its own descendant is refused.
    void NestBranches();
    void ExpandBranches(bool expanded);

    // Employees (the view owns them once added). Adding an already listed
    // login (any letter case) returns the listed employee and frees the new one.
    TQuorvixEmployee* AddEmployee(TQuorvixEmployee* employee);
    void DeleteEmployee(TQuorvixEmployee* employee);
    TQuorvixEmployee* FindEmployee(const QString& loginName) const;
    int GetEmployeeNodeCount() const { return int(m_employees.size()); }
    TQuorvixEmployee* GetSelectedEmployee() const;
    void Clear();

    void BeginUpdate();
    void EndUpdate();
    void ResetTreeStyle();
    int GetScrollBarTop() const;
    void SetScrollBarTop(int top);
    void ScrollToTop() { SetScrollBarTop(0); }
    void RepaintTree();

    // Expansion and selection, as the tree control's own events.
    void SetExpanded(TQuorvixTreeNode* node, bool expanded);
    // As the user's click does: opens or closes the department and tells OnBranchToggled.
    void ToggleBranch(TQuorvixTreeNode* node);
    void Select(TQuorvixTreeNode* node);
    TQuorvixTreeNode* Selected() const { return m_selected; }

    // Nodes shown (not under a collapsed department), top to bottom.
    const std::vector<TQuorvixTreeNode*>& VisibleNodes() const;
    int RowOf(const TQuorvixTreeNode* node) const;
    void InvalidateNode(const TQuorvixTreeNode* node);

    // Employee operations routed through the view.
    // Moves the employee to its place among its department's employees,
    // which must be in order; redraw false leaves the drawing to the caller.
    void SortIntoPlace(TQuorvixEmployee* employee, bool redraw = true);
    // Puts every department's employees in order at once (after a bulk fill
    // that added them unsorted).
    void SortAllEmployees();
    void EmployeeStateChanged(TQuorvixEmployee* employee, TQuorvixLoginState old);
    void ResortBranchChildren(TQuorvixBranch* branch);

    // Mouse handling of the inner tree, in its coordinates.
    void TreeMouseMove(const QPoint& p);
    void TreeMouseLeave();
    void TreeMouseDown(const QPoint& p, Qt::MouseButton button);
    void TreeMouseUp(const QPoint& p, Qt::MouseButton button);
    void TreeDoubleClick(const QPoint& p);

    void ChangeOwnPictures(TColor color) override;

protected:
    TPictureScrollBar* PictureScrollBar() const override;
    void RepaintInner() override;
    void ShowPendingHint() override;
    void resizeEvent(QResizeEvent* e) override;

private:
    // Sorts the employees of every department (and of the root when asked).
    void SortDepartments(bool includeRoot);
    TQuorvixTreeNode* NodeAt(const QPoint& p) const;
    TQuorvixBranch* FindBranchByID(const QString& id, const TQuorvixBranch* except) const;
    void Reparent(TQuorvixTreeNode* node, TQuorvixTreeNode* newParent);
    std::unique_ptr<TQuorvixTreeNode> Detach(TQuorvixTreeNode* node);
    void RecountBranches();
    void AddToAncestors(TQuorvixTreeNode* node, int online, int total);
    void StructureChanged();
    void SetHot(TQuorvixEmployee* employee, TContactHotArea area);

    TQuorvixNoScrollBarTreeView* m_tree;
    TTreeViewScrollBar* m_scrollBar;
    TQuorvixTreeNode m_root;  // invisible root holding the root-level nodes
    std::vector<std::unique_ptr<TQuorvixBranch>> m_branchs;
    std::vector<std::unique_ptr<TQuorvixEmployee>> m_employees;
    QHash<QString, TQuorvixEmployee*> m_byLogin;  // case-folded login
    QHash<QString, TQuorvixBranch*> m_firstByID;  // case-folded id -> first department with it
    TQuorvixContacterListItemCaptionStyle m_captionStyle = csDisplayName;
    TQuorvixTreeNode* m_selected = nullptr;
    TQuorvixEmployee* m_hotEmployee = nullptr;
    mutable std::vector<TQuorvixTreeNode*> m_visible;
    mutable bool m_visibleDirty = true;
    int m_updateDepth = 0;
    bool m_sortPending = false;  // state changes during an update wait for its end
    QPoint m_lastMouse;
};
