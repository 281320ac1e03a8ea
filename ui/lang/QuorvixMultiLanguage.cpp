/*
 * Applies a language INI file to one form. LoadFromFile reads the Font section and puts that font
 * on the form and on all tool tips. It sets the window title from the section named after the
 * form's class, then runs ApplyTo on each named descendant. ApplyTo checks the component against
 * an ordered list of class rules and carries out each rule's actions through getters and setters
 * for the Qt classes or a declared Caption property.
 */
#include "ui/lang/QuorvixMultiLanguage.h"

#include "platform/IniFile.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QToolTip>
#include <QWidget>

// Backslash-n is replaced before backslash-s, so "a\nb\sc" becomes "a", CR LF, then "b c".
QString UnescapeLanguageText(const QString& text)
{
    QString s = text;
    s.replace(QStringLiteral("\\n"), QStringLiteral("\r\n"));
    s.replace(QStringLiteral("\\s"), QStringLiteral(" "));
    return s;
}

namespace {

// A declared Caption property comes before the Qt class checks; a class that matches none gives an
// empty string, and SetCaption then writes nothing.
QString CaptionOf(const QObject* c)
{
    if (c->metaObject()->indexOfProperty("Caption") >= 0)
        return c->property("Caption").toString();
    if (auto* b = qobject_cast<const QAbstractButton*>(c))
        return b->text();
    if (auto* l = qobject_cast<const QLabel*>(c))
        return l->text();
    if (auto* g = qobject_cast<const QGroupBox*>(c))
        return g->title();
    if (auto* a = qobject_cast<const QAction*>(c))
        return a->text();
    return QString();
}

// Uses the same order as CaptionOf, so the value read and the value written are the same
// attribute.
void SetCaption(QObject* c, const QString& text)
{
    if (c->metaObject()->indexOfProperty("Caption") >= 0)
        c->setProperty("Caption", text);
    else if (auto* b = qobject_cast<QAbstractButton*>(c))
        b->setText(text);
    else if (auto* l = qobject_cast<QLabel*>(c))
        l->setText(text);
    else if (auto* g = qobject_cast<QGroupBox*>(c))
        g->setTitle(text);
    else if (auto* a = qobject_cast<QAction*>(c))
        a->setText(text);
}

QString TextOf(const QObject* c)
{
    if (auto* e = qobject_cast<const QLineEdit*>(c))
        return e->text();
    if (auto* m = qobject_cast<const QPlainTextEdit*>(c))
        return m->toPlainText();
    if (auto* cb = qobject_cast<const QComboBox*>(c))
        return cb->currentText();
    return QString();
}

void SetText(QObject* c, const QString& text)
{
    if (auto* e = qobject_cast<QLineEdit*>(c))
        e->setText(text);
    else if (auto* m = qobject_cast<QPlainTextEdit*>(c))
        m->setPlainText(text);
    else if (auto* cb = qobject_cast<QComboBox*>(c)) {
        // A non-editable combo only selects an item whose text matches; other text leaves the
        // selection as it was.
        if (cb->isEditable())
            cb->setEditText(text);
        else
            cb->setCurrentText(text);
    }
}

// What the loader does to one kind of component, in the order of the rules.
enum Action { kCaption = 1, kText = 2, kHint = 4, kShowHint = 8, kFont = 16, kOpaque = 32 };

}  // namespace

// The Hint property set by SetHint comes first, so a hint hidden by ShowHint is still found. For
// an action, a tool tip equal to its text without '&' counts as no hint of its own.
QString TQuorvixMultiLanguage::HintOf(const QObject* c)
{
    const QVariant kept = c->property("Hint");
    if (kept.isValid())
        return kept.toString();
    if (auto* w = qobject_cast<const QWidget*>(c))
        return w->toolTip();
    if (auto* a = qobject_cast<const QAction*>(c))
        return a->toolTip() == a->text().remove(QLatin1Char('&')) ? QString() : a->toolTip();
    return QString();
}

// An action always gets the hint as both tool tip and status tip; showHint only affects widgets.
void TQuorvixMultiLanguage::SetHint(QObject* c, const QString& hint, bool showHint)
{
    c->setProperty("Hint", hint);
    if (auto* w = qobject_cast<QWidget*>(c)) {
        w->setProperty("ShowHint", showHint);
        w->setToolTip(showHint ? hint : QString());
    } else if (auto* a = qobject_cast<QAction*>(c)) {
        a->setToolTip(hint);
        a->setStatusTip(hint);
    }
}

TQuorvixMultiLanguage::TQuorvixMultiLanguage(QWidget* form)
    : fForm(form), fFont(QStringLiteral("宋体"), 9)
{
}

TQuorvixMultiLanguage::~TQuorvixMultiLanguage() = default;

QString TQuorvixMultiLanguage::Language() const
{
    // completeBaseName drops only the last suffix, so "lang/zh.CN.ini" gives "zh.CN".
    return QFileInfo(fFileName).completeBaseName();
}

void TQuorvixMultiLanguage::ApplyFont(QWidget* w) const
{
    QFont f = w->font();  // colour lives in the palette; style stays
    f.setFamily(fFont.family());
    f.setPointSize(fFont.pointSize());
    w->setFont(f);
}

void TQuorvixMultiLanguage::LoadFromFile(const QString& fileName)
{
    fFileName = fileName;
    const TIniFile ini(fileName);
    // Charset is only stored. Missing keys fall back to 1, the default family and 9, and a size of
    // zero or less also gives 9.
    fCharset = ini.ReadInteger(QStringLiteral("Font"), QStringLiteral("Charset"), 1);
    const QString name = ini.ReadString(QStringLiteral("Font"), QStringLiteral("Name"), QStringLiteral("宋体"));
    const int size = ini.ReadInteger(QStringLiteral("Font"), QStringLiteral("Size"), 9);
    fFont = QFont(name, size > 0 ? size : 9);
    // Without a form, only the font settings are read.
    if (!fForm)
        return;
    ApplyFont(fForm);
    // QToolTip's font is application-wide, so every tool tip takes the last loaded language font.
    QFont hintFont = QToolTip::font();
    hintFont.setFamily(fFont.family());
    hintFont.setPointSize(fFont.pointSize());
    QToolTip::setFont(hintFont);

    const QString section = QString::fromLatin1(fForm->metaObject()->className());
    fForm->setWindowTitle(UnescapeLanguageText(
        ini.ReadString(section, QStringLiteral(".Caption"), fForm->windowTitle())));

    // A new text can delete a component's own helpers listed after it (a
    // label that leaves rich text drops its text control): skip those.
    QList<QPointer<QObject>> components;
    // findChildren walks all descendants, not only direct children, and the list is taken before
    // any text changes.
    for (QObject* c : fForm->findChildren<QObject*>())
        components.append(c);
    for (const QPointer<QObject>& c : components) {
        if (!c || c->objectName().isEmpty())
            continue;
        ApplyTo(c, ini, section);
    }
}

void TQuorvixMultiLanguage::ApplyTo(QObject* c, const TIniFile& ini, const QString& section)
{
    const QString name = c->objectName();
    // Keys are the object name plus the suffix; each read defaults to the current value, so a
    // missing key writes back the same value.
    auto read = [&](const char* suffix, const QString& current) {
        return UnescapeLanguageText(ini.ReadString(section, name + QLatin1String(suffix), current));
    };
    auto apply = [&](int actions) {
        if (actions & kCaption)
            SetCaption(c, read(".Caption", CaptionOf(c)));
        if (actions & kText)
            SetText(c, read(".Text", TextOf(c)));
        if (actions & kHint) {
            const QString hint = read(".Hint", HintOf(c));
            // With kShowHint, the hint shows exactly when the new text is non-blank; otherwise the
            // widget's stored ShowHint property decides.
            const bool show = (actions & kShowHint) ? !hint.trimmed().isEmpty()
                                                     : c->property("ShowHint").toBool();
            SetHint(c, hint, show);
        }
        auto* w = qobject_cast<QWidget*>(c);
        if (w && (actions & kOpaque))
            w->setAutoFillBackground(true);  // parent background off
        if (w && (actions & kFont))
            ApplyFont(w);
    };
    // The rules are not exclusive: a component that matches several gets each action set in turn,
    // and each read starts from what the earlier one wrote.
    const int labelLike = kCaption | kHint | kShowHint | kFont;
    // Every rule whose class the component is or derives from, in this order.
    if (qobject_cast<QLabel*>(c))
        apply(labelLike);
    if (c->inherits("TQuorvixSpeedButton"))
        apply(labelLike);
    if (c->inherits("TQuorvixButton"))
        apply(labelLike);
    if (c->inherits("TQuorvixSingleImageButton"))
        apply(labelLike);
    if (qobject_cast<QLineEdit*>(c))
        apply(kText | kHint | kShowHint | kFont);
    if (qobject_cast<QCheckBox*>(c))
        apply(labelLike);
    if (qobject_cast<QRadioButton*>(c))
        apply(labelLike);
    if (qobject_cast<QGroupBox*>(c))
        apply(labelLike);
    // Panels also paint their own background instead of showing the parent's.
    if (c->inherits("TPanel"))
        apply(labelLike | kOpaque);
    if (qobject_cast<QPlainTextEdit*>(c))
        apply(kText | kFont);
    if (qobject_cast<QAction*>(c))
        apply(kCaption | kHint);
    if (qobject_cast<QComboBox*>(c))
        apply(kText | kHint | kShowHint | kFont);
    if (c->inherits("TQuorvixRichEdit") || qobject_cast<QMenuBar*>(c) || c->inherits("TQuorvixContacterTreeView"))
        apply(kFont);
    // Called by name, which needs LoadCaptions to be Q_INVOKABLE; the card reads its own section
    // of the same file.
    if (c->inherits("TQuorvixUserCard"))
        QMetaObject::invokeMethod(c, "LoadCaptions", Q_ARG(QString, fFileName));
}
