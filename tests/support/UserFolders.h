#pragma once
// Private runtime, config, data and home folders of a test's own, set in this
// process (so it finds the channels of the programs it starts) and handed to
// the programs it starts; several engineers run tests on this machine at once.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QProcessEnvironment>
#include <QString>
#include <initializer_list>

namespace qxtest {

class TUserFolders {
public:
    TUserFolders() = default;
    ~TUserFolders() { Restore(); }
    TUserFolders(const TUserFolders&) = delete;
    TUserFolders& operator=(const TUserFolders&) = delete;

    // Makes base/<name in lower case> (owner only) for each variable and points
    // the variable at it; false when a folder could not be made.
    bool Make(const QString& base, std::initializer_list<const char*> names = {"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME",
                                                                              "XDG_DATA_HOME", "HOME"});
    // Puts the variables back as they were before Make.
    void Restore();
    // The same variables for a program this test starts.
    void AddTo(QProcessEnvironment& env) const;

private:
    QList<QPair<QByteArray, QString>> fFolders;
    QList<QPair<QByteArray, QByteArray>> fOld;
};

}  // namespace qxtest
