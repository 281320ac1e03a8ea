/*
 * Shows the default-browser question: a drawn globe, two lines of text, a do-not-remind check box
 * and Yes/No buttons that only accept or reject, leaving the actual change to the caller. The
 * check box mirrors the ReShow setting read through ShouldReShow, and each toggle writes that
 * setting back straight away, whichever button later closes the dialog.
 */
#include "DefaultForm.h"

#include "suite/links/GXUtils.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Draws a 48 by 48 globe outline on a transparent pixmap: a 40-pixel circle, a narrower ellipse as
// a meridian and a horizontal line as the equator.
QPixmap GlobePicture()
{
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 110, 170), 3));
    p.drawEllipse(QRectF(4, 4, 40, 40));
    p.drawEllipse(QRectF(16, 4, 16, 40));
    p.drawLine(QPointF(4, 24), QPointF(44, 24));
    return pm;
}

}  // namespace

TQXDefaultForm::TQXDefaultForm(const QString& configFile, QWidget* parent) : QDialog(parent), fConfig(configFile)
{
    setObjectName(QStringLiteral("TQXDefaultForm"));
    setWindowTitle(QStringLiteral("翠鸣浏览器"));
    auto* all = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* picture = new QLabel(this);
    picture->setPixmap(GlobePicture());
    top->addWidget(picture, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->addWidget(new QLabel(QStringLiteral("翠鸣浏览器不是您的默认浏览器"), this));
    texts->addWidget(new QLabel(QStringLiteral("您要把它设置为默认浏览器吗？"), this));
    top->addLayout(texts, 1);
    all->addLayout(top);
    auto* bottom = new QHBoxLayout;
    cbNoMore = new QCheckBox(QStringLiteral("下次不再提醒"), this);
    bottom->addWidget(cbNoMore);
    bottom->addStretch(1);
    btnYes = new QPushButton(QStringLiteral("是(&Y)"), this);
    btnNo = new QPushButton(QStringLiteral("否(&N)"), this);
    btnYes->setDefault(true);  // Enter; Esc rejects
    bottom->addWidget(btnYes);
    bottom->addWidget(btnNo);
    all->addLayout(bottom);
    // This is set before the toggled connection, so showing the saved state writes nothing; a
    // missing setting reads 0, so the box starts ticked.
    cbNoMore->setChecked(!ShouldReShow(fConfig));
    connect(cbNoMore, &QCheckBox::toggled, this, [this](bool ticked) {
        WriteIniString(fConfig, QStringLiteral("ReShow"), QStringLiteral("Default"),
                       ticked ? QStringLiteral("0") : QStringLiteral("1"));
    });
    connect(btnYes, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnNo, &QPushButton::clicked, this, &QDialog::reject);
}

bool TQXDefaultForm::ShouldReShow(const QString& configFile)
{
    return ReadIniInteger(configFile, QStringLiteral("ReShow"), QStringLiteral("Default"), 0) != 0;
}
