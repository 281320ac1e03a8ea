#pragma once
// Shortcut codes as the settings files keep them: 16 bits, the low byte a
// Windows virtual-key code, 0x2000 Shift, 0x4000 Ctrl, 0x8000 Alt; 0 is none.
#include <QKeySequence>
#include <QString>

constexpr int scShift = 0x2000;
constexpr int scCtrl = 0x4000;
constexpr int scAlt = 0x8000;

// The Qt key of a virtual-key code; Qt::Key_unknown for codes without one.
Qt::Key VirtualKeyToQtKey(int virtualKey);
// The virtual-key code of a Qt key; 0 for keys without one.
int QtKeyToVirtualKey(Qt::Key key);

// An empty sequence for 0 or an unknown key.
QKeySequence ShortCutToKeySequence(int shortCut);
// 0 for an empty sequence or a key without a virtual-key code.
int KeySequenceToShortCut(const QKeySequence& sequence);
// The text a menu shows for the shortcut ("Ctrl+Alt+Z").
QString ShortCutToText(int shortCut);
