#pragma once
// A department of the organisation tree.
#include <QString>

class TQuorvixContacterTreeView;
struct TQuorvixTreeNode;

class TQuorvixBranch {
public:
    explicit TQuorvixBranch(const QString& branchName) : BranchName(branchName) {}

    TQuorvixContacterTreeView* TreeView = nullptr;
    QString BranchName;
    QString BranchID;
    QString ParentID;
    TQuorvixTreeNode* Node = nullptr;  // owned by the tree
    int OnlineCount = 0;               // employees online or leave here and below
    int TotalCount = 0;                // employees here and below
};
