// The side of the chat window: the fold picture at the talking area's right
// edge, the peer's picture (a click shows the profile, its menu "查看资料"),
// and the capture button's hint with the screen-capture hot key.
#include "chat/display/ChatWindowParts.h"
#include "chat/talking/CallPanel.h"
#include "chat/talking/TalkingForm.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QToolButton>

void TTalkingForm::BuildSidePanelControls(QHBoxLayout* body)
{
    fSplitPicture = ChatWindowParts::FoldPicture(fClient, nullptr);
    fSplitPicture->installEventFilter(this);
    body->insertWidget(1, fSplitPicture, 0, Qt::AlignVCenter);  // right after the talking area
    ShowFoldPicture();

    fPeerPicture->setCursor(Qt::PointingHandCursor);
    fPeerPicture->installEventFilter(this);
    fPeerPicture->setContextMenuPolicy(Qt::CustomContextMenu);
    fPeerMenu = new QMenu(this);
    fPeerInfoAction = fPeerMenu->addAction(QStringLiteral("查看资料(&D)..."), this, &TTalkingForm::ShowPeerInformation);
    fPeerInfoAction->setObjectName(QStringLiteral("actSeeInformation"));
    RefreshCaptureHint();
    connect(fPeerPicture, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { fPeerMenu->popup(fPeerPicture->mapToGlobal(at)); });
}

QWidget* TTalkingForm::FoldTarget() const
{
    if (fTeamMode)
        return fTeamPanel;
    if (fAudioMission || fVideoMission)
        return fCallPanel;
    return fPersonPanel;
}

bool TTalkingForm::SidePanelFolded() const { return fPanelFolded; }

void TTalkingForm::ToggleSidePanel()
{
    fPanelFolded = !fPanelFolded;
    ApplySidePanelFold();
}

void TTalkingForm::ApplySidePanelFold()
{
    if (QWidget* target = FoldTarget()) {
        // Only the panel that belongs shows again; the others stay as the mode left them.
        if (fPanelFolded)
            target->hide();
        else
            target->show();
    }
    ShowFoldPicture();
}

void TTalkingForm::UnfoldSidePanel()
{
    // A panel that another step shows (a call beginning or ending) is shown unfolded.
    fPanelFolded = false;
    ShowFoldPicture();
}

void TTalkingForm::ShowFoldPicture()
{
    ChatWindowParts::SetFoldPicture(*fSplitPicture, fHost->ProgramFolder(), fPanelFolded);
}

void TTalkingForm::ShowPeerInformation()
{
    if (!fTeamMode && !fPeerLogin.isEmpty())
        fHost->ShowUserInformation(fPeerLogin);
}

void TTalkingForm::RefreshCaptureHint()
{
    const QString key = fHost->ScreenHotKeyText();
    fCaptureButton->setToolTip(key.isEmpty() ? QStringLiteral("屏幕截图") : QStringLiteral("屏幕截图 ") + key);
}

bool TTalkingForm::SidePanelEvent(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonRelease ||
        static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
        return false;
    if (watched == fSplitPicture) {
        ToggleSidePanel();
        return true;
    }
    if (watched == fPeerPicture) {
        ShowPeerInformation();
        return true;
    }
    return false;
}
