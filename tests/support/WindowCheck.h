#pragma once
// What a user sees of a window: every visible control that has an object name
// lies inside its top-level window, has a size, and is not wholly hidden under
// a sibling drawn above it. A control that was created but never placed fails,
// and so does a skinned push button (named or not) drawn without its pictures.
#include <QStringList>

class QWidget;

namespace qxtest {

// One line per control that fails, naming it and what is wrong; empty when the
// window passes. Controls inside a scroll area's viewport may be scrolled out
// of sight, so their place is not checked; their size and siblings are.
QStringList UnseenControls(const QWidget* window);

// The texts of the notice boxes ("UserNoticeBox") the window shows now, oldest
// first: how the programs tell the user about a damaged file set aside.
QStringList NoticesShown(const QWidget* window);

}  // namespace qxtest
