/*
 * Keeps at most one video window, tracked by a static guarded pointer: each new window releases
 * the previous one. Its chat window owns it through SetOwnerWindow, which ties release to the
 * owner's destruction and stores a callback run when the user closes the window; Release hides it
 * and schedules deletion once.
 */
#include "chat/calls/VideoForm.h"

#include "chat/calls/VideoImage.h"

#include "platform/graphics/ColorChange.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace {
QPointer<TVideoForm>& TheVideoForm()
{
    static QPointer<TVideoForm> form;
    return form;
}
}  // namespace

TVideoForm::TVideoForm(const QString& skinName) : TQuorvixSkinForm(nullptr)
{
    // Parentless: its own top-level window, above the chat windows.
    setWindowFlag(Qt::Window, true);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    QString skin = skinName;
    // The main window's skin name, without "MainForm", names this form's skin.
    skin.remove(QStringLiteral("MainForm"));
    if (!skin.isEmpty() && skin != SkinName()) {
        try {
            SetSkin(skin);
        } catch (...) {
            // The default skin stays.
        }
    }
    SetFullScreenMaximize(true);
    SetCustomCaption(QStringLiteral("视频窗口"));
    setWindowTitle(QStringLiteral("视频窗口"));
    setMinimumSize(160, 120);

    fClient = new QWidget(this);
    fClient->setAutoFillBackground(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);  // the skin frame stays the window's margin: a skin loaded later sets it anew
    outer->addWidget(fClient);
    auto* inner = new QVBoxLayout(fClient);
    inner->setContentsMargins(0, 0, 0, 0);
    fImage = new TVideoImage(fClient);
    fImage->setObjectName(QStringLiteral("ImgYourVideo"));
    fImage->OnDoubleClick = [this] { ImgYourVideoDblClick(); };
    inner->addWidget(fImage);
    const QMargins frame = outer->contentsMargins();
    // The image area gets 320 by 240 plus the outer layout's margins.
    resize(320 + frame.left() + frame.right(), 240 + frame.top() + frame.bottom());

    // Release on the old window schedules its deletion, so only this one stays registered.
    if (TheVideoForm())
        TheVideoForm()->Release();
    TheVideoForm() = this;
}

TVideoForm::~TVideoForm()
{
    if (TheVideoForm() == this)
        TheVideoForm() = nullptr;
}

TVideoForm* TVideoForm::Instance() { return TheVideoForm().data(); }

void TVideoForm::SetOwnerWindow(QWidget* chatWindow, TColor color, std::function<void()> closed)
{
    const bool first = !fOwner;
    // Drops the link to a former owner so its destruction no longer releases this window.
    disconnect(fOwnerGone);
    fOwner = chatWindow;
    fClosed = std::move(closed);
    if (chatWindow)
        fOwnerGone = connect(chatWindow, &QObject::destroyed, this, &TVideoForm::Release);
    ChangeColor(color);
    // Centres on the owner only for the first owner and while hidden, so a shown window keeps the
    // place the user gave it.
    if (first && chatWindow && !isVisible()) {
        QRect place = geometry();
        place.moveCenter(chatWindow->frameGeometry().center());
        move(place.topLeft());
    }
}

void TVideoForm::ChangeColor(TColor color)
{
    TQuorvixSkinForm::ChangeColor(color);
    QPalette pal = fClient->palette();
    pal.setColor(QPalette::Window, ToQColor(FormColor()));
    fClient->setPalette(pal);
}

void TVideoForm::ImgYourVideoDblClick()
{
    if (isFullScreen() || isMaximized() || isMinimized())
        showNormal();
    else
        showFullScreen();
}

void TVideoForm::Release()
{
    // Freed once: a release during a close, or twice, does nothing more.
    if (fReleasing)
        return;
    fReleasing = true;
    // Clearing the callback first keeps a release from ever reporting a close.
    fClosed = nullptr;
    if (TheVideoForm() == this)
        TheVideoForm() = nullptr;
    hide();
    deleteLater();
}

void TVideoForm::closeEvent(QCloseEvent* event)
{
    event->accept();
    if (fReleasing)
        return;
    // Closing is removing the owner's tick: the owner takes the video back
    // and releases the window.
    auto closed = std::move(fClosed);
    fClosed = nullptr;
    if (closed)
        closed();
    Release();
}
