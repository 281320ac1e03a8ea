/*
 * Builds the hover card: fixed child geometry inside the skin's margins, and two timers.
 * tmCheckMouse polls every 100 ms from construction and closes the card once the pointer leaves
 * the keep-open region. tmShow is a 500 ms single shot that the caller starts through
 * StartShowTimer. SetUser fills the caption, texts and picture. Both timers read the pointer
 * through PointerPos.
 */
#include "chat/notices/UserCardForm.h"

#include "chat/notices/NoticePlacement.h"
#include "engine/core/QuorvixClient.h"
#include "engine/model/QuorvixUser.h"

#include <QCursor>
#include <QFileInfo>
#include <QLabel>

TUserCardForm::TUserCardForm(INoticeHost* host) : TQuorvixSkinForm(host->HostWindow()), fHost(host)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose);
    SetSizeable(false);
    try {
        SetSkin(ChildSkinName(host->SkinName()));
    } catch (...) {
        // The default skin stays.
    }
    const QMargins m = contentsMargins();
    // The client area is 236 x 146 plus the skin margins.
    resize(236 + m.left() + m.right(), 146 + m.top() + m.bottom());
    auto* back = new QLabel(this);
    // A 100 x 100 bordered frame at (4,5) surrounds the 96 x 96 picture at (6,7). This leaves a
    // one-pixel white gap inside the border on each side.
    back->setGeometry(m.left() + 4, m.top() + 5, 100, 100);
    back->setStyleSheet(QStringLiteral("background:white;border:1px solid #A0A0A0"));
    ImgHeadForMyInfo = new QLabel(this);
    ImgHeadForMyInfo->setGeometry(m.left() + 6, m.top() + 7, 96, 96);
    ImgHeadForMyInfo->setScaledContents(true);
    lblDisplayName = new QLabel(this);
    // Plain text, so a nickname containing markup is shown literally.
    lblDisplayName->setTextFormat(Qt::PlainText);
    lblDisplayName->setGeometry(m.left() + 110, m.top() + 7, 122, 16);
    lblDisplayName->setStyleSheet(QStringLiteral("color:#263D9B"));
    lblWatchword = new QLabel(this);
    lblWatchword->setTextFormat(Qt::PlainText);
    lblWatchword->setWordWrap(true);
    lblWatchword->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblWatchword->setGeometry(m.left() + 110, m.top() + 25, 122, 63);
    lblWatchword->setStyleSheet(QStringLiteral("color:#263D9B"));
    PointerPos = [] { return QCursor::pos(); };

    tmShow.setInterval(500);
    tmShow.setSingleShot(true);
    connect(&tmShow, &QTimer::timeout, this, [this] {
        // The card shows only if the pointer is still strictly inside the main window's frame when
        // the delay ends; the frame's edge counts as outside.
        if (NoticePlacement::StrictlyInside(MainRect(), PointerPos()))
            show();
    });
    tmCheckMouse.setInterval(100);
    connect(&tmCheckMouse, &QTimer::timeout, this, [this] {
        // Polling starts before the card is shown. If the pointer leaves early, the card is closed
        // before it ever appears.
        if (!NoticePlacement::UserCardKeepsOpen(frameGeometry(), MainRect(), PointerPos())) {
            tmShow.stop();
            tmCheckMouse.stop();
            close();
        }
    });
    tmCheckMouse.start();
    ChangeColor(host->UIColor());
}

QString TUserCardForm::PresenceName(int state)
{
    switch (state) {
    case 1: return QStringLiteral("在线");
    case 2: return QStringLiteral("离开");
    case 3: return QStringLiteral("隐身");
    // State 0 and any unlisted state show as offline.
    default: return QStringLiteral("离线");
    }
}

QString TUserCardForm::PresenceText(int state, const QString& statusText, bool own)
{
    // State 2 shows the status text as given, even when that text is empty.
    if (state == 2)
        return statusText;
    // For other people, state 3 becomes 0 and shows as offline, and state 4 would show as online.
    // The own card shows state 3 by its name.
    return PresenceName(own ? state : state % 3);
}

QRect TUserCardForm::MainRect() const
{
    const QWidget* main = fHost->HostWindow();
    // With no host window the rect is empty.
    return main ? main->frameGeometry() : QRect();
}

bool TUserCardForm::MouseInside() const
{
    return NoticePlacement::StrictlyInside(frameGeometry(), PointerPos());
}

void TUserCardForm::SetUser(const QString& login)
{
    fLogin = login;
    // The plain login is the caption until the user is found.
    SetCustomCaption(login);
    setWindowTitle(login);
    TQuorvixClient* client = fHost->Client();
    const std::shared_ptr<TQuorvixUser> user = client ? client->FindUser(login) : nullptr;
    // Cleared so a previous user's picture is never kept.
    fHead = QImage();
    if (user) {
        // The own card is recognised by a case-insensitive login match.
        const bool own = client->LoginName().compare(login, Qt::CaseInsensitive) == 0;
        const QString caption =
            login + QLatin1Char('(') + PresenceText(user->State, user->LeaveMessage, own) + QLatin1Char(')');
        SetCustomCaption(caption);
        setWindowTitle(caption);
        const QString name = user->GetShowName();
        // Blank names and signatures get placeholder texts.
        lblDisplayName->setText(name.trimmed().isEmpty() ? QStringLiteral("昵称") : name);
        lblWatchword->setText(user->Watchword.trimmed().isEmpty() ? QStringLiteral("个性签名") : user->Watchword);
        const QString file = user->GetHeadImageFileName();
        if (!file.isEmpty() && QFileInfo::exists(file))
            fHead.load(file);
    }
    if (fHead.isNull())
        fHead.load(fHost->ProgramFolder() + QStringLiteral("Images/Small/DefaultHeadImage_100.bmp"));
    ImgHeadForMyInfo->setPixmap(QPixmap::fromImage(fHead));
}
