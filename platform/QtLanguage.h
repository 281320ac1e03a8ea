#pragma once
// The programs speak Chinese: Qt's own texts (dialog buttons, the file and
// colour dialogs) come from Qt's Chinese translations, and dates and numbers
// are written the Chinese way.
class QCoreApplication;
class QTranslator;

// Makes the Chinese locale the default and installs Qt's Chinese translations
// on app, which owns them. Call once the application object exists. Returns
// the translator, or null when the translations are not installed: Qt's texts
// then stay English and the program goes on.
QTranslator* UseChineseLanguage(QCoreApplication& app);
