#pragma once
// A history store on a fresh copy of the built template, in a temporary
// folder, for a login the test can change.
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "chat/history/QuorvixDBHistory.h"
#include "platform/AnsiText.h"

class HistoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fTemp.isValid());
        fFile = NewHistoryFile(QStringLiteral("alice"));
        fStore = std::make_unique<TQuorvixDBHistory>([this] { return fLogin; });
        fStore->SetLogFolder(fTemp.path());
        fStore->Open(fFile);
    }

    // A copy of the template in the user's folder, as the main window makes it.
    QString NewHistoryFile(const QString& user)
    {
        const QString folder = fTemp.filePath(QStringLiteral("Users/") + user);
        EXPECT_TRUE(QDir().mkpath(folder));
        const QString file = folder + QStringLiteral("/MessageHistory.DAT");
        EXPECT_TRUE(QFile::copy(QStringLiteral(QX_HISTORY_TEMPLATE), file));
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        return file;
    }

    // Runs one statement on the file through a connection of its own, as
    // another program would.
    QSqlQuery Raw(const QString& sql, const QVariantList& bindings = {})
    {
        const QString name = QStringLiteral("raw-history");
        QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name)
                                                        : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        if (db.databaseName() != fFile) {
            db.close();
            db.setDatabaseName(fFile);
        }
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        EXPECT_TRUE(q.prepare(sql)) << sql.toStdString();
        for (int i = 0; i < bindings.size(); ++i)
            q.bindValue(i, bindings[i]);
        EXPECT_TRUE(q.exec()) << sql.toStdString();
        return q;
    }

    QString LogText() const
    {
        QFile f(fTemp.filePath(QStringLiteral("Logs.txt")));
        return f.open(QIODevice::ReadOnly) ? FromAnsi(f.readAll()) : QString();
    }

    void TearDown() override
    {
        fStore.reset();
        if (QSqlDatabase::contains(QStringLiteral("raw-history")))
            QSqlDatabase::removeDatabase(QStringLiteral("raw-history"));
    }

    QTemporaryDir fTemp;
    QString fLogin = QStringLiteral("alice");
    QString fFile;
    std::unique_ptr<TQuorvixDBHistory> fStore;
};
