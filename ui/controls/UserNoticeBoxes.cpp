/*
 * Routes each platform user notice to its own non-modal warning box.
 */
#include "UserNoticeBoxes.h"

#include "platform/UserNotice.h"

#include <QMessageBox>
#include <QPointer>

void ShowUserNoticesInBoxes(QWidget* parent)
{
    // Through the QPointer, boxes open top-level once parent is destroyed; each box deletes itself
    // on close.
    SetUserNoticeHandler([owner = QPointer<QWidget>(parent)](const QString& text) {
        auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("提示"), text, QMessageBox::Ok, owner.data());
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setObjectName(QStringLiteral("UserNoticeBox"));
        box->show();
    });
}
