// The room window's talking area: sending, showing messages and notices,
// the control texts, the font and the faces.
#include "chat/rooms/MeetingRoomsForm.h"

#include "chat/display/ChatWindowParts.h"
#include "chat/display/ChatDisplay.h"
#include "chat/transfer/Pictures.h"
#include "engine/settings/ClientSettings.h"
#include "chat/display/ChatHtml.h"
#include "chat/display/InputText.h"
#include "chat/rooms/RoomMessageBox.h"
#include "chat/rooms/RoomRules.h"
#include "chat/rooms/RoomTiming.h"
#include "suite/text/FontText.h"
#include "engine/core/QuorvixClient.h"
#include "engine/core/QuorvixRoomMessage.h"
#include "engine/model/QuorvixUser.h"
#include "engine/util/GeneralHelpers.h"
#include "platform/AnsiText.h"
#include "platform/DayTime.h"
#include "platform/TickCount.h"
#include "ui/controls/QuorvixButton.h"
#include "ui/controls/QuorvixRichEdit.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEnginePage>

namespace {

// Until the first message goes out, the key filter caps the input at 1024 characters. btSendClick
// then lowers fMaxLength to kMaxLength, so every later message stops at 500.
constexpr int kFirstMaxLength = 1024;
constexpr int kMaxLength = 500;
// Sending refuses a counted length above 564 (500 + 64), so 564 still goes and 565 is refused. The
// length comes from GetInputLength, which counts faces by the face list, so it can differ from the
// plain characters the key filter counts.
constexpr int kLongestMessage = kMaxLength + 64;
const QString kGrey = QStringLiteral("#999999");
const QString kRed = QStringLiteral("#990000");
const QString kRoomHeaderColor = QStringLiteral("#333333");

// Room messages indent their body less than chat messages.
QString RoomMessageHtml(const QString& headerHtml, const TFontRec& font, const QString& bodyHtml)
{
    // The shared message markup is kept and only the body's left padding is swapped. If
    // MessageHtml's DIV style text ever differs from this exact string, replace matches nothing
    // and the body keeps 16px.
    QString html = ChatHtml::MessageHtml(kRoomHeaderColor, headerHtml, font, bodyHtml);
    html.replace(QStringLiteral("<DIV style=\"padding-left:16px;"), QStringLiteral("<DIV style=\"padding-left:9px;"));
    return html;
}

// Sends on Enter (with or without Ctrl); Shift+Enter is a line break.
class TSendKeyFilter : public QObject {
public:
    // The filter is parented to the form, so it dies with it. It reads the cap through a pointer,
    // so when btSendClick changes fMaxLength the next key press sees the new cap without
    // reinstalling the filter.
    TSendKeyFilter(TMeetingRoomsForm* form, int* maxLength) : QObject(form), fForm(form), fMaxLength(maxLength) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // Return and keypad Enter both send unless Shift is held. Returning true swallows the key,
        // so no line break is left in the input after sending.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & Qt::ShiftModifier)) {
            fForm->btSendClick();
            return true;
        }
        // A printable key is blocked only when the plain text already holds fMaxLength characters
        // and nothing is selected. With a selection the key replaces it, so it passes. Keys with
        // empty or non-printable text, such as Backspace, always pass.
        auto* edit = qobject_cast<QTextEdit*>(watched);
        return edit && !key->text().isEmpty() && key->text().at(0).isPrint() && !edit->textCursor().hasSelection() &&
               edit->toPlainText().size() >= *fMaxLength;
    }

private:
    TMeetingRoomsForm* fForm;
    int* fMaxLength;
};

}  // namespace

QWidget* TMeetingRoomsForm::BuildTalkingArea(QWidget* parent)
{
    auto* area = new QWidget(parent);
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    fDisplay = new TChatDisplay(fHost->ProgramFolder(), area);
    fDisplay->setMinimumHeight(120);
    // The display reports link clicks as command strings. Only "PopMenu", in any case, opens the
    // copy and select-all menu; any other command is ignored here.
    fDisplay->OnLinkCommand = [this](const QString& command) {
        if (command.compare(QLatin1String("PopMenu"), Qt::CaseInsensitive) == 0) {
            QMenu menu(this);
            menu.addAction(QStringLiteral("复制所选内容(&C)"), this,
                           [this] { fDisplay->page()->triggerAction(QWebEnginePage::Copy); });
            menu.addAction(QStringLiteral("全选(&A)"), this,
                           [this] { fDisplay->page()->triggerAction(QWebEnginePage::SelectAll); });
            menu.popup(QCursor::pos());
        }
    };
    layout->addWidget(fDisplay, 1);
    auto* format = new QHBoxLayout();
    fFontButton = ChatWindowParts::ToolButton(area, QStringLiteral("字体"), QStringLiteral("更改字体设置"));
    fFaceButton = ChatWindowParts::ToolButton(area, QStringLiteral("表情"), QStringLiteral("插入表情"));
    format->addWidget(fFontButton);
    format->addWidget(fFaceButton);
    format->addStretch();
    layout->addLayout(format);
    connect(fFontButton, &QToolButton::clicked, this, &TMeetingRoomsForm::ChooseFont);
    connect(fFaceButton, &QToolButton::clicked, this, [this] {
        // The face chooser may answer after the window is gone. The callback therefore holds a
        // QPointer and drops the index if the form was destroyed.
        QPointer<TMeetingRoomsForm> self(this);
        fHost->ChooseFace(fFaceButton, [self](int index) {
            if (self)
                self->InsertFace(index);
        });
    });
    fInput = new TQuorvixRichEdit(area);
    fInput->setAcceptRichText(false);
    fInput->setFixedHeight(90);
    fInput->setStyleSheet(QStringLiteral("background:white"));
    fInput->installEventFilter(new TSendKeyFilter(this, &fMaxLength));
    layout->addWidget(fInput);
    auto* bottom = new QHBoxLayout();
    bottom->addStretch();
    fSend = new TQuorvixButton(area);
    fSend->setText(QStringLiteral("发送(&S)"));
    fSend->setFixedSize(75, 22);
    bottom->addWidget(fSend);
    layout->addLayout(bottom);
    connect(fSend, &QPushButton::clicked, this, &TMeetingRoomsForm::btSendClick);
    // Set last, so a newly built talking area always starts with the first-send cap.
    fMaxLength = kFirstMaxLength;
    return area;
}

int TMeetingRoomsForm::GetInputLength() const
{
    // Faces inserted into the edit are weighed through the host's face list, not as raw
    // characters.
    return InputText::MessageLength(fInput->toPlainText(), fInput->GetFaces(), fHost->Faces());
}

// The checks run in order: room and client, send interval, counted length, empty text. Each
// refusal returns before the input is cleared, so the typed text stays.
void TMeetingRoomsForm::btSendClick()
{
    TQuorvixClient* c = fHost->Client();
    if (!fRoom || !c)
        return;
    const uint32_t now = RoomTiming().Now();
    // fSentAny skips the interval test for the first message, while fLastSendTick is still 0. For
    // example, with a SendInterval of 1000 and the last send 400 ticks ago, only the red notice
    // shows and nothing is sent.
    if (fSentAny && TickElapsed(fLastSendTick, now) < RoomTiming().SendInterval) {
        ShowRedNotice(QStringLiteral("抱歉，您发送消息的速度太快了！"));
        return;
    }
    if (GetInputLength() > kLongestMessage) {
        RoomMessageBox(this, QStringLiteral("对不起，您输入消息太长"));
        fInput->setFocus();
        return;
    }
    // Trimming runs after faces are encoded into the text, so the empty test sees the encoded
    // form.
    const QString text =
        InputText::TrimmedMessage(InputText::EncodeFaces(fInput->toPlainText(), fInput->GetFaces(), fHost->Faces()));
    if (text.isEmpty()) {
        RoomMessageBox(this, QStringLiteral("对不起，不能发送空消息"));
        fInput->setFocus();
        return;
    }
    // From the first accepted send on, the key filter enforces 500.
    fMaxLength = kMaxLength;
    {
        // The edit's signals are blocked while it is cleared, so listeners to its change signals
        // do not react to the clear.
        const QSignalBlocker quiet(fInput);
        fInput->clear();
    }
    fInput->setFocus();
    // The widget font carries no colour, so the colour kept in fInputColor is joined to it here.
    const QString fontText = FontToString(FromQFont(fInput->font(), fInputColor), true);
    // The message is not shown here. It appears only when SendedRoomMessage or
    // SendRoomMessageFailed reports back.
    fLastSendTick = now;
    fSentAny = true;
    c->SendRoomMessage(fRoom->RoomCode, fontText, text, QString());
}

void TMeetingRoomsForm::AppendRoomMessage(const TQuorvixRoomMessage& message, bool timedOut)
{
    // The header shows the user's show name when the user is known and the name is not blank;
    // otherwise it shows the login.
    QString name = message.FromLoginName;
    if (TQuorvixClient* c = fHost->Client())
        if (const auto user = c->FindUser(message.FromLoginName); user && !user->GetShowName().trimmed().isEmpty())
            name = user->GetShowName();
    // SendTime counts days for DaysToDateTime. A value of zero or below means none, and the local
    // current time is used.
    const QDateTime time = message.SendTime > 0 ? DaysToDateTime(message.SendTime) : QDateTime::currentDateTime();
    QString header = ChatHtml::HeaderText(name, time, fHost->Today(), false);
    if (timedOut)
        header += QStringLiteral("（消息发送超时）");
    TFontRec font;
    StringToFont(message.Font, font, true);
    const bool links = fHost->AllowURL();
    // Pictures the user lacks come through the server's face relay.
    TQuorvixClient* client = fHost->Client();
    // Picture tags resolve against the received faces folder, and a missing picture is asked for
    // with SendTeamFaceRequest. With no client, the folder is empty and no request is sent.
    const ChatHtml::TPictureLookup pictures = MakePictureLookup(
        fDisplay, client ? client->Settings().Folders().GetReceivedFacesFolder() : QString(), client, [client](const QString& code) {
            if (client)
                client->SendTeamFaceRequest(code);
        });
    const QString body = ChatHtml::ExpandChatPictureTags(TextToHTMLWithLinks(message.Text, links), fHost->Faces(),
                                                         !timedOut, &pictures);
    fDisplay->Append(RoomMessageHtml(TextToHTMLWithLinks(header, links), font, body));
}

void TMeetingRoomsForm::ReceivedRoomMessage(const TQuorvixRoomMessage& message)
{
    // Control texts are judged against the current room code and the manager list, split on
    // newlines with empty lines skipped. With no room, both are empty.
    const RoomRules::TControl control =
        RoomRules::ClassifyReceived(message.Text, message.FromLoginName, message.RoomCodeNumber,
                                    fRoom ? fRoom->RoomCode : QString(),
                                    fRoom ? fRoom->ManagerList.split(QLatin1Char('\n'), Qt::SkipEmptyParts) : QStringList());
    switch (control.Kind) {
    // A dissolve, or removal of the own login, closes the room through DissolvedOrRemoved, and the
    // control text itself is never displayed.
    case RoomRules::EControl::RemoveRoom:
        DissolvedOrRemoved(QStringLiteral("管理员已经把讨论组解散了！"));
        return;
    case RoomRules::EControl::RemoveUser:
        if (SameLogin(control.Login, OwnLogin())) {
            DissolvedOrRemoved(QStringLiteral("您已经被管理员请出讨论组！"));
        } else {
            // When another member is removed, they leave the member list and the queue, and any
            // slot and voice link they held is freed.
            RemoveKickedMember(control.Login);
            DropTaxis(control.Login);
        }
        return;
    case RoomRules::EControl::None:
        break;
    }
    // Ordinary messages show only when their room code matches this room, compared
    // case-insensitively through SameLogin.
    if (fRoom && SameLogin(message.RoomCodeNumber, fRoom->RoomCode))
        AppendRoomMessage(message, false);
}

void TMeetingRoomsForm::SendedRoomMessage(const TQuorvixRoomMessage& message)
{
    const QStringList parts = RoomRules::ControlParts(message.Text);
    // A remove-user command sent by the owner updates the list and queue locally instead of being
    // shown. Any other sent text, including such a command from a non-owner, is appended as a
    // normal message.
    if (fRoom && parts.front() == RoomRules::RemoveUser && parts.size() >= 2 && IsOwner()) {
        RemoveKickedMember(parts.at(1).trimmed());
        DropTaxis(parts.at(1).trimmed());
        return;
    }
    AppendRoomMessage(message, false);
}

// A failed send is shown with the timeout mark added to its header.
void TMeetingRoomsForm::SendRoomMessageFailed(const TQuorvixRoomMessage& message) { AppendRoomMessage(message, true); }

void TMeetingRoomsForm::RoomReject(const QString& login)
{
    ShowGreyNotice(NameOf(login) + QStringLiteral(" 拒绝了管理员您的邀请"));
}

void TMeetingRoomsForm::ShowGreyNotice(const QString& text)
{
    fDisplay->Append(ChatHtml::NoticeHtml(kGrey, text, fHost->ProgramFolder() + QStringLiteral("Images/Info.gif")));
}

void TMeetingRoomsForm::ShowRedNotice(const QString& text)
{
    fDisplay->Append(ChatHtml::NoticeHtml(kRed, text, fHost->ProgramFolder() + QStringLiteral("Images/Info.gif")));
}

// The queue notices go where the user reads: the one display shown.
void TMeetingRoomsForm::ShowQueueNotice(const QString& text) { ShowGreyNotice(text); }

void TMeetingRoomsForm::InsertFace(int faceIndex)
{
    // A non-empty result is the reason the face could not be inserted, and it is shown in red.
    const QString fault = ChatWindowParts::InsertListedFace(*fInput, fHost->Faces(), faceIndex);
    if (!fault.isEmpty())
        ShowRedNotice(fault);
}

void TMeetingRoomsForm::SetInputFont(const TFontRec& font)
{
    // The colour is kept apart from the widget font; btSendClick and ChooseFont read it back from
    // here.
    fInputColor = font.Color;
    ChatWindowParts::SetInputFont(*fInput, font);
}

void TMeetingRoomsForm::ChooseFont()
{
    // The chosen font is applied to the input and stored with the host as the message font, in the
    // same string form that btSendClick sends.
    ChatWindowParts::AskInputFont(this, *fInput, &fInputColor, [this](const TFontRec& font) {
        SetInputFont(font);
        fHost->SetMessageFont(FontToString(FromQFont(fInput->font(), fInputColor), true));
    });
}
