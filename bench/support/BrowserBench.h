#pragma once
// What every browser benchmark does before its application object.
#include "bench/support/BenchSupport.h"
#include "browser/tabs/BrowserProfile.h"

#include <QApplication>
#include <QTemporaryDir>

namespace qxbench {

// User folders of its own below home, the web engine started as the browser
// starts it, and the browser's own URL schemes registered.
inline void PrepareBrowserProcess(const QString& home)
{
    UseOwnBrowserFolders(home);
    RegisterBrowserSchemes();
}

// A browser benchmark's application: made after PrepareBrowserProcess, with
// the user folders below a temporary home that lives as long as it does.
class TBrowserBenchApp {
public:
    TBrowserBenchApp(int& argc, char** argv) : fPrepared((PrepareBrowserProcess(fHome.path()), true)), fApp(argc, argv) {}

private:
    QTemporaryDir fHome;
    bool fPrepared;
    QApplication fApp;
};

}  // namespace qxbench
