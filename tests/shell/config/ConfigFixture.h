/*
 * Gives each config test its own copy of the installed program folder. SetUp creates ProgramFolder
 * and Users/10001/ below it, then copies every .XML or .xml template from the source tree into
 * ProgramFolder. Program and User build paths into those folders, and ReadAll and WriteAll work on
 * raw bytes. The QTemporaryDir member deletes the tree when the fixture is destroyed, so no test
 * sees another's edits.
 */
#pragma once
// An installed program folder in a temporary directory: the checked-in
// templates of data/GXQM, and a user folder below Users/.
#include "suite/config/ConfigDocument.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class ConfigFolderTest : public ::testing::Test {
protected:
    static QString DataFolder() { return QStringLiteral(QX_SOURCE_DIR "/data/GXQM/"); }

    void SetUp() override
    {
        ASSERT_TRUE(fTemp.isValid());
        fFolders.ProgramFolder = fTemp.path() + QStringLiteral("/GXQM/");
        fFolders.UserFolder = fFolders.ProgramFolder + QStringLiteral("Users/10001/");
        ASSERT_TRUE(QDir().mkpath(fFolders.UserFolder));
        // Both spellings are listed so templates are found whatever the case of their extension.
        const QStringList files = QDir(DataFolder()).entryList({QStringLiteral("*.XML"), QStringLiteral("*.xml")},
                                                               QDir::Files);
        // An empty list means the source data path is wrong; stopping here keeps later tests from
        // failing on missing files.
        ASSERT_FALSE(files.isEmpty());
        for (const QString& name : files)
            ASSERT_TRUE(QFile::copy(DataFolder() + name, fFolders.ProgramFolder + name)) << qPrintable(name);
    }

    // Both folders end in a slash, so the bare file name is appended directly.
    QString Program(const QString& name) const { return fFolders.ProgramFolder + name; }
    QString User(const QString& name) const { return fFolders.UserFolder + name; }

    static QByteArray ReadAll(const QString& fileName) { return qxtest::ReadFileBytes(fileName); }
    static bool WriteAll(const QString& fileName, const QByteArray& bytes)
    {
        return qxtest::WriteFileBytes(fileName, bytes);
    }

    QTemporaryDir fTemp;
    TConfigFolders fFolders;
};
