/*
 * Creates message boxes that open without blocking and delete themselves when closed, so a
 * returned pointer stays valid only while its box is open.
 */
#include "chat/notices/MessageBoxes.h"

#include <QApplication>

QMessageBox* ShowInfoBox(QWidget* parent, const QString& text, const QString& caption)
{
    auto* box = new QMessageBox(QMessageBox::Information, caption, text, QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Uses plain text, so the text is never read as rich text.
    box->setTextFormat(Qt::PlainText);
    box->open();
    return box;
}

QMessageBox* AskOkCancel(QWidget* parent, const QString& text, const QString& caption,
                         const std::function<void(bool)>& answer)
{
    auto* box = new QMessageBox(QMessageBox::Question, caption, text, QMessageBox::Ok | QMessageBox::Cancel, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::PlainText);
    // Any close other than OK, including Cancel or Escape, answers false; an empty callback is
    // skipped.
    QObject::connect(box, &QMessageBox::finished, box, [answer](int r) {
        if (answer)
            answer(r == QMessageBox::Ok);
    });
    box->open();
    return box;
}

QMessageBox* FindMessageBox(const QString& text)
{
    // Returns the first visible box whose text matches, or any visible box when text is empty.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (box && box->isVisible() && (text.isEmpty() || box->text() == text))
            return box;
    }
    // Boxes with a parent are not top-level widgets of the application list.
    for (QWidget* w : QApplication::allWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (box && box->isVisible() && (text.isEmpty() || box->text() == text))
            return box;
    }
    return nullptr;
}
