#pragma once
// The installation root the uninstaller removes: the folder of its own
// program file with every link resolved, accepted only when it looks like an
// installation (HostConfig and the messenger's folder GXQM beside the
// uninstaller) and is not a folder whose loss would take the user's files
// with it (/, the home folder or one of its ancestors).
#include <QString>

class TInstallRoot {
public:
    // Root for the program file; empty when the folder is refused, with the
    // reason in *whyNot.
    static QString FromProgram(const QString& programFile, QString* whyNot = nullptr);
};
