#pragma once
// The room windows' message boxes ("提示" with the information icon unless
// said otherwise). They never block: the box opens and the caller goes on.
// A test sets RoomMessageBoxHook to take the boxes instead of showing them.
#include <QString>
#include <functional>

class QWidget;

void RoomMessageBox(QWidget* parent, const QString& text, const QString& caption = QStringLiteral("提示"));

std::function<void(const QString& caption, const QString& text)>& RoomMessageBoxHook();
