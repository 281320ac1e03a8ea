/*
 * Converts between the 16-bit shortcut codes of the settings files and Qt keys. Letters, digits,
 * number-pad digits and function keys are mapped by arithmetic, and every other key through one
 * table scanned in order. A sequence built from a code carries Shift, Ctrl and Alt from the high
 * bits, and the reverse conversion puts them back.
 */
#include "suite/config/ShortCut.h"

namespace {

// A table row pairs a virtual-key code with its Qt key. Key_Minus, Key_Period and Key_Slash each
// appear in two rows, so the reverse lookup returns the code of the first row.
struct KeyPair {
    int vk;
    Qt::Key key;
};

// Keys besides letters, digits and function keys.
const KeyPair kKeys[] = {
    {0x08, Qt::Key_Backspace}, {0x09, Qt::Key_Tab},      {0x0D, Qt::Key_Return},   {0x13, Qt::Key_Pause},
    {0x1B, Qt::Key_Escape},    {0x20, Qt::Key_Space},    {0x21, Qt::Key_PageUp},   {0x22, Qt::Key_PageDown},
    {0x23, Qt::Key_End},       {0x24, Qt::Key_Home},     {0x25, Qt::Key_Left},     {0x26, Qt::Key_Up},
    {0x27, Qt::Key_Right},     {0x28, Qt::Key_Down},     {0x2C, Qt::Key_Print},    {0x2D, Qt::Key_Insert},
    {0x2E, Qt::Key_Delete},    {0x6A, Qt::Key_Asterisk}, {0x6B, Qt::Key_Plus},     {0x6D, Qt::Key_Minus},
    {0x6E, Qt::Key_Period},    {0x6F, Qt::Key_Slash},    {0xBA, Qt::Key_Semicolon}, {0xBB, Qt::Key_Equal},
    {0xBC, Qt::Key_Comma},     {0xBD, Qt::Key_Minus},    {0xBE, Qt::Key_Period},   {0xBF, Qt::Key_Slash},
    {0xC0, Qt::Key_QuoteLeft}, {0xDB, Qt::Key_BracketLeft}, {0xDC, Qt::Key_Backslash}, {0xDD, Qt::Key_BracketRight},
    {0xDE, Qt::Key_Apostrophe},
};

}  // namespace

Qt::Key VirtualKeyToQtKey(int vk)
{
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
        return Qt::Key(vk);  // Qt's codes for these are their ASCII codes
    if (vk >= 0x60 && vk <= 0x69)  // number pad digits
        return Qt::Key(Qt::Key_0 + (vk - 0x60));
    // The 24 codes 0x70..0x87 map to F1..F24; for example 0x7B gives F1 + 11, which is F12.
    if (vk >= 0x70 && vk <= 0x87)
        return Qt::Key(Qt::Key_F1 + (vk - 0x70));
    for (const KeyPair& p : kKeys)
        if (p.vk == vk)
            return p.key;
    return Qt::Key_unknown;
}

int QtKeyToVirtualKey(Qt::Key key)
{
    // Number-pad codes 0x60..0x69 become Key_0..Key_9 on the way in but '0'..'9' on the way back,
    // so such a code does not round-trip unchanged.
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return int(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 0x70 + (key - Qt::Key_F1);
    for (const KeyPair& p : kKeys)
        if (p.key == key)
            return p.vk;
    // 0 is also the "no shortcut" code, so callers cannot tell an unmapped key from none.
    return 0;
}

QKeySequence ShortCutToKeySequence(int shortCut)
{
    // Only the low byte names the key; the modifier bits above it are read separately below.
    const Qt::Key key = VirtualKeyToQtKey(shortCut & 0xFF);
    if (shortCut == 0 || key == Qt::Key_unknown)
        return QKeySequence();
    Qt::KeyboardModifiers mods;
    if (shortCut & scShift)
        mods |= Qt::ShiftModifier;
    if (shortCut & scCtrl)
        mods |= Qt::ControlModifier;
    if (shortCut & scAlt)
        mods |= Qt::AltModifier;
    // For example 0x4053 is Ctrl with 'S' and gives Ctrl+S.
    return QKeySequence(QKeyCombination(mods, key));
}

int KeySequenceToShortCut(const QKeySequence& sequence)
{
    if (sequence.isEmpty())
        return 0;
    // Only the first chord of a multi-chord sequence is kept; the rest are dropped.
    const QKeyCombination combination = sequence[0];
    const int vk = QtKeyToVirtualKey(combination.key());
    if (vk == 0)
        return 0;
    const Qt::KeyboardModifiers mods = combination.keyboardModifiers();
    // For example Ctrl+Alt+Z gives 0x5A | 0x4000 | 0x8000 = 0xC05A. Any other modifier, such as
    // Meta, is dropped.
    return vk | (mods & Qt::ShiftModifier ? scShift : 0) | (mods & Qt::ControlModifier ? scCtrl : 0) |
           (mods & Qt::AltModifier ? scAlt : 0);
}

QString ShortCutToText(int shortCut)
{
    // NativeText gives the platform's spelling of the modifiers.
    return ShortCutToKeySequence(shortCut).toString(QKeySequence::NativeText);
}
