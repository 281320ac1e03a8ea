/*
 * Implements the toasts. Each toast adds itself to one static list when constructed and removes
 * itself when destroyed. Start uses the list size to pick a stacking slot, then one timer steps
 * the toast through slide-in, wait and slide-out, after which close deletes it. The pace comes
 * from the shared Timing. The online/offline toast is filled by SetUser and SetOffline before
 * Start, while the notice toast starts itself in its constructor. The two Show functions decide
 * which events produce a toast at all.
 */
#include "chat/notices/AlertForm.h"

#include "chat/notices/NoticePlacement.h"
#include "engine/core/QuorvixClient.h"
#include "engine/model/ContactModel.h"
#include "platform/graphics/ColorChange.h"

#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QMovie>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <algorithm>

namespace {

std::vector<TAlertForm*>& AlertList()
{
    static std::vector<TAlertForm*> list;
    return list;
}

bool IsOfflineState(int state)
{
    // States 0 and 3 both count as offline, both for the grey head picture and for the message.
    return state == 0 || state == 3;
}

QPushButton* FlatButton(const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

}  // namespace

TAlertTiming& TAlertForm::Timing()
{
    static TAlertTiming timing;
    return timing;
}

const std::vector<TAlertForm*>& TAlertForm::Alerts()
{
    return AlertList();
}

void TAlertForm::FreeAll()
{
    // Iterates a copy, because each delete runs the destructor, which erases that toast from the
    // list; the newest toasts go first.
    const auto list = AlertList();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        delete *it;
}

TAlertForm::TAlertForm(INoticeHost* host, int width, int height)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), fHost(host)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Closing deletes the toast, and its destructor drops it from the list.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(width, height);
    AlertList().push_back(this);
    // The interval is fixed here from Timing, while WaitCycles is read again on every tick.
    fAnimation.setInterval(Timing().StepMs);
    connect(&fAnimation, &QTimer::timeout, this, &TAlertForm::Animate);
}

TAlertForm::~TAlertForm()
{
    fAnimation.stop();
    auto& list = AlertList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void TAlertForm::ChangeColor(TColor color)
{
    fFirstColor = ColorizeColor(clWhite, color);
    fSecondColor = ColorizeColor(RGBColor(0xA0, 0xA0, 0xA4), color);
    PaintBackground();
}

void TAlertForm::Start()
{
    fWorkArea = fHost->WorkArea();
    // The list already holds this toast, so the first toast has n 1 and takes the lowest slot.
    const int n = int(AlertList().size());
    // Starts just past the right edge of the work area captured here; every later slide uses that
    // captured area.
    move(NoticePlacement::AlertStartLeft(fWorkArea), NoticePlacement::AlertTop(fWorkArea, height(), n));
    show();
    raise();
    PaintBackground();
    fPhase = 0;
    fAnimation.start();
}

void TAlertForm::PaintBackground()
{
    if (width() <= 0 || height() <= 0)
        return;
    fBackground = QImage(width(), height(), QImage::Format_RGB888);
    const TColor a = ResolveColor(fFirstColor), b = ResolveColor(fSecondColor);
    const int w = width();
    for (int x = 0; x < w; ++x) {
        // Builds a horizontal gradient from the first color at x 0 toward the second. E.g. red
        // going from 255 to 160 over width 193 gives 161 at x 192, because integer division
        // truncates.
        const int r = x * (GetRValue(b) - GetRValue(a)) / w + GetRValue(a);
        const int g = x * (GetGValue(b) - GetGValue(a)) / w + GetGValue(a);
        const int bl = x * (GetBValue(b) - GetBValue(a)) / w + GetBValue(a);
        fBackground.setPixelColor(x, 0, QColor(r, g, bl));
    }
    // Every row equals row 0, so row 0 is copied instead of recomputed.
    for (int y = 1; y < height(); ++y)
        memcpy(fBackground.scanLine(y), fBackground.constScanLine(0), size_t(fBackground.bytesPerLine()));
    update();
}

void TAlertForm::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, fBackground);
    p.setPen(QColor(0x80, 0x80, 0x80));
    // The rectangle is shrunk by one because its right and bottom edges lie inside the widget,
    // which keeps the whole grey border visible.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TAlertForm::Animate()
{
    // Each timer tick moves the toast by at most one step in its current phase.
    switch (fPhase) {
    case 0:
        if (const auto next = NoticePlacement::AlertSlideInStep(fWorkArea, width(), x())) {
            move(*next, y());
            ++fSlideInSteps;
        } else {
            fPhase = 1;
        }
        break;
    case 1:
        // With the default timing this is 800 ticks of 10 ms, about 8 seconds.
        if (++fWaited >= Timing().WaitCycles)
            fPhase = 2;
        break;
    case 2:
        // An early end slides 10 pixels per tick instead of the regular step. Reaching the right
        // edge ends the toast, and close deletes it.
        if (const auto next = NoticePlacement::AlertSlideOutStep(fWorkArea, x(), fEarly ? 10 : NoticePlacement::AlertStep))
            move(*next, y());
        else {
            fPhase = -1;
            fAnimation.stop();
            close();
        }
        break;
    default:
        fAnimation.stop();
        break;
    }
}

void TAlertForm::SlideOut()
{
    // A finished toast ignores this. From any other phase, even mid slide-in, the slide-out starts
    // from the current position.
    if (fPhase < 0)
        return;
    fEarly = true;
    fPhase = 2;
    if (!fAnimation.isActive())
        fAnimation.start();
}

TNotifyAlertForm::TNotifyAlertForm(INoticeHost* host, const QString& text) : TAlertForm(host, 193, 86)
{
    auto* icon = new QLabel(this);
    icon->setGeometry(5, 6, 32, 32);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    lblMsg = new QLabel(this);
    lblMsg->setTextFormat(Qt::PlainText);
    lblMsg->setWordWrap(true);
    lblMsg->setGeometry(43, 13, 145, 47);
    lblMsg->setText(text);
    spbClose = FlatButton(QStringLiteral("关闭"), this);
    spbClose->setGeometry(width() - 45, height() - 22, 40, 18);
    connect(spbClose, &QPushButton::clicked, this, &TAlertForm::SlideOut);
    // This is called from the constructor, so the override of this class runs.
    ChangeColor(host->UIColor());
    // This toast already has its content, so it starts itself, unlike the online/offline toast.
    Start();
}

void TNotifyAlertForm::ChangeColor(TColor color)
{
    TAlertForm::ChangeColor(color);
}

TOnlineOfflineAlertForm::TOnlineOfflineAlertForm(INoticeHost* host) : TAlertForm(host, 193, 86)
{
    // A white 50x50 label behind the 48x48 head serves as its one-pixel frame.
    auto* back = new QLabel(this);
    back->setGeometry(6, 7, 50, 50);
    back->setStyleSheet(QStringLiteral("background:white;border:1px solid white"));
    ImgHeadImage = new QLabel(this);
    ImgHeadImage->setGeometry(7, 8, 48, 48);
    ImgHeadImage->setScaledContents(true);
    spbUserName = FlatButton(QString(), this);
    spbUserName->move(61, 4);
    lblWatchword = new QLabel(this);
    lblWatchword->setTextFormat(Qt::PlainText);
    lblWatchword->setGeometry(62, 27, 126, 15);
    lblWatchword->setStyleSheet(QStringLiteral("color:grey"));
    lblMsg = new QLabel(this);
    lblMsg->setTextFormat(Qt::PlainText);
    lblMsg->setGeometry(62, 44, 126, 15);
    spbSet = FlatButton(QStringLiteral("设置"), this);
    spbSet->setGeometry(5, height() - 22, 40, 18);
    spbClose = FlatButton(QStringLiteral("关闭"), this);
    spbClose->setGeometry(width() - 45, height() - 22, 40, 18);
    connect(spbClose, &QPushButton::clicked, this, &TAlertForm::SlideOut);
    // The name button ends the toast and opens a chat with the user, if a user is set.
    connect(spbUserName, &QPushButton::clicked, this, [this] {
        SlideOut();
        if (fUser)
            fHost->OpenTalkingForm(fUser->LoginName);
    });
    // Settings closes the toast at once, without sliding out, then opens the options page.
    connect(spbSet, &QPushButton::clicked, this, [this] {
        close();
        fHost->ShowHintOptions();
    });
    ChangeColor(host->UIColor());
}

void TOnlineOfflineAlertForm::ChangeColor(TColor color)
{
    TAlertForm::ChangeColor(color);
}

void TOnlineOfflineAlertForm::SetUser(const std::shared_ptr<TQuorvixUser>& user)
{
    fUser = user;
    // A null user is stored, and the controls are left as they were.
    if (!user)
        return;
    const bool offline = IsOfflineState(user->State);
    const QString file = user->GetHeadImageFileName();
    fHead = QImage();
    if (!file.isEmpty() && QFileInfo::exists(file)) {
        const bool gif = QImageReader(file).format().toLower() == "gif";
        // An animated GIF plays only when the host allows it and the user is online. fHead still
        // loads the file, for the offline case and as the still picture.
        if (gif && fHost->ShowGIFInMailForm() && !offline) {
            auto* movie = new QMovie(file, QByteArray(), ImgHeadImage);
            if (movie->isValid()) {
                ImgHeadImage->setMovie(movie);
                movie->start();
            }
        }
        fHead.load(file);
    }
    // A missing or unreadable head file falls back to the default head image.
    if (fHead.isNull())
        fHead.load(fHost->ProgramFolder() + QStringLiteral("Images/Small/DefaultHeadImage_60.bmp"));
    if (!fHead.isNull() && offline) {
        // Clears any movie left from an earlier user, so the grey still picture is what shows.
        ImgHeadImage->setMovie(nullptr);
        GrayscaleBitmap(fHead);
    }
    if (!ImgHeadImage->movie())
        ImgHeadImage->setPixmap(QPixmap::fromImage(fHead));

    const QFontMetrics nameMetrics(spbUserName->font());
    // The name must fit in 12 pixels less than the watchword label's width. The tooltip shows the
    // full name only when the caption was shortened.
    const int room = lblWatchword->width() - 12;
    bool cut = false;
    const QString showName = user->GetShowName();
    const QString caption = NoticePlacement::AlertNameCaption(
        user->LoginName, showName, [&](const QString& t) { return nameMetrics.horizontalAdvance(t) <= room; }, &cut);
    spbUserName->setText(caption);
    spbUserName->setToolTip(cut ? (showName.isEmpty() ? user->LoginName
                                                      : user->LoginName + QStringLiteral("（") + showName + QStringLiteral("）"))
                                : QString());
    spbUserName->adjustSize();
    const QFontMetrics signMetrics(lblWatchword->font());
    bool signCut = false;
    lblWatchword->setText(NoticePlacement::ShortenToFit(
        user->Watchword, [&](const QString& t) { return signMetrics.horizontalAdvance(t) <= lblWatchword->width(); },
        &signCut));
    lblWatchword->setToolTip(signCut ? user->Watchword : QString());
}

void TOnlineOfflineAlertForm::SetOffline(bool offline)
{
    lblMsg->setText(offline ? QStringLiteral("刚刚下线") : QStringLiteral("刚刚上线"));
}

TNotifyAlertForm* ShowNotifyAlert(INoticeHost* host, const QString& text)
{
    // No notice is shown before the friend list is built.
    if (!host->FriendListBuilt())
        return nullptr;
    return new TNotifyAlertForm(host, text);
}

TOnlineOfflineAlertForm* ShowOnlineOfflineAlert(INoticeHost* host, const std::shared_ptr<TQuorvixUser>& user)
{
    if (!user || !host->FriendListBuilt())
        return nullptr;
    TQuorvixClient* client = host->Client();
    // Only contacts in the friend list get a toast, and without a client there is none.
    if (!client || !client->Model().Friends.Contains(user->LoginName))
        return nullptr;
    auto* toast = new TOnlineOfflineAlertForm(host);
    // The controls are filled before Start, which places and shows the toast.
    toast->SetUser(user);
    toast->SetOffline(IsOfflineState(user->State));
    toast->Start();
    return toast;
}
