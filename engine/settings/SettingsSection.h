#pragma once
// Settings files whose values are attributes of named child elements (the
// engine's ClientConfig.XML and PersonalConfig.XML, the main window's files).
// Every failure throws ESettingsError naming the file at fault.
#include "engine/settings/SettingsError.h"

#include <QDomDocument>
#include <QDomElement>
#include <QString>

[[noreturn]] void SettingsFail(const QString& fileName, const QString& what);

// Loads a document that must have a root element.
QDomDocument LoadSettingsDocument(const QString& fileName);
void SaveSettingsDocument(const QString& fileName, const QDomDocument& doc);

// Makes sure fileName exists, copying templateFile to it when it is missing.
// With replaceUnloadable, a file that no longer loads is replaced too; the
// damaged one is set aside beside it (numbered copies) and the user told.
void EnsureSettingsFile(const QString& fileName, const QString& templateFile, bool replaceUnloadable = false);
// The installed copy of a program-folder settings file, built into the
// program (LoginHost.xml, ClientConfig.XML, DefaultConfig.XML): a template
// for a copy that can no longer be read.
QString BuiltInTemplate(const QString& name);
// Sets fileName aside (numbered copies from firstCopy on; the user is told)
// and writes templateFile's bytes in its place. Throws ESettingsError.
void ReplaceSettingsFile(const QString& fileName, const QString& templateFile, int firstCopy = 1);

// Reads and writes attributes of the named children of one parent element;
// the first child of a name counts.
class TSection {
public:
    static const QString ValueAttr;  // "Value"

    TSection(QDomDocument& doc, QDomElement parent, QString fileName)
        : fDoc(doc), fParent(std::move(parent)), fFile(std::move(fileName)) {}

    const QString& FileName() const { return fFile; }
    const QDomElement& Parent() const { return fParent; }
    bool Has(const QString& element) const { return !fParent.firstChildElement(element).isNull(); }

    QString Text(const QString& element, const QString& attr = ValueAttr) const;
    int Int(const QString& element, const QString& attr = ValueAttr) const;
    // "true"/"false" in any letter case, or a number (non-zero is true).
    bool Bool(const QString& element, const QString& attr = ValueAttr) const;
    // The child, which must exist (no attribute needed).
    QDomElement Existing(const QString& element) const;

    // The child, appended when missing.
    QDomElement Element(const QString& element);
    void Set(const QString& element, const QString& value, const QString& attr = ValueAttr);
    void Set(const QString& element, int value, const QString& attr = ValueAttr);
    void SetBool(const QString& element, bool value, const QString& attr = ValueAttr);

    // Writers of files whose elements must all be there already: a missing
    // element or attribute fails instead of being added.
    void Update(const QString& element, const QString& value, const QString& attr = ValueAttr);
    void Update(const QString& element, int value, const QString& attr = ValueAttr);
    void UpdateBool(const QString& element, bool value, const QString& attr = ValueAttr);

private:
    QDomDocument& fDoc;
    QDomElement fParent;
    QString fFile;
};
