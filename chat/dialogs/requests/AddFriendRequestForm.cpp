/*
 * Builds and runs the dialog in which the user answers an incoming friend request or a request to
 * join a team. The user accepts, into a chosen friend group for friends, or refuses with a reason.
 * ShowAddFriendRequest keeps one window per requester and ShowJoinTeamRequest one per team and
 * requester, all per host. A repeated request to the same window adds its note through AddTag.
 * Each show ends in ShowInFront, whose UpdateTexts refreshes the notes, the layout for the kind
 * and, through UpdateButtons, whether OK is enabled.
 */
#include "chat/dialogs/requests/AddFriendRequestForm.h"

#include "chat/dialogs/common/DialogCommon.h"
#include "chat/dialogs/common/DialogHost.h"
#include "chat/dialogs/common/FormRegistry.h"
#include "chat/dialogs/groups/NoGroupHint.h"
#include "chat/dialogs/requests/RequestTags.h"
#include "engine/core/QuorvixClient.h"
#include "engine/protocol/QuorvixException.h"
#include "engine/model/ContactModel.h"
#include "engine/model/Group.h"
#include "ui/controls/QuorvixButton.h"

#include <QComboBox>
#include <algorithm>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QVBoxLayout>

const std::vector<TAddFriendRequestForm*>& RequestFormList() { return FormRegistry<TAddFriendRequestForm>().Forms(); }

TAddFriendRequestForm::TAddFriendRequestForm(IDialogHost& host) : TQuorvixSkinForm(nullptr), fHost(host)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::Dialog, true);
    FormRegistry<TAddFriendRequestForm>().Add(this);

    auto* layout = new QVBoxLayout(this);
    auto* panel = new QWidget(this);
    panel->setFixedSize(380, 300);
    layout->addWidget(panel);

    lbInformation = new QLabel(panel);
    lbInformation->setTextFormat(Qt::PlainText);
    lbInformation->setWordWrap(true);
    lbInformation->setGeometry(12, 8, 356, 34);
    gbTag = new QGroupBox(QStringLiteral("对方附加说明 "), panel);
    gbTag->setGeometry(12, 44, 356, 96);
    auto* tagLayout = new QVBoxLayout(gbTag);
    mmTag = new QPlainTextEdit(gbTag);
    // The requester's notes are only shown, never edited.
    mmTag->setReadOnly(true);
    tagLayout->addWidget(mmTag);

    gbChoice = new QGroupBox(QStringLiteral(" 请选择处理方式 "), panel);
    gbChoice->setGeometry(12, 146, 356, 112);
    rbAccept = new QRadioButton(gbChoice);
    // Accept is the default answer.
    rbAccept->setChecked(true);
    rbRefuse = new QRadioButton(QStringLiteral("拒绝(拒绝理由)"), gbChoice);
    edRefuse = new QLineEdit(gbChoice);
    // The refusal reason is capped at MaxReasonLength characters and can be typed only while
    // refusing.
    edRefuse->setMaxLength(MaxReasonLength);
    edRefuse->setEnabled(false);
    Label1 = new QLabel(QStringLiteral("选择分组："), gbChoice);
    friendGroup = new QComboBox(gbChoice);
    lbNoGroup = NewNoGroupHint(host, gbChoice);
    // toggled fires both when rbRefuse is checked and when it is unchecked, so the reason field
    // and the OK button follow both ways.
    connect(rbRefuse, &QRadioButton::toggled, this, [this] {
        edRefuse->setEnabled(rbRefuse->isChecked());
        UpdateButtons();
    });

    btSeeDetail = new TQuorvixButton(panel);
    btSeeDetail->setText(QStringLiteral("查看对方资料"));
    btSeeDetail->setGeometry(12, 268, 96, 23);
    btOK = new TQuorvixButton(panel);
    btOK->setText(QStringLiteral("确定"));
    btOK->setGeometry(212, 268, 75, 23);
    btCancel = new TQuorvixButton(panel);
    btCancel->setText(QStringLiteral("取消"));
    btCancel->setGeometry(293, 268, 75, 23);
    connect(btOK, &QPushButton::clicked, this, [this] { btOKClick(); });
    connect(btCancel, &QPushButton::clicked, this, &QWidget::close);
    connect(btSeeDetail, &QPushButton::clicked, this, [this] { fHost.ShowUserInformation(fRequester); });
    // A change of group re-checks only the OK button.
    connect(friendGroup, &QComboBox::currentIndexChanged, this, [this] { UpdateButtons(); });

    ApplyHostLook(this, host);
    adjustSize();
}

TAddFriendRequestForm::~TAddFriendRequestForm() { FormRegistry<TAddFriendRequestForm>().Remove(this); }

void TAddFriendRequestForm::SetFriendRequest(const QString& requester)
{
    fKind = FriendRequest;
    fRequester = requester;
}

void TAddFriendRequestForm::SetJoinRequest(int teamId, const QString& caption, const QString& requester)
{
    fKind = JoinTeamRequest;
    fTeamID = teamId;
    fTeamCaption = caption;
    fRequester = requester;
}

void TAddFriendRequestForm::AddTag(const QString& tag)
{
    // The first tag replaces whatever fTags held; later tags go through AppendRequestTag. Example:
    // AddTag(a) then AddTag(b) gives a, then AppendRequestTag(a, b).
    fTags = fHasTag ? AppendRequestTag(fTags, tag) : tag;
    fHasTag = true;
}

void TAddFriendRequestForm::FillGroups()
{
    friendGroup->clear();
    const auto& groups = fHost.Client().Model().Groups;
    for (int i = 0; i < groups.Count(); ++i)
        friendGroup->addItem(groups.At(i)->Name, groups.At(i)->ID);
    // The first group is chosen, or none when there are no groups.
    friendGroup->setCurrentIndex(groups.Count() > 0 ? 0 : -1);
}

void TAddFriendRequestForm::GroupAdded(const QString& groupId)
{
    // The choice is read before the refill clears the list: the new group when the list was empty,
    // otherwise the current choice.
    const QString chosen = friendGroup->count() == 0 ? groupId : friendGroup->currentData().toString();
    FillGroups();
    // A choice no longer present gives -1 from findData, which max turns into the first item.
    friendGroup->setCurrentIndex(std::max(0, friendGroup->findData(chosen)));
    UpdateTexts();
}

void TAddFriendRequestForm::UpdateTexts()
{
    const bool friendKind = fKind == FriendRequest;
    const QString caption = friendKind ? QStringLiteral("收到添加好友请求") : QStringLiteral("收到申请加入群请求");
    setWindowTitle(caption);
    SetCustomCaption(caption);
    // Requester and team caption fill one arg call; the int team ID needs a second.
    lbInformation->setText(friendKind ? QStringLiteral("%1 请求添加你为好友。").arg(fRequester)
                                      : QStringLiteral("%1 请求加入群 %2<%3>。").arg(fRequester, fTeamCaption).arg(fTeamID));
    // A blank collection becomes "无" itself, so a later tag goes below it.
    fTags = ShownRequestTags(fTags);
    mmTag->setPlainText(fTags);
    rbAccept->setText(friendKind ? QStringLiteral("接受请求并加到我选定的分组中") : QStringLiteral("接受请求"));
    // For a join request the accept, refuse and group rows sit 8 pixels lower. Example: for a
    // friend request the refuse row is at 44 and the group row at 72; for a join request they are
    // at 52 and 80.
    const int top = friendKind ? 18 : 26;
    rbAccept->setGeometry(10, top, 330, 20);
    rbRefuse->setGeometry(10, top + 26, 120, 20);
    edRefuse->setGeometry(132, top + 25, 212, 22);
    Label1->setGeometry(28, top + 56, 70, 20);
    friendGroup->setGeometry(100, top + 54, 160, 23);
    lbNoGroup->setGeometry(100, top + 54, 244, 23);
    // Without a group there is nothing to choose: the line says why and offers to make one.
    const bool noGroup = friendGroup->count() == 0;
    Label1->setVisible(friendKind);
    friendGroup->setVisible(friendKind && !noGroup);
    lbNoGroup->setVisible(friendKind && noGroup);
    btSeeDetail->setVisible(friendKind);
    // UpdateButtons runs last, after the group row has been shown or hidden.
    UpdateButtons();
}

void TAddFriendRequestForm::UpdateButtons()
{
    // Accepting a friend needs a group to put the friend in; a refusal goes
    // out without one.
    btOK->setEnabled(fKind != FriendRequest || rbRefuse->isChecked() || friendGroup->currentIndex() >= 0);
}

void TAddFriendRequestForm::ChangeColor(TColor color)
{
    TQuorvixSkinForm::ChangeColor(color);
    for (TQuorvixButton* b : {btSeeDetail, btOK, btCancel})
        if (b)
            b->ChangeColor(color);
}

void TAddFriendRequestForm::btOKClick()
{
    const bool accepted = rbAccept->isChecked();
    // A reason is sent only with a refusal; when accepting it is empty whatever edRefuse holds.
    const QString reason = accepted ? QString() : edRefuse->text().trimmed();
    try {
        if (fKind == JoinTeamRequest) {
            fHost.Client().ResponseJoinTeam(fTeamID, fRequester, accepted, reason);
        } else {
            // A refusal may go out with an empty group ID. An accept without a group returns here
            // and leaves the window open.
            const QString group = friendGroup->currentIndex() >= 0 ? friendGroup->currentData().toString() : QString();
            if (accepted && group.isEmpty())
                return;
            fHost.Client().ResponseAddFriend(group, fRequester, reason, accepted);
        }
    } catch (const std::exception& e) {
        // On failure the window stays open with the answer as chosen.
        ShowHintBox(this, ExceptionMessage(e));
        return;
    }
    close();
}

void TAddFriendRequestForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    TQuorvixSkinForm::keyPressEvent(event);
}

static void ShowInFront(TAddFriendRequestForm* form)
{
    // UpdateTexts comes first, so a tag just added shows before the window appears.
    form->UpdateTexts();
    form->show();
    ForceForegroundWindow(form);
}

TAddFriendRequestForm* ShowAddFriendRequest(IDialogHost& host, const QString& requester, const QString& tag)
{
    TAddFriendRequestForm* form = FormRegistry<TAddFriendRequestForm>().Find(&host, [&](TAddFriendRequestForm* f) {
        return f->Kind() == TAddFriendRequestForm::FriendRequest &&
               f->Requester().compare(requester, Qt::CaseInsensitive) == 0;
    });
    // Only a new window gets the requester and the groups. An existing one keeps its groups and
    // only collects the new tag.
    if (!form) {
        form = NewPlacedForm<TAddFriendRequestForm>(host);
        form->SetFriendRequest(requester);
        form->FillGroups();
    }
    form->AddTag(tag);
    ShowInFront(form);
    return form;
}

TAddFriendRequestForm* ShowJoinTeamRequest(IDialogHost& host, int teamId, const QString& caption,
                                           const QString& requester, const QString& tag)
{
    // Each requester of a team has a window of its own: a second request
    // must not take over the window of the first, who would go unanswered.
    TAddFriendRequestForm* form = FormRegistry<TAddFriendRequestForm>().Find(&host, [&](TAddFriendRequestForm* f) {
        return f->Kind() == TAddFriendRequestForm::JoinTeamRequest && f->TeamID() == teamId &&
               f->Requester().compare(requester, Qt::CaseInsensitive) == 0;
    });
    if (!form)
        form = NewPlacedForm<TAddFriendRequestForm>(host);
    // This is set on found windows too. They already match on team and requester, so only the
    // caption can change.
    form->SetJoinRequest(teamId, caption, requester);
    form->AddTag(tag);
    ShowInFront(form);
    return form;
}

void FreeJoinTeamRequestForms(IDialogHost& host, int teamId)
{
    // Every join request window of the team for this host goes, whatever its requester. The list
    // is copied because Remove changes the registry during the walk, and each window leaves the
    // registry before deleteLater so a Find no longer returns it.
    const std::vector<TAddFriendRequestForm*> forms = FormRegistry<TAddFriendRequestForm>().Forms();
    for (TAddFriendRequestForm* f : forms)
        if (&f->Host() == &host && f->Kind() == TAddFriendRequestForm::JoinTeamRequest && f->TeamID() == teamId) {
            FormRegistry<TAddFriendRequestForm>().Remove(f);
            f->hide();
            f->deleteLater();
        }
}

void ApplySkinToRequestForms(const QString& skinName)
{
    // Every registered window of every host gets the skin.
    for (TAddFriendRequestForm* f : FormRegistry<TAddFriendRequestForm>().Forms())
        f->SetSkin(skinName);
}
