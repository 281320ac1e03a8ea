#pragma once
// One settings file of the main window, loaded for one read or one write.
// Per-user files are copied from the program folder's template of the same
// name when they are missing; nothing stays open between calls.
#include "engine/settings/SettingsSection.h"

#include <QDomDocument>
#include <QString>

struct TConfigFolders {
    QString ProgramFolder;  // with a trailing '/'
    QString UserFolder;     // with a trailing '/'; empty before a login

    QString ProgramFile(const QString& name) const;
    // Throws ESettingsError when no user folder is set.
    QString UserFile(const QString& name) const;
};

class TConfigDocument {
public:
    // Loads fileName; throws ESettingsError when it is missing or damaged.
    explicit TConfigDocument(const QString& fileName);

    // The user's file of that name, copied from the template first when
    // missing; one that no longer loads is set aside for a fresh copy.
    static QString EnsureUserFile(const TConfigFolders& folders, const QString& name);

    const QString& FileName() const { return fFileName; }
    QDomDocument& Doc() { return fDoc; }
    QDomElement RootElement() const { return fDoc.documentElement(); }
    // Settings are the root element's children.
    TSection Root() { return TSection(fDoc, fDoc.documentElement(), fFileName); }
    void Save() const { SaveSettingsDocument(fFileName, fDoc); }

private:
    QString fFileName;
    QDomDocument fDoc;
};

// The folder text of a stored path: "\" read as "/".
QString NormalisePathText(const QString& path);
