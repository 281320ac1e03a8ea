// What follows the login state beyond the login panel: the actions that only
// make sense for a logged-in user, and the windows of the last login, which
// go (or stop working) when the user is no longer logged in.
#include "MainForm.h"
#include "MainFormAdvert.h"
#include "MainFormChatHost.h"
#include "MainFormWebPages.h"

#include "chat/ChatWindows.h"
#include "chat/dialogs/ContactDialogs.h"
#include "chat/dialogs/options/OptionsForm.h"
#include "engine/core/QuorvixClient.h"
#include "platform/Logs.h"

#include <QAction>
#include <initializer_list>

namespace {

// Actions are made in several building steps; the first panel update comes
// before some of them exist.
void SetEnabled(std::initializer_list<QAction*> actions, bool enabled)
{
    for (QAction* a : actions)
        if (a)
            a->setEnabled(enabled);
}

}  // namespace

void TMainForm::ApplyLoginActions(bool logining)
{
    const TQuorvixClient& c = *QuorvixClient;
    // The open options dialog shows what the settings are now.
    if (TContactDialogs* dialogs = fChatWindows.ContactDialogs())
        if (TOptionsForm* options = dialogs->OptionsWindow()) {
            try {
                options->LoadAllSettings();
            } catch (const std::exception& e) {
                AppendLog(QStringLiteral("options not reloaded: %1").arg(QString::fromUtf8(e.what())), fProgramFolder);
            }
        }
    const bool idle = !logining && !c.Registering();
    SetEnabled({actReg, actOptions, actConnectSet}, idle);
    const bool session = c.LoggedIn() && c.Connected() && idle;
    SetEnabled({actLogout, actOpenRecvFileDir, actOnline, actHidden, actOffline, actBusy, actWillBack, actLeave,
                actPhone, actRepast, actMeeting, actOtherState, actPersonalSet, actChangePass, actFindUsers,
                actShowLoginName, actShowDisplayName, actShowAllName, actShowRemark, actShowBigHeadImage,
                actShowMiddleHeadImage, actShowSmallHeadImage, actShowNormalHeadImage, actShowGroup,
                actGroupManager, actShowStrangers, actShowBlacklists, actShowTeams, actShowLatests,
                actShowGIFInMailForm, actShowGIFInTalkingForm, actCustomFacesManager, actMsgManager, actAVSet},
               session);
    if (UserConfig && actShowTree)
        CheckViewActions();
    if (!actShowTree)
        return;
    // An enterprise server has no strangers, blacklist, registration or search, and always a tree.
    const bool enterprise = c.ServerMode() == 1;
    for (QAction* a : {actShowStrangers, actShowBlacklists, actReg, actFindUsers, actShowTree})
        if (a)
            a->setVisible(!enterprise);
    actShowBigHeadImage->setVisible(!enterprise && !actShowTree->isChecked());
    actShowMiddleHeadImage->setVisible(!enterprise && !actShowTree->isChecked());
}

void TMainForm::TearDownLoginWindows()
{
    // Each step on its own: one window that fails to go must not keep the others.
    auto guarded = [this](const char* what, const std::function<void()>& step) {
        try {
            step();
        } catch (const std::exception& e) {
            AppendLog(QStringLiteral("logout: %1 failed: %2").arg(QLatin1String(what), QString::fromUtf8(e.what())),
                      fProgramFolder);
        }
    };
    guarded("freeing the login's windows", [this] {
        fChatWindows.FreeLoginWindows();
        if (fChatHost)
            fChatHost->FreeFaceWindows();
    });
    guarded("the advertisement strip", [this] {
        if (fAdvert)
            fAdvert->LoggedOut();
    });
    guarded("disabling the chat windows", [this] { fChatWindows.EnableTalkingForms(false); });
    guarded("removing the web tabs", [this] {
        if (fWebPages)
            fWebPages->RemoveWebTabs();
    });
}
