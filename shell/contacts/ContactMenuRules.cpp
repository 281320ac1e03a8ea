/*
 * Derives every item state of the contact popup from the page, selection, enterprise mode and
 * search state in one pure function. Cases are tried in order: latest contacts, then any nonzero
 * enterprise mode, then the organisation tree, then the list pages.
 */
#include "ContactMenuRules.h"

TContactMenuState DecideContactMenu(const TContactMenuInput& in)
{
    TContactMenuState s;
    // Sets the four per-contact items together.
    auto items = [&s](bool on) { s.SendMessage = s.SeeInformation = s.ShowHistory = s.ChangeRemark = on; };
    if (in.Page == TContactMenuPage::Latests) {
        s.SendMessage = s.SeeInformation = s.ShowHistory = in.SelCount == 1;
        s.ContactExtras = in.SelCount == 1;
        return s;
    }
    const bool tree = in.Page == TContactMenuPage::MyContacters;
    if (in.EnterpriseMode != 0) {
        if (in.Searching)
            items(in.SelCount == 1);
        else
            items(in.HasEmployee);
        s.Group = !in.Searching && in.HasEmployee;
        // Only mode 1 on the tree keeps the employee-based states; any other mode or page
        // overwrites them to all enabled with the move caption. For example, mode 2 on the tree
        // while searching gives items true and Group false.
        if (tree && in.EnterpriseMode == 1) {
            s.RemoveUser = false;
        } else {
            items(true);
            s.Group = !in.Searching;
            s.GroupCaption = QStringLiteral("移动联系人至(&M)...");
            s.RemoveUser = true;
        }
        s.DelFriend = false;
        s.ContactExtras = in.SelCount == 1;
        if (tree && !in.Searching) {
            s.ContactExtras = in.HasEmployee;
            s.ShowManagerMenu = !in.HasEmployee;
            s.BuildMoveMenu = in.HasEmployee;
        }
        return s;
    }
    if (tree) {
        items(in.HasEmployee);
        s.DelFriend = s.Group = in.HasEmployee && !in.Searching;
        s.GroupCaption = QStringLiteral("移动至(&M)...");
        s.ContactExtras = in.HasEmployee;
        s.ShowManagerMenu = !in.HasEmployee;
        s.BuildMoveMenu = in.HasEmployee;
        return s;
    }
    items(in.SelCount == 1);
    s.ContactExtras = in.SelCount == 1;
    // On list pages delete, remove and move need a selection and no active filter; the page checks
    // below narrow them further.
    s.DelFriend = s.RemoveUser = s.Group = in.SelCount > 0 && !in.Searching;
    s.GroupCaption = QStringLiteral("移动至(&M)...");
    if (in.Page != TContactMenuPage::Friends && in.Page != TContactMenuPage::Group)
        s.DelFriend = false;
    if (in.Page == TContactMenuPage::Friends)
        s.RemoveUser = false;
    // On list pages the move submenu works on the list selection.
    s.BuildMoveMenu = s.Group;
    return s;
}
