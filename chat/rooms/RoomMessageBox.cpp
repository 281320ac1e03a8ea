/*
 * Shows a room message box without blocking, or hands it to the hook when one is set.
 */
#include "chat/rooms/RoomMessageBox.h"

#include <QMessageBox>

std::function<void(const QString& caption, const QString& text)>& RoomMessageBoxHook()
{
    static std::function<void(const QString&, const QString&)> hook;
    return hook;
}

void RoomMessageBox(QWidget* parent, const QString& text, const QString& caption)
{
    if (RoomMessageBoxHook()) {
        RoomMessageBoxHook()(caption, text);
        return;
    }
    auto* box = new QMessageBox(QMessageBox::Information, caption, text, QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once, and the box deletes itself when closed.
    box->open();
}
