#include "chat/dialogs/options/HotKeyEdit.h"

#include "suite/config/ShortCut.h"

#include <QKeyEvent>

THotKeyEdit::THotKeyEdit(QWidget* parent) : QLineEdit(parent)
{
    // Typing must not edit the text: keys are caught before QLineEdit sees them.
    setContextMenuPolicy(Qt::NoContextMenu);
    SetHotKey(0);
}

void THotKeyEdit::SetHotKey(int shortCut)
{
    fHotKey = shortCut;
    setText(shortCut ? ShortCutToText(shortCut) : QStringLiteral("无"));
}

void THotKeyEdit::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Escape || key == Qt::Key_Return
        || key == Qt::Key_Enter) {
        // Left to the dialog: focus moves, Esc closes, Enter confirms.
        event->ignore();
        return;
    }
    event->accept();
    if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta
        || key == Qt::Key_unknown)
        return;
    int code = 0;
    if (!((key == Qt::Key_Backspace || key == Qt::Key_Delete) && modifiers == Qt::NoModifier)) {
        code = KeySequenceToShortCut(QKeySequence(QKeyCombination(modifiers, Qt::Key(key))));
        if (code == 0)
            return;  // a key the hot-key service cannot name
    }
    if (code == fHotKey)
        return;
    SetHotKey(code);
    emit HotKeyChanged(code);
}
