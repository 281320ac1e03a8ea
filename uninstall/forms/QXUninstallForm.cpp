/*
 * Builds the progress dialog in code: a white header with a bold title and a trash icon, a sunken
 * rule, then the status line and a bar without text inside margins. The bar's value is set once
 * and is not advanced in this file. event() turns the first Show into the FormActivate signal, and
 * closeEvent refuses to close while SetBusy(true) is in force.
 */
#include "uninstall/forms/QXUninstallForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The bar shows the same small part for the whole run: the removal has no
// count of its own to report.
constexpr int kProgressMaximum = 269;
constexpr int kProgressPosition = 1;

}  // namespace

// CustomizeWindowHint turns off the default title-bar controls, so only the hints listed here
// apply.
TQXUninstallForm::TQXUninstallForm(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinimizeButtonHint)
{
    setObjectName(QStringLiteral("QXUninstallForm"));
    setWindowTitle(QStringLiteral("卸载翠鸣"));

    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("pnlHeader"));
    // autoFillBackground is needed for the palette's Window colour to be painted behind this child
    // widget.
    header->setAutoFillBackground(true);
    QPalette white = header->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    header->setPalette(white);
    auto* title = new QLabel(QStringLiteral("卸载进度"), header);
    title->setObjectName(QStringLiteral("lblTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto* icon = new QLabel(header);
    icon->setObjectName(QStringLiteral("imgIcon"));
    icon->setPixmap(style()->standardIcon(QStyle::SP_TrashIcon).pixmap(32, 32));
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(16, 10, 16, 10);
    headerLayout->addWidget(title);
    headerLayout->addStretch();
    headerLayout->addWidget(icon);

    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);

    lblShowP = new QLabel(QStringLiteral("正在卸载，请稍候……"), this);
    lblShowP->setObjectName(QStringLiteral("lblShowP"));
    pbUpdate = new QProgressBar(this);
    pbUpdate->setObjectName(QStringLiteral("pbUpdate"));
    pbUpdate->setTextVisible(false);
    pbUpdate->setRange(0, kProgressMaximum);
    pbUpdate->setValue(kProgressPosition);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(24, 16, 24, 24);
    body->setSpacing(10);
    body->addWidget(lblShowP);
    body->addWidget(pbUpdate);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header);
    layout->addWidget(rule);
    layout->addLayout(body);
    layout->addStretch();

    // The fixed size is set before centring because rect() gives the offset. The move uses the
    // primary screen's available area and is skipped when there is no screen.
    setFixedSize(420, 170);
    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

bool TQXUninstallForm::event(QEvent* e)
{
    // The removal starts once, when the dialog is first shown; it runs on a
    // worker, so the dialog paints meanwhile.
    if (!fActivated && e->type() == QEvent::Show) {
        fActivated = true;
        // The zero-delay timer emits FormActivate after the Show event is handled, so the dialog
        // can appear before the connected slot runs. fActivated keeps a later hide and show from
        // emitting it again.
        QTimer::singleShot(0, this, &TQXUninstallForm::FormActivate);
    }
    return QWidget::event(e);
}

void TQXUninstallForm::closeEvent(QCloseEvent* e)
{
    // Ignoring the event keeps the window open, whether the close comes from the title bar or from
    // close().
    if (fBusy)
        e->ignore();
    else
        QWidget::closeEvent(e);
}
