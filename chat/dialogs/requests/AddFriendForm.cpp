/*
 * Builds and runs the dialog for sending either a friend request or a request to join a team, with
 * one registered window per host and target. ShowAddFriendForm and ShowJoinTeamForm look for a
 * window of the same kind and target and refresh it. Otherwise they make a new placed window, set
 * its target, fill the groups for a friend request and call UpdateTexts before showing it.
 * UpdateTexts lays out and enables the controls for the kind, so it must follow every change of
 * target or groups. btOKClick sends the request through the client and closes the window only on
 * success.
 */
#include "chat/dialogs/requests/AddFriendForm.h"

#include "chat/dialogs/common/AnsiLimit.h"
#include "chat/dialogs/common/DialogCommon.h"
#include "chat/dialogs/common/DialogHost.h"
#include "chat/dialogs/common/FormRegistry.h"
#include "chat/dialogs/groups/NoGroupHint.h"
#include "engine/core/QuorvixClient.h"
#include "engine/protocol/QuorvixException.h"
#include "engine/model/ContactModel.h"
#include "engine/model/Group.h"
#include "platform/AnsiText.h"
#include "ui/controls/QuorvixButton.h"

#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

const std::vector<TAddFriendForm*>& AddFriendFormList() { return FormRegistry<TAddFriendForm>().Forms(); }

TAddFriendForm::TAddFriendForm(IDialogHost& host) : TQuorvixSkinForm(nullptr), fHost(host)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::Dialog, true);
    FormRegistry<TAddFriendForm>().Add(this);

    auto* layout = new QVBoxLayout(this);
    auto* panel = new QWidget(this);
    panel->setFixedSize(360, 236);
    layout->addWidget(panel);

    lbInformation = new QLabel(panel);
    lbInformation->setTextFormat(Qt::PlainText);
    lbInformation->setGeometry(12, 10, 336, 40);
    lbInformation->setWordWrap(true);
    Label1 = new QLabel(QStringLiteral("选择好友分组"), panel);
    Label1->setGeometry(12, 58, 90, 21);
    friendGroup = new QComboBox(panel);
    friendGroup->setGeometry(104, 56, 160, 23);
    // The no-group hint sits in the same spot as the combo box, and UpdateTexts shows one or the
    // other.
    lbNoGroup = NewNoGroupHint(host, panel);
    lbNoGroup->setGeometry(104, 56, 244, 23);
    // The note box gets its geometry in UpdateTexts, since that depends on the kind.
    gbTag = new QGroupBox(QStringLiteral(" 附加说明 "), panel);
    auto* tagLayout = new QVBoxLayout(gbTag);
    mmTag = new QPlainTextEdit(gbTag);
    tagLayout->addWidget(mmTag);
    // The note editor is held to MaxTagBytes counted in the ANSI encoding, not in characters.
    LimitAnsiBytes(mmTag, MaxTagBytes);

    btSeeDetail = new TQuorvixButton(panel);
    btSeeDetail->setText(QStringLiteral("查看资料"));
    btSeeDetail->setGeometry(12, 205, 75, 23);
    btOK = new TQuorvixButton(panel);
    btOK->setText(QStringLiteral("确定"));
    btOK->setGeometry(192, 205, 75, 23);
    btCancel = new TQuorvixButton(panel);
    btCancel->setText(QStringLiteral("取消"));
    btCancel->setGeometry(273, 205, 75, 23);
    connect(btOK, &QPushButton::clicked, this, [this] { btOKClick(); });
    connect(btCancel, &QPushButton::clicked, this, &QWidget::close);
    connect(btSeeDetail, &QPushButton::clicked, this, [this] { fHost.ShowUserInformation(fLoginName); });
    // A change of group reruns UpdateTexts, so the OK button follows the selection.
    connect(friendGroup, &QComboBox::currentIndexChanged, this, [this] { UpdateTexts(); });

    ApplyHostLook(this, host);
    adjustSize();
}

TAddFriendForm::~TAddFriendForm() { FormRegistry<TAddFriendForm>().Remove(this); }

void TAddFriendForm::SetFriendTarget(const QString& login, const QString& name)
{
    fKind = FriendRequest;
    fLoginName = login;
    fUserName = name;
}

void TAddFriendForm::SetTeamTarget(int teamId, const QString& caption)
{
    fKind = JoinTeamRequest;
    fTeamID = teamId;
    fTeamCaption = caption;
}

void TAddFriendForm::FillGroups(const QString& groupId)
{
    friendGroup->clear();
    const auto& groups = fHost.Client().Model().Groups;
    // Example: with groups A, B, C, groupId B selects index 1, and an empty or unknown groupId
    // selects 0. With no groups the index is -1 and the list stays empty.
    int selected = groups.Count() > 0 ? 0 : -1;
    for (int i = 0; i < groups.Count(); ++i) {
        friendGroup->addItem(groups.At(i)->Name, groups.At(i)->ID);
        if (!groupId.isEmpty() && groups.At(i)->ID == groupId)
            selected = i;
    }
    friendGroup->setCurrentIndex(selected);
}

void TAddFriendForm::GroupAdded(const QString& groupId)
{
    // When the list was empty, the new group is chosen. Otherwise the current choice survives the
    // refill, falling back to the first group if it is gone.
    FillGroups(friendGroup->count() == 0 ? groupId : friendGroup->currentData().toString());
    UpdateTexts();
}

void TAddFriendForm::UpdateTexts()
{
    const bool friendKind = fKind == FriendRequest;
    const QString caption = friendKind ? QStringLiteral("添加好友") : QStringLiteral("添加群");
    setWindowTitle(caption);
    SetCustomCaption(caption);
    // The int team ID needs a second arg call; the name and login go in one call.
    lbInformation->setText(friendKind ? QStringLiteral("添加 %1<%2> 为好友。").arg(fUserName, fLoginName)
                                      : QStringLiteral("申请加入群 %1<%2> 。").arg(fTeamCaption).arg(fTeamID));
    // Without a group there is nothing to choose: the line says why and offers to make one.
    const bool noGroup = friendGroup->count() == 0;
    Label1->setVisible(friendKind);
    friendGroup->setVisible(friendKind && !noGroup);
    lbNoGroup->setVisible(friendKind && noGroup);
    btSeeDetail->setVisible(friendKind);
    // Without the group row, the note box starts 20 pixels higher and is 20 taller, so its bottom
    // stays at 197.
    gbTag->setGeometry(12, friendKind ? 89 : 69, 336, friendKind ? 108 : 128);
    // Without a group a friend request cannot go out: nothing to confirm.
    btOK->setEnabled(!friendKind || friendGroup->currentIndex() >= 0);
}

void TAddFriendForm::ChangeColor(TColor color)
{
    TQuorvixSkinForm::ChangeColor(color);
    for (TQuorvixButton* b : {btSeeDetail, btOK, btCancel})
        if (b)
            b->ChangeColor(color);
}

void TAddFriendForm::btOKClick()
{
    QString tag = mmTag->toPlainText().trimmed();
    // The note is cut again before sending, so what goes out is at most MaxTagBytes ANSI bytes.
    if (AnsiLength(tag) > MaxTagBytes)
        tag = AnsiLeft(tag, MaxTagBytes);
    try {
        if (fKind == JoinTeamRequest) {
            fHost.Client().JoinTeam(fTeamID, tag);
        } else {
            // With no group chosen, nothing is sent and the window stays open.
            if (friendGroup->currentIndex() < 0)
                return;
            fHost.Client().AddFriend(friendGroup->currentData().toString(), fLoginName, tag, false);
        }
    } catch (const std::exception& e) {
        // On failure the window stays open with its note, so the user can try again.
        ShowHintBox(this, ExceptionMessage(e));
        return;
    }
    close();
}

void TAddFriendForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    TQuorvixSkinForm::keyPressEvent(event);
}

TAddFriendForm* ShowAddFriendForm(IDialogHost& host, const QString& login, const QString& name,
                                  const QString& groupId, bool stayOnTop)
{
    TAddFriendForm* form = FormRegistry<TAddFriendForm>().Find(&host, [&](TAddFriendForm* f) {
        return f->Kind() == TAddFriendForm::FriendRequest && f->LoginName().compare(login, Qt::CaseInsensitive) == 0;
    });
    // A found window keeps its groups and its stay-on-top state. Only its target and texts are
    // refreshed, and it is forced to the front.
    if (form) {
        form->SetFriendTarget(login, name);
        form->UpdateTexts();
        form->show();
        ForceForegroundWindow(form);
        return form;
    }
    // A new window gets the preset group, and stayOnTop is applied before the first show.
    form = NewPlacedForm<TAddFriendForm>(host);
    form->SetFriendTarget(login, name);
    form->FillGroups(groupId);
    form->UpdateTexts();
    form->setWindowFlag(Qt::WindowStaysOnTopHint, stayOnTop);
    form->show();
    return form;
}

TAddFriendForm* ShowJoinTeamForm(IDialogHost& host, int teamId, const QString& caption)
{
    TAddFriendForm* form = FormRegistry<TAddFriendForm>().Find(&host, [&](TAddFriendForm* f) {
        return f->Kind() == TAddFriendForm::JoinTeamRequest && f->TeamID() == teamId;
    });
    if (form) {
        form->SetTeamTarget(teamId, caption);
        form->UpdateTexts();
        form->show();
        ForceForegroundWindow(form);
        return form;
    }
    // Groups are not filled for a join request. The combo box stays empty and hidden, and OK stays
    // enabled because this is not a friend request.
    form = NewPlacedForm<TAddFriendForm>(host);
    form->SetTeamTarget(teamId, caption);
    form->UpdateTexts();
    form->show();
    return form;
}

void ApplySkinToAddFriendForms(const QString& skinName)
{
    // Every registered window of every host gets the skin.
    for (TAddFriendForm* f : FormRegistry<TAddFriendForm>().Forms())
        f->SetSkin(skinName);
}
