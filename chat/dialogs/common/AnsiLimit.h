#pragma once
// Byte limits of typed text: a text box whose CP936 form may hold at most
// maxBytes. Only typing is cut; a value the program loads with LoadText
// stays whole, so that saving it back does not shorten it.
#include <QString>

class QLineEdit;
class QPlainTextEdit;

void LimitAnsiBytes(QLineEdit* edit, int maxBytes);
void LimitAnsiBytes(QPlainTextEdit* edit, int maxBytes);
// Sets a stored value into a limited box without cutting it.
void LoadText(QPlainTextEdit* edit, const QString& text);
