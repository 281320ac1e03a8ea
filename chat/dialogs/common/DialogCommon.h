#pragma once
// Pieces every contact and team dialog shares: the standard look taken from
// the host, the "提示" box that never blocks, and the cascade placement of
// per-target windows.
#include "ui/controls/ForegroundWindow.h"
#include <QString>
#include <functional>

class QBoxLayout;
class QWidget;
class TQuorvixButton;
class IDialogHost;
class TQuorvixSkinForm;

// A dialog button of the standard size (75 x 23) at the end of row.
TQuorvixButton* AddDialogButton(QWidget* parent, QBoxLayout* row, const QString& text);

// Not sizeable, the host's skin with "MainForm" removed, the host's colour.
// Every dialog that works on a host calls it, so it also files the form under
// the host for DeleteHostDialogs.
void ApplyHostLook(TQuorvixSkinForm* form, IDialogHost& host);
// Deletes the host's dialogs that are still open: they hold the host and its
// engine, so they must not outlive them (a window left behind would touch a
// freed engine when it closes).
void DeleteHostDialogs(IDialogHost& host);

// A message box owned by owner with the information icon; it frees itself
// and returns at once (no nested event loop).
void ShowHintBox(QWidget* owner, const QString& text, const QString& caption = QStringLiteral("提示"));
// The question box with OK / Cancel; answer(true) on OK.
void AskOkCancel(QWidget* owner, const QString& text, const QString& caption, std::function<void(bool)> answer);

// A new per-target window: 20 pixels right of and below previous, or at the
// work area's origin when that crosses its right or bottom edge; centred in
// the work area when there is no previous window.
void PlaceCascaded(QWidget* previous, QWidget* form);

