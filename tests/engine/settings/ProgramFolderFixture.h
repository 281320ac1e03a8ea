#pragma once
// A program folder in a temporary directory, seeded with the installed
// settings files from tests/fixtures/settings, and an XDG config folder of its
// own so autostart entries never touch the real home.
#include "engine/settings/ClientSettings.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class ProgramFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fTemp.isValid());
        fProgram = fTemp.path() + QStringLiteral("/GXQM/");
        ASSERT_TRUE(qxtest::SeedSettingsFiles(fProgram));
        fConfigHome = fTemp.path() + QStringLiteral("/config");
        qputenv("XDG_CONFIG_HOME", fConfigHome.toUtf8());
    }

    std::shared_ptr<TClientSettings> NewSettings(const QString& user = QStringLiteral("alice"))
    {
        auto settings = std::make_shared<TClientSettings>(fProgram, fProgram + QStringLiteral("QXIM"));
        settings->Folders().SetUserName(user);
        return settings;
    }

    static QByteArray ReadAll(const QString& fileName) { return qxtest::ReadFileBytes(fileName); }
    static bool WriteAll(const QString& fileName, const QByteArray& bytes)
    {
        return qxtest::WriteFileBytes(fileName, bytes);
    }

    QTemporaryDir fTemp;
    QString fProgram;
    QString fConfigHome;
};
