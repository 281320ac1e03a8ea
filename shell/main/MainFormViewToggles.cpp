// The view menu's teams bar and animated head-picture choices; the contact
// tree's open groups, kept per user.
#include "MainForm.h"

#include "chat/ChatWindows.h"
#include "engine/core/QuorvixClient.h"
#include "engine/model/QuorvixUser.h"
#include "platform/Logs.h"
#include "suite/config/UserSettings.h"
#include "ui/contacts/QuorvixContacterTreeView.h"

#include <QAction>
#include <QMenu>

// Adds a checkable teams item and an animated head-picture submenu with two checkable items to the
// contact view style menu, and handles their toggles. Each handler flips a flag in the user's
// style config, updates the check mark, saves the style file and redraws whatever shows the
// picture. A second pair of methods stores which branches of a contact tree are expanded in the
// user's group config, and later expands the stored branches again. Save and read failures of
// either config are logged to the program folder and do not propagate.
void TMainForm::BuildViewToggles()
{
    actShowTeams = new QAction(QStringLiteral("显示群组(&Q)"), this);
    actShowTeams->setObjectName(QStringLiteral("actShowTeams"));
    actShowTeams->setCheckable(true);
    // Placed just above the latest-contacts item; if that action is not in the menu, Qt appends
    // the item at the end instead.
    ppContacterViewStyle->insertAction(actShowLatests, actShowTeams);
    connect(actShowTeams, &QAction::triggered, this, &TMainForm::actShowTeamsExecute);

    QMenu* gifs = new QMenu(QStringLiteral("动画头像(&A)"), ppContacterViewStyle);
    gifs->setObjectName(QStringLiteral("miShowGIF"));
    ppContacterViewStyle->insertMenu(actShowStrangers, gifs);
    actShowGIFInMailForm = gifs->addAction(QStringLiteral("主窗口中我的头像(&M)"));
    actShowGIFInTalkingForm = gifs->addAction(QStringLiteral("对话窗口中用户的头像(&T)"));
    for (QAction* a : {actShowGIFInMailForm, actShowGIFInTalkingForm})
        a->setCheckable(true);
    connect(actShowGIFInMailForm, &QAction::triggered, this, &TMainForm::actShowGIFInMailFormExecute);
    connect(actShowGIFInTalkingForm, &QAction::triggered, this, &TMainForm::actShowGIFInTalkingFormExecute);
}

void TMainForm::actShowTeamsExecute()
{
    ToggleNavigatorGroup(actShowTeams, UserConfig->Style.ShowTeams, LVTeams);
}

void TMainForm::actShowGIFInMailFormExecute()
{
    // The new value is derived from the stored config, not from the check mark, so a mark that is
    // out of step is corrected on the next line; the member copy is kept equal to the config.
    ShowGIFInMailForm = !UserConfig->Style.ShowGIFInMailForm;
    UserConfig->Style.ShowGIFInMailForm = ShowGIFInMailForm;
    actShowGIFInMailForm->setChecked(ShowGIFInMailForm);
    SaveViewStyle();
    // The redraw runs only when the client has a current user whose HeadImageFileType is 1; with
    // no user, the flag is still saved but nothing is redrawn.
    if (const auto me = QuorvixClient->Myself(); me && me->HeadImageFileType == 1)
        RefreshMyInfo();
}

void TMainForm::actShowGIFInTalkingFormExecute()
{
    // A reference into the config, so the flip writes straight back without a member copy.
    bool& on = UserConfig->Style.ShowGIFInTalkingForm;
    on = !on;
    actShowGIFInTalkingForm->setChecked(on);
    SaveViewStyle();
    // Open chat windows redraw their head images so the new choice applies at once.
    fChatWindows.RefreshTalkingFormHeadImages();
}

void TMainForm::SaveViewStyle()
{
    // On failure the toggle stays in effect in memory for this run; only the saved file is out of
    // step.
    try {
        UserConfig->Style.SaveStyleConfig();
    } catch (const std::exception& e) {
        AppendLog(QStringLiteral("StyleConfig.XML not saved: %1").arg(QString::fromUtf8(e.what())), fProgramFolder);
    }
}

void TMainForm::SaveExpandedGroups(TQuorvixContacterTreeView* tree)
{
    // With no tree or no user config nothing is written and the stored list is left as it was.
    if (!tree || !UserConfig)
        return;
    QStringList open;
    // Branches without a tree node are skipped; IDs are collected in tree order.
    for (const auto& branch : tree->Branchs())
        if (branch->Node && branch->Node->Expanded)
            open << branch->BranchID;
    try {
        UserConfig->Group.SaveExpandedGroups(open);
    } catch (const std::exception& e) {
        AppendLog(QStringLiteral("GroupConfig.XML not saved: %1").arg(QString::fromUtf8(e.what())), fProgramFolder);
    }
}

void TMainForm::RestoreExpandedGroups(TQuorvixContacterTreeView* tree)
{
    if (!tree || !UserConfig)
        return;
    QStringList open;
    // A failed read leaves the list empty, so no branch is expanded.
    try {
        open = UserConfig->Group.ReadExpandedGroups();
    } catch (const std::exception& e) {
        AppendLog(QStringLiteral("GroupConfig.XML not read: %1").arg(QString::fromUtf8(e.what())), fProgramFolder);
    }
    // Only expands, never collapses: an open branch missing from the list stays open, and stored
    // IDs with no matching branch are ignored.
    for (const auto& branch : tree->Branchs())
        if (branch->Node && open.contains(branch->BranchID))
            tree->SetExpanded(branch->Node, true);
}
