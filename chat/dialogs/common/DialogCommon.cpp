#include "chat/dialogs/common/DialogCommon.h"

#include "chat/dialogs/common/DialogHost.h"
#include "ui/controls/QuorvixButton.h"
#include "ui/skin/QuorvixSkinForm.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

TQuorvixButton* AddDialogButton(QWidget* parent, QBoxLayout* row, const QString& text)
{
    auto* b = new TQuorvixButton(parent);
    b->setText(text);
    b->setMinimumSize(75, 23);
    row->addWidget(b);
    return b;
}

void ApplyHostLook(TQuorvixSkinForm* form, IDialogHost& host)
{
    form->SetSizeable(false);
    form->SetSkin(QString(host.SkinName()).remove(QStringLiteral("MainForm")));
    form->ChangeColor(host.UIColor());
}

void ShowHintBox(QWidget* owner, const QString& text, const QString& caption)
{
    auto* box = new QMessageBox(QMessageBox::Information, caption, text, QMessageBox::Ok, owner);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void AskOkCancel(QWidget* owner, const QString& text, const QString& caption, std::function<void(bool)> answer)
{
    auto* box = new QMessageBox(QMessageBox::Question, caption, text, QMessageBox::Ok | QMessageBox::Cancel, owner);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QMessageBox::finished, box,
                     [answer = std::move(answer)](int r) { answer(r == QMessageBox::Ok); });
    box->open();
}

static QRect WorkArea(QWidget* near)
{
    const QScreen* screen = near && near->screen() ? near->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

void PlaceCascaded(QWidget* previous, QWidget* form)
{
    const QRect area = WorkArea(previous ? previous : form);
    if (!previous) {
        form->move(area.center() - QPoint(form->width() / 2, form->height() / 2));
        return;
    }
    const QPoint at = previous->pos() + QPoint(20, 20);
    if (at.x() + form->width() > area.right() + 1 || at.y() + form->height() > area.bottom() + 1)
        form->move(area.topLeft());
    else
        form->move(at);
}

