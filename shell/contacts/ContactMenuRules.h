#pragma once
// Which items of the contact menu a popup offers, from the page it was
// opened on, the selection there, the server mode and the filter state.
// Every item is visible exactly when it is enabled.
#include <QString>

enum class TContactMenuPage {
    Latests,      // the latest contacts
    MyContacters, // the organisation tree (tree mode or enterprise server)
    Friends,      // the friends list page
    Group,        // a custom group's list page
    Other,        // strangers, blacklist or the filter results
};

struct TContactMenuInput {
    TContactMenuPage Page = TContactMenuPage::Friends;
    int EnterpriseMode = 0;
    bool Searching = false;
    // Selected items of the list the popup is about: the latest contacts,
    // the filter results while searching, else the page's list view.
    int SelCount = 0;
    bool HasEmployee = false;  // the tree has a selected employee
};

struct TContactMenuState {
    bool SendMessage = false, SeeInformation = false, ShowHistory = false, ChangeRemark = false;
    bool DelFriend = false, RemoveUser = false, Group = false;
    QString GroupCaption;  // empty: keep the form's caption
    // The other-messenger and follow items are shown: a tree employee, or
    // exactly one contact selected on a list page.
    bool ContactExtras = false;
    // Nothing to act on in the tree: the contact-management menu instead.
    bool ShowManagerMenu = false;
    // The move submenu is built (its items enabled like Group).
    bool BuildMoveMenu = false;
};

TContactMenuState DecideContactMenu(const TContactMenuInput& in);
