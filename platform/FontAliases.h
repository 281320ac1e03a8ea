#pragma once
// The language files and skins ask for "宋体" and "SimSun". The installation
// tree carries Fonts/fonts.conf, which aliases both to WenQuanYi Zen Hei and
// then includes the system's own configuration.
#include <QString>

// Path of the alias file below the messenger's folder.
QString FontAliasFile(const QString& messengerDir);

// Points fontconfig at the alias file. Call before the QApplication is made:
// fontconfig reads its configuration once. A FONTCONFIG_FILE the user set is
// kept. Returns true when the alias file is in use afterwards.
bool UseFontAliases(const QString& messengerDir);
