// The view menu's teams bar and animated head-picture choices.
#include "MainForm.h"

#include "chat/ChatWindows.h"
#include "engine/core/QuorvixClient.h"
#include "engine/model/QuorvixUser.h"
#include "platform/Logs.h"
#include "suite/config/UserSettings.h"

#include <QAction>
#include <QMenu>

void TMainForm::BuildViewToggles()
{
    actShowTeams = new QAction(QStringLiteral("显示群组(&P)"), this);
    actShowTeams->setObjectName(QStringLiteral("actShowTeams"));
    actShowTeams->setCheckable(true);
    ppContacterViewStyle->insertAction(actShowLatests, actShowTeams);
    connect(actShowTeams, &QAction::triggered, this, &TMainForm::actShowTeamsExecute);

    QMenu* gifs = new QMenu(QStringLiteral("动画头像(&G)"), ppContacterViewStyle);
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
    ShowGIFInMailForm = !UserConfig->Style.ShowGIFInMailForm;
    UserConfig->Style.ShowGIFInMailForm = ShowGIFInMailForm;
    actShowGIFInMailForm->setChecked(ShowGIFInMailForm);
    SaveViewStyle();
    if (const auto me = QuorvixClient->Myself(); me && me->HeadImageFileType == 1)
        RefreshMyInfo();
}

void TMainForm::actShowGIFInTalkingFormExecute()
{
    bool& on = UserConfig->Style.ShowGIFInTalkingForm;
    on = !on;
    actShowGIFInTalkingForm->setChecked(on);
    SaveViewStyle();
    fChatWindows.RefreshTalkingFormHeadImages();
}

void TMainForm::SaveViewStyle()
{
    try {
        UserConfig->Style.SaveStyleConfig();
    } catch (const std::exception& e) {
        AppendLog(QStringLiteral("StyleConfig.XML not saved: %1").arg(QString::fromUtf8(e.what())), fProgramFolder);
    }
}
