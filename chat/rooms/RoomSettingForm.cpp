/*
 * Builds the settings window for the room window's room and fills it from a shared room record. On
 * OK it checks the typed numbers and password, writes them into that same record, sends them
 * through the engine and tells the owning room window. The open-state combo decides whether the
 * password row is shown; OpenStateChanged runs at construction and after each load so the row
 * matches the state.
 */
#include "chat/rooms/RoomSettingForm.h"

#include "chat/rooms/MeetingRoomsForm.h"
#include "chat/rooms/RoomMessageBox.h"
#include "chat/rooms/RoomRules.h"
#include "engine/core/QuorvixClient.h"
#include "engine/model/Room.h"
#include "ui/controls/QuorvixButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

TRoomSettingForm::TRoomSettingForm(IRoomHost* host, TMeetingRoomsForm* owner)
    : TQuorvixSkinForm(owner), fHost(host), fOwner(owner)
{
    // The Window flag makes this a separate top-level window instead of a child drawn inside its
    // owner.
    setWindowFlag(Qt::Window, true);
    // The form deletes itself on close, so both OK and Cancel end its life.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("房间参数设置"));
    SetSizeable(false);
    auto* client = new QWidget(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);  // the skin frame stays the window's margin: a skin loaded later sets it anew
    outer->addWidget(client);
    auto* grid = new QGridLayout(client);
    int row = 0;
    // The lambda reads row by reference, so each label goes on the row its field is about to take,
    // before row++ moves on.
    auto label = [&](const QString& text) { grid->addWidget(new QLabel(text, client), row, 0); };
    txtName = new QLineEdit(client);
    label(QStringLiteral("房间名称："));
    grid->addWidget(txtName, row++, 1);
    txtAffice = new QPlainTextEdit(client);
    label(QStringLiteral("房间公告："));
    grid->addWidget(txtAffice, row++, 1);
    cbNoPublicTalk = new QCheckBox(QStringLiteral("禁止公聊"), client);
    cbNoPrivateTalk = new QCheckBox(QStringLiteral("禁止私聊"), client);
    auto* bans = new QHBoxLayout();
    bans->addWidget(cbNoPublicTalk);
    bans->addWidget(cbNoPrivateTalk);
    grid->addLayout(bans, row++, 1);
    txtMaxMemberCount = new QLineEdit(client);
    label(QStringLiteral("最大人数："));
    grid->addWidget(txtMaxMemberCount, row++, 1);
    cbOpenState = new QComboBox(client);
    // The item index is the open-state value that is stored and sent; index 2 is the one that
    // needs a password.
    cbOpenState->addItems({QStringLiteral("停用"), QStringLiteral("开放"), QStringLiteral("加锁")});
    cbOpenState->setCurrentIndex(1);
    label(QStringLiteral("开放状态："));
    grid->addWidget(cbOpenState, row++, 1);
    lblPassword = new QLabel(QStringLiteral("房间密码："), client);
    grid->addWidget(lblPassword, row, 0);
    txtPassword = new QLineEdit(client);
    grid->addWidget(txtPassword, row++, 1);
    txtNote = new QPlainTextEdit(client);
    label(QStringLiteral("备注说明："));
    grid->addWidget(txtNote, row++, 1);
    txtTaxisMinute = new QLineEdit(client);
    auto* minutes = new QHBoxLayout();
    minutes->addWidget(txtTaxisMinute);
    minutes->addWidget(new QLabel(QStringLiteral("分钟"), client));
    label(QStringLiteral("排麦时间："));
    grid->addLayout(minutes, row++, 1);
    btOK = new TQuorvixButton(client);
    btOK->setText(QStringLiteral("确定"));
    btCancel = new TQuorvixButton(client);
    btCancel->setText(QStringLiteral("取消"));
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(btOK);
    buttons->addWidget(btCancel);
    grid->addLayout(buttons, row++, 0, 1, 2);
    connect(btOK, &QPushButton::clicked, this, &TRoomSettingForm::btOKClick);
    connect(btCancel, &QPushButton::clicked, this, &QWidget::close);
    connect(cbOpenState, &QComboBox::currentIndexChanged, this, &TRoomSettingForm::OpenStateChanged);
    resize(410, 411);
    // Hides the password row for the default open state.
    OpenStateChanged();
}

void TRoomSettingForm::OpenStateChanged()
{
    const bool locked = cbOpenState->currentIndex() == 2;
    lblPassword->setVisible(locked);
    txtPassword->setVisible(locked);
}

void TRoomSettingForm::LoadRoom(const std::shared_ptr<TRoom>& room)
{
    fRoom = room;
    // A null room leaves the fields as they are, and btOKClick then only closes.
    if (!room)
        return;
    txtName->setText(room->Name);
    txtNote->setPlainText(room->Note);
    txtAffice->setPlainText(room->Affice);
    // Numbers the record does not carry stay empty: sent as 0, "unchanged".
    txtMaxMemberCount->setText(room->MaxMemberCount > 0 ? QString::number(room->MaxMemberCount) : QString());
    txtTaxisMinute->setText(room->TaxisMinutes > 0 ? QString::number(room->TaxisMinutes) : QString());
    // Only an explicit "0" forbids: flags the record does not carry load as allowed.
    cbNoPublicTalk->setChecked(room->PublicTalk.trimmed() == QLatin1String("0"));
    cbNoPrivateTalk->setChecked(room->PrivateTalk.trimmed() == QLatin1String("0"));
    bool ok = false;
    const int state = room->OpenState.toInt(&ok);
    // A state that is not 0, 1 or 2 loads as 1.
    cbOpenState->setCurrentIndex(ok && state >= 0 && state < 3 ? state : 1);
    // The stored password is shown only for a locked room.
    txtPassword->setText(cbOpenState->currentIndex() == 2 ? room->Password : QString());
    OpenStateChanged();
}

void TRoomSettingForm::btOKClick()
{
    TQuorvixClient* c = fHost->Client();
    // Without a room or an engine there is nothing to send, so the form just closes.
    if (!fRoom || !c) {
        close();
        return;
    }
    int maxMembers = 0, minutes = 0;
    // Both numbers are checked before the record is touched, so a bad entry leaves the record and
    // the window as they were for another try.
    if (!RoomRules::ParseSettingNumber(txtMaxMemberCount->text(), &maxMembers) ||
        !RoomRules::ParseSettingNumber(txtTaxisMinute->text(), &minutes)) {
        RoomMessageBox(this, QStringLiteral("最大人数和排麦时间只能填写0到65535之间的整数！"));
        return;
    }
    const bool locked = cbOpenState->currentIndex() == 2;
    if (locked && txtPassword->text().isEmpty()) {
        RoomMessageBox(this, QStringLiteral("输入的密码不能为空！"), QString());
        txtPassword->setFocus();
        return;
    }
    // The record is changed in place: everyone sharing this room pointer sees the new values at
    // once, before any answer from the server.
    TRoom& r = *fRoom;
    r.Affice = txtAffice->toPlainText();
    r.Name = txtName->text();
    r.Note = txtNote->toPlainText();
    r.MaxMemberCount = maxMembers;
    r.TaxisMinutes = minutes;
    // A checked box means forbidden and is stored as "0"; LoadRoom reads the same convention back.
    r.PublicTalk = cbNoPublicTalk->isChecked() ? QStringLiteral("0") : QStringLiteral("1");
    r.PrivateTalk = cbNoPrivateTalk->isChecked() ? QStringLiteral("0") : QStringLiteral("1");
    r.OpenState = QString::number(cbOpenState->currentIndex());
    r.Password = txtPassword->text();
    c->ModifyRoomSetting(r.RoomCode, r.Affice, r.PublicTalk, r.PrivateTalk, r.OpenState, r.Note, r.Name,
                         r.MaxMemberCount, r.TaxisMinutes, r.Password);
    if (fOwner)
        fOwner->RememberSentSettings(r);
    close();
}
