#pragma once
// Bringing a window to the front, for the messenger's windows and dialogs.
class QWidget;

// Restores a minimised window, raises and activates it; true when it is the
// active window afterwards.
bool ForceForegroundWindow(QWidget* window);
