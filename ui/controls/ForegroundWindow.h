#pragma once
// Brings a window to the front: shown normal, raised and activated. Where
// the window manager refuses the activation, the window asks for attention
// (urgency hint) instead. True when the window is the active one now.
class QWidget;

bool ForceForegroundWindow(QWidget* window);
