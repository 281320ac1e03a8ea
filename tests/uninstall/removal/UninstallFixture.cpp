/*
 * Implements the test helpers. ScopedEnv records each environment variable before changing it and
 * restores all of them on destruction. UseHome uses it to point HOME and the XDG folders into a
 * test folder. WriteFile, MakeReadOnly and MakeInstallTree build fixture trees that TreeEntries
 * reads back as relative paths. VisibleBox and Click drive the message boxes that the code under
 * test shows.
 */
#include "UninstallFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace uninstalltest {

void ScopedEnv::Remember(const char* name)
{
    // Each call appends a record, so a variable changed twice is saved twice: first its original
    // state, then the test's own value.
    fSaved.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
}

void ScopedEnv::Set(const char* name, const QString& value)
{
    Remember(name);
    qputenv(name, value.toUtf8());
}

void ScopedEnv::Unset(const char* name)
{
    Remember(name);
    qunsetenv(name);
}

ScopedEnv::~ScopedEnv()
{
    // Restoring in reverse makes the earliest record, holding the original value, win when one
    // name was changed more than once.
    for (auto it = fSaved.crbegin(); it != fSaved.crend(); ++it) {
        if (it->had)
            qputenv(it->name, it->value);
        else
            qunsetenv(it->name);
    }
}

void UseHome(ScopedEnv& env, const QString& base)
{
    const QString home = base + QStringLiteral("/home");
    for (const char* sub : {"", "/.config", "/.local/share", "/run"})
        QDir().mkpath(home + QLatin1String(sub));
    // The runtime folder gets owner-only rights (0700), as the XDG base directory rules require of
    // XDG_RUNTIME_DIR.
    QFile::setPermissions(home + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.Set("HOME", home);
    env.Set("XDG_CONFIG_HOME", home + QStringLiteral("/.config"));
    env.Set("XDG_DATA_HOME", home + QStringLiteral("/.local/share"));
    env.Set("XDG_RUNTIME_DIR", home + QStringLiteral("/run"));
}

bool WriteFile(const QString& root, const QString& relative)
{
    const QString path = root + QLatin1Char('/') + relative;
    // The parent folders are created first; this fails only if the folders cannot be made.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    // A file's content is its own relative path, so every fixture file is non-empty and tells
    // where it came from. A short write counts as failure.
    return file.open(QIODevice::WriteOnly) && file.write(relative.toUtf8()) == relative.toUtf8().size();
}

bool MakeReadOnly(const QString& path)
{
    // Folders keep their execute bits so they can still be entered and listed; files lose every
    // write bit.
    return QFile::setPermissions(path, QFileInfo(path).isDir()
                                           ? QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther
                                           : QFile::ReadOwner | QFile::ReadOther);
}

bool MakeInstallTree(const QString& root)
{
    for (const char* file : {"HostConfig", "UserHostConfig", "UnInstall", "QXExplorer", "GXQM/QXIM"}) {
        if (!WriteFile(root, QLatin1String(file)))
            return false;
    }
    return true;
}

QMessageBox* VisibleBox()
{
    QMessageBox* found = nullptr;
    // Each poll scans all top-level widgets. If several boxes are visible at once, the last one in
    // the list is returned.
    qxtest::WaitFor([&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (box && box->isVisible())
                found = box;
        }
        return found != nullptr;
    });
    return found;
}

void Click(QMessageBox* box, QMessageBox::StandardButton button)
{
    // ASSERT failures return from this void helper at once, so nothing is clicked on a missing box
    // or button.
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->button(button), nullptr);
    QTest::mouseClick(box->button(button), Qt::LeftButton);
}

QSet<QString> TreeEntries(const QString& root)
{
    QSet<QString> entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir base(root);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        QString relative = base.relativeFilePath(info.filePath());
        // Links to folders get no trailing '/' and are not descended into, so a link stays
        // distinguishable from a real folder.
        if (info.isDir() && !info.isSymLink())
            relative += QLatin1Char('/');
        entries << relative;
    }
    return entries;
}

}  // namespace uninstalltest
