#pragma once
// A node of the organisation tree: a department or an employee. The tree owns
// its nodes; within a node, employee children come first (kept in order when
// the view sorts), then the sub-departments in the order they were nested.
#include <QString>
#include <memory>
#include <vector>

class TQuorvixBranch;
class TQuorvixEmployee;

struct TQuorvixTreeNode {
    TQuorvixTreeNode* Parent = nullptr;
    std::vector<std::unique_ptr<TQuorvixTreeNode>> Children;
    int EmployeeChildren = 0;  // the first EmployeeChildren children are employees
    bool Expanded = false;
    TQuorvixBranch* Branch = nullptr;      // department node
    TQuorvixEmployee* Employee = nullptr;  // employee node

    int StateIndex() const { return Employee ? 1 : 0; }
    int Level() const
    {
        int level = 0;
        // Root-level nodes hang below an invisible container node.
        for (const TQuorvixTreeNode* p = Parent; p && p->Parent; p = p->Parent)
            ++level;
        return level;
    }
    int IndexInParent() const
    {
        if (!Parent)
            return -1;
        for (size_t i = 0; i < Parent->Children.size(); ++i)
            if (Parent->Children[i].get() == this)
                return int(i);
        return -1;
    }
    bool IsAncestorOf(const TQuorvixTreeNode* node) const
    {
        for (const TQuorvixTreeNode* p = node ? node->Parent : nullptr; p; p = p->Parent)
            if (p == this)
                return true;
        return false;
    }
};
