/*
 * Cuts typed text to a byte count of its ANSI form, using AnsiLength and AnsiLeft, and keeps
 * loaded text whole. The plain-text limit checks a property that LoadText sets around its
 * setPlainText.
 */
#include "chat/dialogs/common/AnsiLimit.h"

#include "platform/AnsiText.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

// Dynamic property set on the edit only while LoadText runs.
static const char* const kLoading = "qxLoadingText";

void LimitAnsiBytes(QLineEdit* edit, int maxBytes)
{
    // textEdited fires for typing only, never for setText.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, maxBytes](const QString& text) {
        if (AnsiLength(text) > maxBytes)
            edit->setText(AnsiLeft(text, maxBytes));
    });
}

void LimitAnsiBytes(QPlainTextEdit* edit, int maxBytes)
{
    // textChanged also fires for setPlainText, so the loading flag is checked. The cut fires it
    // again, but by then the text is within the limit.
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, maxBytes] {
        if (edit->property(kLoading).toBool())
            return;
        const QString text = edit->toPlainText();
        if (AnsiLength(text) <= maxBytes)
            return;
        edit->setPlainText(AnsiLeft(text, maxBytes));
        edit->moveCursor(QTextCursor::End);
    });
}

void LoadText(QPlainTextEdit* edit, const QString& text)
{
    edit->setProperty(kLoading, true);
    edit->setPlainText(text);
    edit->setProperty(kLoading, false);
}
