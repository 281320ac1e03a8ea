#pragma once
// A hot-key field: the next key pressed with its modifiers becomes the
// shortcut, shown as text. Backspace or Delete alone clears it (code 0).
#include <QLineEdit>

class THotKeyEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit THotKeyEdit(QWidget* parent = nullptr);

    // The shortcut code (see suite/config/ShortCut.h); 0 is none.
    int HotKey() const { return fHotKey; }
    // Shows the code without raising HotKeyChanged.
    void SetHotKey(int shortCut);

signals:
    // The user pressed a new shortcut (or cleared it: 0).
    void HotKeyChanged(int shortCut);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    int fHotKey = 0;
};
