#pragma once
// A department of the organisation tree, keyed by its id in Branches.
#include <QString>

class TQuorvixBranchInfo {
public:
    QString ID;
    QString ParentID;  // empty or unknown for a root department
    QString Name;
};
