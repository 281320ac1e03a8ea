/*
 * Builds a centred text label whose background is filled opaque white, so nothing behind it shows
 * through. The caller places it and removes it.
 */
#include "ui/controls/LoadingCover.h"

#include <QLabel>
#include <QPalette>

QLabel* MakeLoadingCover(QWidget* parent)
{
    auto* cover = new QLabel(QStringLiteral("正在加载..."), parent);
    cover->setAlignment(Qt::AlignCenter);
    cover->setAutoFillBackground(true);
    QPalette palette = cover->palette();
    palette.setColor(QPalette::Window, Qt::white);
    cover->setPalette(palette);
    return cover;
}
