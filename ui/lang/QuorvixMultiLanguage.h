#pragma once
// Applies a language file (an INI file with one section per form class) to one
// form: the language font, the form's caption, and the caption, text and hint
// of each component of the form by its object name. The components of a form
// are its named descendants; internal parts of composite controls stay
// unnamed and are left alone.
#include <QFont>
#include <QString>

class QWidget;
class QObject;
class TIniFile;

// "\n" becomes CR LF, then "\s" a space; both case-sensitive.
QString UnescapeLanguageText(const QString& text);

class TQuorvixMultiLanguage {
public:
    explicit TQuorvixMultiLanguage(QWidget* form);
    ~TQuorvixMultiLanguage();

    void LoadFromFile(const QString& fileName);

    const QString& FileName() const { return fFileName; }
    // File name without folder and extension.
    QString Language() const;
    const QFont& Font() const { return fFont; }
    int Charset() const { return fCharset; }

    // Hint helpers shared with the controls: the hint text is kept even while
    // ShowHint is off, and the tool tip shows it only while ShowHint is on.
    static QString HintOf(const QObject* component);
    static void SetHint(QObject* component, const QString& hint, bool showHint);

private:
    void ApplyTo(QObject* component, const TIniFile& ini, const QString& section);
    void ApplyFont(QWidget* widget) const;

    QWidget* fForm;
    QString fFileName;
    QFont fFont;
    int fCharset = 1;
};
