// Team mode: the member list with name cards, invitations, the multi-person
// conversation and the own name card.
#include "chat/talking/TalkingForm.h"

#include "chat/dialogs/MyInputBox.h"
#include "chat/dialogs/teams/TeamCreationAnswers.h"
#include "chat/talking/TalkingForms.h"
#include "engine/core/QuorvixClient.h"
#include "engine/model/ContactModel.h"
#include "engine/model/QuorvixTeam.h"
#include "engine/model/QuorvixUser.h"
#include "ui/contacts/ContactViewLooks.h"
#include "ui/contacts/QuorvixContacterListView.h"

#include <QHash>
#include <QBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QToolButton>

namespace {

// The longest name card the input box accepts in ModifyOwnNameCard.
constexpr int kMaxNameCard = 50;
// Caption of the temporary teams made from a one-to-one window; InviteUsers also passes it to
// AwaitTeamCreation to match the creation answer.
const QString kConversationCaption = QStringLiteral("多人对话");

// Member login (case-folded) -> name card, from the member records.
QHash<QString, QString> NameCards(const TQuorvixTeam& team)
{
    QHash<QString, QString> cards;
    // Each record reads login@card; at > 0 skips records without '@' or with it first. Example:
    // "Amy @ Boss" gives key "amy" and card "Boss", and a later record for the same login replaces
    // it.
    for (const QString& record : team.MemberRecords.split(QLatin1Char('\n'))) {
        const qsizetype at = record.indexOf(QLatin1Char('@'));
        if (at > 0)
            cards.insert(record.left(at).trimmed().toLower(), record.mid(at + 1).trimmed());
    }
    return cards;
}

}  // namespace

void TTalkingForm::SetTeam(int teamId)
{
    fTeamMode = true;
    fTeamID = teamId;
    // Clearing the peer login makes the one-to-one paths, such as typing notices and peer
    // information, do nothing in this window from now on.
    fPeerLogin.clear();
    ShowModeControls();
    ShowInputting(false);
    const auto team = Team();
    // For a team the client does not know, only a numbered caption is shown and no member list is
    // built.
    if (!team) {
        const QString caption = QString::number(teamId) + QStringLiteral(" - 群对话");
        SetCustomCaption(caption);
        setWindowTitle(caption);
        RefreshDestination();
        return;
    }
    // The member list, its looks and its menu are built once; later SetTeam calls reuse them and
    // only refresh their contents.
    if (!fMembers) {
        fMembers = new TQuorvixContacterListView(fTeamPanel);
        // Dressed as the main window's lists, without their item buttons.
        ContactViewLooks::DressListView(*fMembers, ContactViewLooks::FromFolder(fHost->ProgramFolder()));
        fMembers->ShowHeadImageButton = fMembers->ShowTelButton = fMembers->ShowMobileButton =
            fMembers->ShowCameraButton = fMembers->ShowEmailButton = fMembers->ShowSMSButton = false;
        fMembers->SetStyle(lsSmallHeadImage);
        fMembers->SetCaptionStyle(csDisplayName);
        static_cast<QBoxLayout*>(fTeamPanel->layout())->addWidget(fMembers, 1);
        fMembers->ChangeColor(fWindowColor);  // the window's colour, which may be its own
        fMemberMenu = new QMenu(this);
        QAction* talk = fMemberMenu->addAction(QStringLiteral("文字消息(&S)..."));
        QAction* friendAction = fMemberMenu->addAction(QStringLiteral("加为好友(&A)"));
        QAction* card = fMemberMenu->addAction(QStringLiteral("修改群名片"));
        QAction* profile = fMemberMenu->addAction(QStringLiteral("查看资料(&T)..."));
        // Each menu action works on the first selected member only and returns after it.
        connect(talk, &QAction::triggered, this, [this] {
            for (int i = 0; i < fMembers->Items().Count(); ++i) {
                TQuorvixContacterListItem* item = fMembers->Items().GetObject(i);
                if (!item->GetSelected())
                    continue;
                TQuorvixClient* c = fHost->Client();
                if (c && item->LoginName.compare(c->LoginName(), Qt::CaseInsensitive) == 0)
                    Inform(QStringLiteral("对不起，当前不支持和自己对话！"));
                else
                    OpenTalkingFormById(fHost, item->LoginName, true, false);
                return;
            }
        });
        connect(card, &QAction::triggered, this, &TTalkingForm::ModifyOwnNameCard);
        connect(friendAction, &QAction::triggered, this, [this] {
            TQuorvixClient* c = fHost->Client();
            for (int i = 0; i < fMembers->Items().Count() && c; ++i) {
                TQuorvixContacterListItem* item = fMembers->Items().GetObject(i);
                if (!item->GetSelected())
                    continue;
                if (item->LoginName.compare(c->LoginName(), Qt::CaseInsensitive) == 0)
                    Inform(QStringLiteral("对不起，当前不支持加自己为好友！"));
                else if (c->Model().Friends.Find(item->LoginName))
                    Inform(QStringLiteral("用户") + item->LoginName + QStringLiteral("已经是您的好友。"));
                else
                    fHost->ShowAddFriendForm(item->LoginName);
                return;
            }
        });
        connect(profile, &QAction::triggered, this, [this] {
            for (int i = 0; i < fMembers->Items().Count(); ++i)
                if (fMembers->Items().GetObject(i)->GetSelected()) {
                    fHost->ShowUserInformation(fMembers->Items().Get(i));
                    return;
                }
        });
        // Before the menu opens, the name card item shows only when the first selected member is
        // the user, talk and profile only with exactly one selection; adding a friend stays
        // visible.
        connect(fMemberMenu, &QMenu::aboutToShow, this, [this, talk, card, profile] {
            TQuorvixClient* c = fHost->Client();
            TQuorvixContacterListItem* first = nullptr;
            for (int i = 0; i < fMembers->Items().Count() && !first; ++i)
                if (fMembers->Items().GetObject(i)->GetSelected())
                    first = fMembers->Items().GetObject(i);
            card->setVisible(first && c && first->LoginName.compare(c->LoginName(), Qt::CaseInsensitive) == 0);
            talk->setVisible(fMembers->GetSelCount() == 1);
            profile->setVisible(fMembers->GetSelCount() == 1);
        });
        fMembers->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(fMembers, &QWidget::customContextMenuRequested, this,
                [this](const QPoint& p) { fMemberMenu->popup(fMembers->mapToGlobal(p)); });
    }
    fBlockButton->setText(fHost->IsTeamStopped(teamId) ? QStringLiteral("取消屏蔽群消息") : QStringLiteral("屏蔽群消息"));
    RefreshTeamMembers();
    TQuorvixClient* c = fHost->Client();
    // Only the team's creator gets the disband wording; the comparison ignores case, as everywhere
    // logins are matched here.
    const bool creator = c && team->Creator.compare(c->LoginName(), Qt::CaseInsensitive) == 0;
    fQuitAction->setText(creator ? QStringLiteral("解散该群") : QStringLiteral("退出该群"));
    fNotice->setPlainText(team->CallBoard.trimmed());
    RefreshDestination();
}

void TTalkingForm::QuitOrDisbandTeam()
{
    const auto team = Team();
    TQuorvixClient* c = fHost->Client();
    if (!team || !c)
        return;
    const bool creator = team->Creator.compare(c->LoginName(), Qt::CaseInsensitive) == 0;
    const QString question = (creator ? QStringLiteral("确定要解散 ") : QStringLiteral("确定要退出 ")) +
                             CustomCaption() + QStringLiteral(" 吗？");
    // The team id is copied so the answer acts on the team that was asked about, even if the
    // window has changed team meanwhile.
    const int teamId = fTeamID;
    QPointer<TTalkingForm> self(this);
    Ask(question, [self, creator, teamId](bool ok) {
        if (!self || !ok)
            return;
        // The client is fetched again when the answer arrives rather than kept from when the
        // question was asked.
        TQuorvixClient* c = self->Host()->Client();
        try {
            if (creator)
                c->DisbandTeam(teamId);
            else
                c->QuitTeam(teamId);
        } catch (const std::exception& e) {
            self->ShowNotice(QString::fromUtf8(e.what()));
            return;
        }
        // No longer a team window: closing asks nothing more.
        self->fTeamMode = false;
        self->close();
    });
}

void TTalkingForm::ToggleTeamBlocked()
{
    if (!fTeamMode)
        return;
    // stopped is the new state, the opposite of the current one, and the button text follows it.
    const bool stopped = !fHost->IsTeamStopped(fTeamID);
    fHost->SetTeamStopped(fTeamID, stopped);
    fBlockButton->setText(stopped ? QStringLiteral("取消屏蔽群消息") : QStringLiteral("屏蔽群消息"));
}

void TTalkingForm::RefreshTeamMembers()
{
    const auto team = Team();
    TQuorvixClient* c = fHost->Client();
    if (!team || !c || !fMembers)
        return;
    const QHash<QString, QString> cards = NameCards(*team);
    QStringList logins;
    for (const QString& line : team->Members.split(QLatin1Char('\n'))) {
        const QString login = line.trimmed();
        if (login.isEmpty())
            continue;
        const auto user = c->FindUser(login);
        // Members the client does not know are skipped, so they are missing from logins and the
        // sweep below removes any item left for them.
        if (!user)
            continue;
        logins << login.toLower();
        int index = fMembers->Items().IndexOf(login);
        if (index < 0)
            index = fMembers->Items().Add(login);
        TQuorvixContacterListItem* item = fMembers->Items().GetObject(index);
        item->IsTeamManeger = team->IsManager(login);
        // Cards are keyed by lower-case login, so a card is found whatever case the Members line
        // uses.
        const QString card = cards.value(login.toLower());
        if (!card.isEmpty())
            item->SetDisplayName(card);
        // FillContactItem runs after the card is set and is told whether a card exists.
        fHost->FillContactItem(item, user, !card.isEmpty());
        // The main window's own lists name a contact without a show name by nothing; a member needs a name.
        if (card.isEmpty() && user->GetShowName().trimmed().isEmpty())
            item->SetDisplayName(login);
    }
    // The sweep runs backwards so a deletion never shifts an index not yet visited.
    for (int i = fMembers->Items().Count() - 1; i >= 0; --i)
        if (!logins.contains(fMembers->Items().Get(i).toLower()))
            fMembers->Items().Delete(i);
    fMembers->RefreshItems();

    QString caption = team->Caption.isEmpty() ? QString::number(team->TeamID) : team->Caption;
    // A temporary team is always captioned with kConversationCaption; other teams use their
    // caption, or their number when it is empty, plus the team suffix.
    caption = team->Temporary ? kConversationCaption : caption + QStringLiteral(" - 群对话");
    SetCustomCaption(caption);
    setWindowTitle(caption);
    int online = 0;
    for (int i = 0; i < fMembers->Items().Count(); ++i) {
        const int state = fMembers->Items().GetObject(i)->LoginState();
        // Members whose state is neither 0 nor 3 count as online. Example: five members with two
        // in those states show "(3/5)".
        online += state != 0 && state != 3;
    }
    fMemberCount->setText(QStringLiteral("(%1/%2)").arg(online).arg(fMembers->Items().Count()));
}

void TTalkingForm::RefreshTeamMember(const TQuorvixUser& user)
{
    // The whole list is rebuilt, but only when the changed user is one of its items.
    if (fMembers && fMembers->Items().IndexOf(user.LoginName) >= 0)
        RefreshTeamMembers();
}

void TTalkingForm::Invite()
{
    // Invitations are refused while RunningTaskCount is above zero.
    if (RunningTaskCount() > 0) {
        ShowMessage(QStringLiteral("提示"), QStringLiteral("当前窗口还有 %1 个未结束的任务！").arg(RunningTaskCount()));
        return;
    }
    QPointer<TTalkingForm> self(this);
    fHost->ChooseUsers(this, [self](const QStringList& chosen) {
        if (self && !chosen.isEmpty())
            self->InviteUsers(chosen);
    });
}

void TTalkingForm::InviteUsers(const QStringList& chosen)
{
    TQuorvixClient* c = fHost->Client();
    if (!c || chosen.isEmpty())
        return;
    // addOnce compares logins without case and keeps the spelling first added.
    auto addOnce = [](QStringList& list, const QString& login) {
        for (const QString& l : list)
            if (l.compare(login, Qt::CaseInsensitive) == 0)
                return;
        list << login;
    };
    const QString tooMany = QStringLiteral("群的成员人数不允许超过 %1 人！").arg(TQuorvixTeam::MaxTeamMembers);
    try {
        if (fTeamMode) {
            const auto team = Team();
            if (!team)
                return;
            // A team that keeps its members to its managers refuses everyone else.
            if (team->MembersNeedManager && !team->IsManager(c->LoginName())) {
                ShowNotice(QStringLiteral("您没有添加成员的权限！"));
                return;
            }
            // The current members and the chosen logins are merged without duplicates, and the
            // whole list goes to the server in one call; the member list here is not refreshed by
            // this call.
            QStringList list;
            for (const QString& line : team->Members.split(QLatin1Char('\n')))
                if (!line.trimmed().isEmpty())
                    addOnce(list, line.trimmed());
            for (const QString& login : chosen)
                addOnce(list, login);
            if (list.size() > TQuorvixTeam::MaxTeamMembers) {
                ShowNotice(tooMany);
                return;
            }
            c->SetTeamMembers(fTeamID, list);
            return;
        }
        // A one-to-one window makes a new temporary team of the user, the peer and the chosen
        // contacts, so choosing the user or the peer again does not count twice toward
        // MaxTeamMembers.
        QStringList list;
        addOnce(list, c->LoginName());
        addOnce(list, fPeerLogin);
        for (const QString& login : chosen)
            addOnce(list, login);
        if (list.size() > TQuorvixTeam::MaxTeamMembers) {
            ShowNotice(tooMany);
            return;
        }
        c->CreateTeam(kConversationCaption, QString(), QString(), list, true, 0);
        // When the awaited creation succeeds, TeamCreated calls SetTeam and this window becomes
        // the new team's window.
        AwaitTeamCreation(*c, kConversationCaption, this,
                          [this](bool created, int teamId, const QString&) { TeamCreated(created, teamId); });
    } catch (const std::exception& e) {
        ShowNotice(QString::fromUtf8(e.what()));
    }
}

void TTalkingForm::TeamCreated(bool created, int teamId)
{
    if (created)
        SetTeam(teamId);
}

void TTalkingForm::ModifyOwnNameCard()
{
    if (!fTeamMode)
        return;
    QPointer<TTalkingForm> self(this);
    const int teamId = fTeamID;
    // An empty answer changes nothing; the card is set for the user's own login in the team
    // captured when the box opened.
    MyInputBox(QStringLiteral("群名片"), QStringLiteral("请输入群名片名称："), QString(), kMaxNameCard,
               [self, teamId](const QString& answer) {
                   if (!self || answer.isEmpty())
                       return;
                   TQuorvixClient* c = self->Host()->Client();
                   if (!c)
                       return;
                   try {
                       c->ModifyRemarkTeamName(teamId, c->LoginName(), answer);
                   } catch (const std::exception& e) {
                       self->ShowNotice(QString::fromUtf8(e.what()));
                   }
               });
}
