// What the main window does when it is shown (the skin colour, the questions
// to the messenger) and the user panel at its top left: the head picture in
// its frame, which lights up under the mouse.
#include "MainFrm.h"

#include "TitleBar.h"
#include "platform/graphics/ColorChange.h"
#include "suite/links/GXProcessMessages.h"

#include <QAction>
#include <QBoxLayout>
#include <QDomDocument>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace {

// Placeholder skin pictures: the frame around the head picture and the two
// default heads.
QPixmap FramePicture(bool hover)
{
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(hover ? QColor(255, 170, 40) : QColor(200, 205, 212), hover ? 2 : 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(1, 1, 46, 46), 4, 4);
    return pm;
}

QPixmap DefaultHead(bool online)
{
    QPixmap pm(44, 44);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = online ? QColor(70, 130, 200) : QColor(160, 165, 172);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QRectF(14, 6, 16, 16));
    p.drawPie(QRectF(6, 24, 32, 32), 0, 180 * 16);
    return pm;
}

// Enter and leave of the head picture swap the frame; a press logs in.
class THeadWatcher : public QObject {
public:
    THeadWatcher(TGXFrmMain* window, QLabel* frame) : QObject(window), fWindow(window), fFrame(frame) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Enter:
        case QEvent::Leave: {
            const bool hover = event->type() == QEvent::Enter;
            fFrame->setPixmap(FramePicture(hover));
            fFrame->setProperty("hoverFrame", hover);
            break;
        }
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                fWindow->acLogin->trigger();
                return true;
            }
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TGXFrmMain* fWindow;
    QLabel* fFrame;
};

}  // namespace

bool ReadStyleConfigColor(const QString& file, int& color)
{
    QFile f(file);
    QDomDocument doc;
    if (!f.open(QIODevice::ReadOnly) || !doc.setContent(&f))
        return false;
    bool ok = false;
    const int value = doc.documentElement().firstChildElement(QStringLiteral("UIMainColor"))
                          .attribute(QStringLiteral("Value")).trimmed().toInt(&ok);
    if (ok)
        color = value;
    return ok;
}

void TGXFrmMain::BuildUserPanel()
{
    // The head picture sits left of the title and tool rows, 60 pixels wide.
    auto* all = qobject_cast<QBoxLayout*>(layout());
    QWidget* major = findChild<QWidget*>(QStringLiteral("pnlMajor"));
    const int at = all->indexOf(tbarTitle);
    all->removeWidget(tbarTitle);
    all->removeWidget(major);
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("pnlHeader"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* panel = new QWidget(header);
    panel->setObjectName(QStringLiteral("Panel5"));
    panel->setFixedWidth(60);
    imgHeadBorder = new QLabel(panel);
    imgHeadBorder->setObjectName(QStringLiteral("imgHeadBorder"));
    imgHeadBorder->setGeometry(6, 10, 48, 48);
    imgHeadBorder->setPixmap(FramePicture(false));
    imgHeadBorder->setProperty("hoverFrame", false);
    imgHead = new QLabel(panel);
    imgHead->setObjectName(QStringLiteral("imgHead"));
    imgHead->setGeometry(8, 12, 44, 44);
    imgHead->setCursor(Qt::PointingHandCursor);
    imgHead->installEventFilter(new THeadWatcher(this, imgHeadBorder));
    row->addWidget(panel);
    auto* rows = new QVBoxLayout;
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    rows->addWidget(tbarTitle);
    rows->addWidget(major);
    row->addLayout(rows, 1);
    all->insertWidget(at, header);
}

void TGXFrmMain::SetHeadPicture(const QPixmap& picture)
{
    const bool useDefault = picture.isNull();
    imgHead->setPixmap(useDefault ? DefaultHead(IsLoggedIn()) : picture);
    imgHead->setProperty("defaultPicture", useDefault);
}

void TGXFrmMain::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!e->spontaneous())
        FormShow();
}

void TGXFrmMain::FormShow()
{
    // Without the file or its colour the skin keeps its own; the messenger is
    // asked for its colour anyway.
    int color = 0;
    if (ReadStyleConfigColor(fFolder + QStringLiteral("GXQM/StyleConfig.XML"), color))
        ApplyUIColor(color);
    const TWindowHandle messenger = FindMessengerWindow();
    if (messenger.isEmpty())
        return;
    SendCopyData(messenger, CopyDataQuerySession, QString());
    SendCopyData(messenger, CopyDataQueryUIColor, QString());
}

void TGXFrmMain::ApplyUIColor(int color)
{
    UIMainColor = color;
    tbarTitle->Tint = ToQColor(TColor(color));
    TintSkin(TColor(color));
    tbarTitle->update();
    update();
}
