/*
 * A frameless tool window that stays on top and shows without taking the focus, placed at the
 * bottom-right corner of the primary screen's work area. SetInvitation stores the room, the
 * inviter and the password flag, then places the window again. AcceptClick enters the room at
 * once, or first asks for the password through a single input box. RejectClick tells the engine
 * and closes.
 */
#include "chat/rooms/RoomInviteForm.h"

#include "chat/dialogs/MyInputBox.h"
#include "chat/rooms/RoomMessageBox.h"
#include "engine/core/QuorvixClient.h"
#include "ui/controls/QuorvixButton.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

TRoomInviteForm::TRoomInviteForm(TQuorvixClient* client) : TQuorvixSkinForm(nullptr), fClient(client)
{
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(QStringLiteral("多人语音邀请"));
    SetSizeable(false);
    auto* client_ = new QWidget(this);
    client_->setStyleSheet(QStringLiteral("background:white"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);  // the skin frame stays the window's margin: a skin loaded later sets it anew
    outer->addWidget(client_);
    auto* layout = new QVBoxLayout(client_);
    lblHint = new QLabel(QStringLiteral("您的好友邀请您加入讨论组"), client_);
    lblHint->setTextFormat(Qt::PlainText);
    lblHint->setWordWrap(true);
    layout->addWidget(lblHint, 1);
    auto* buttons = new QHBoxLayout();
    btAccept = new TQuorvixButton(client_);
    btAccept->setText(QStringLiteral("接收邀请"));
    btReject = new TQuorvixButton(client_);
    btReject->setText(QStringLiteral("拒绝"));
    buttons->addStretch();
    buttons->addWidget(btAccept);
    buttons->addWidget(btReject);
    layout->addLayout(buttons);
    connect(btAccept, &QPushButton::clicked, this, &TRoomInviteForm::AcceptClick);
    connect(btReject, &QPushButton::clicked, this, &TRoomInviteForm::RejectClick);
    resize(276 + 8, 126 + 30);
    PlaceAtCorner();
}

void TRoomInviteForm::PlaceAtCorner()
{
    QRect area(0, 0, 1024, 768);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // QRect's right() and bottom() are one less than the far edge, hence the +1. In a 1920×1040
    // area starting at 0,0, a 284×156 window moves to 1636,884.
    move(area.right() + 1 - width(), area.bottom() + 1 - height());
}

void TRoomInviteForm::SetInvitation(const QString& roomCode, bool hasPassword, const QString& inviter,
                                    bool roomWindowOpen)
{
    fRoomCode = roomCode;
    fHasPassword = hasPassword;
    fInviter = inviter;
    lblHint->setText(QStringLiteral("您的好友邀请您加入讨论组 ") + roomCode);
    btAccept->setEnabled(!roomWindowOpen);
    PlaceAtCorner();
}

void TRoomInviteForm::AcceptClick()
{
    if (!fClient || !btAccept->isEnabled())
        return;
    if (!fHasPassword) {
        fClient->ComeInRoom(fRoomCode, QString());
        close();
        return;
    }
    // A second click while the password box is open does nothing, so only one box exists at a
    // time.
    if (fPasswordBox)
        return;
    // The answer can arrive after this form is gone; the guarded pointer then reads null and the
    // callback does nothing. The room code is copied so that a later SetInvitation does not change
    // which room is entered.
    QPointer<TRoomInviteForm> self(this);
    const QString code = fRoomCode;
    fPasswordBox = MyInputBox(
        QStringLiteral("提示"), QStringLiteral("请输入讨论组的密码"), QString(), 64,
        [self, code](const QString& answer) {
            if (!self)
                return;
            // An empty password keeps the form open and only shows a hint.
            if (answer.isEmpty()) {
                RoomMessageBox(self, QStringLiteral("请输入讨论组的密码!"));
                return;
            }
            if (self->fClient)
                self->fClient->ComeInRoom(code, answer);
            self->close();
        },
        this);
}

void TRoomInviteForm::RejectClick()
{
    if (fClient)
        fClient->RoomReject(fRoomCode, fInviter);
    close();
}
