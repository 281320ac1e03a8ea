#pragma once
// Message boxes without a nested event loop: the box is opened window-modal
// and the answer arrives through the callback. Tests find the open box among
// the top-level widgets.
#include <QMessageBox>
#include <QString>
#include <functional>

// An information box "提示" (or the given caption) with OK.
QMessageBox* ShowInfoBox(QWidget* parent, const QString& text, const QString& caption = QStringLiteral("提示"));
// A question with OK and Cancel; answer(true) on OK.
QMessageBox* AskOkCancel(QWidget* parent, const QString& text, const QString& caption,
                         const std::function<void(bool)>& answer);
// The open message box whose text is text, null when none.
QMessageBox* FindMessageBox(const QString& text = QString());
