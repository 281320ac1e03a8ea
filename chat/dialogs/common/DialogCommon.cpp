/*
 * Keeps a process-wide list that pairs each host with the skinned dialogs it styled, so
 * DeleteHostDialogs can delete what is left of that host's dialogs. QPointer entries turn null
 * when a dialog is deleted elsewhere. The message boxes open window-modal through open() and
 * delete themselves on close. PlaceCascaded works within the work area of the previous window's
 * screen.
 */
#include "chat/dialogs/common/DialogCommon.h"

#include "chat/dialogs/common/DialogHost.h"
#include "ui/controls/QuorvixButton.h"
#include "ui/skin/QuorvixSkinForm.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <utility>
#include <vector>

TQuorvixButton* AddDialogButton(QWidget* parent, QBoxLayout* row, const QString& text)
{
    auto* b = new TQuorvixButton(parent);
    b->setText(text);
    b->setMinimumSize(75, 23);
    row->addWidget(b);
    return b;
}

namespace {

std::vector<std::pair<IDialogHost*, QPointer<QWidget>>>& HostDialogs()
{
    // A function-local static, built on first use.
    static std::vector<std::pair<IDialogHost*, QPointer<QWidget>>> dialogs;
    return dialogs;
}

}  // namespace

void ApplyHostLook(TQuorvixSkinForm* form, IDialogHost& host)
{
    form->SetSizeable(false);
    form->SetSkin(QString(host.SkinName()).remove(QStringLiteral("MainForm")));
    form->ChangeColor(host.UIColor());
    auto& dialogs = HostDialogs();
    // Entries for deleted dialogs are pruned on each add, so the list holds only live dialogs plus
    // the one being added.
    std::erase_if(dialogs, [](const auto& entry) { return entry.second.isNull(); });
    dialogs.emplace_back(&host, form);
}

void DeleteHostDialogs(IDialogHost& host)
{
    // The targets are copied out and the list pruned before any delete, so no delete runs while
    // the list is being walked.
    std::vector<QPointer<QWidget>> doomed;
    for (const auto& [owner, form] : HostDialogs())
        if (owner == &host && form)
            doomed.push_back(form);
    std::erase_if(HostDialogs(), [&host](const auto& entry) { return entry.first == &host || entry.second.isNull(); });
    // Deleting one may delete others it owns: the guards tell.
    for (const QPointer<QWidget>& form : doomed)
        delete form.data();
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
    // With no screen at all, a 1024 by 768 area is assumed.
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
    // right() and bottom() are inclusive, hence the +1. In an area from 0 to 1919, a previous
    // window at 1600 plus 20 and a 400-wide form reach 2020, past 1920, so the form goes to the
    // top-left.
    if (at.x() + form->width() > area.right() + 1 || at.y() + form->height() > area.bottom() + 1)
        form->move(area.topLeft());
    else
        form->move(at);
}

