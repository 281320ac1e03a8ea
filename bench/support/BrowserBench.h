#pragma once
// What every browser benchmark does before its application object.
#include "bench/support/BenchSupport.h"
#include "browser/tabs/BrowserProfile.h"

namespace qxbench {

// User folders of its own below home, the web engine started as the browser
// starts it, and the browser's own URL schemes registered.
inline void PrepareBrowserProcess(const QString& home)
{
    UseOwnBrowserFolders(home);
    RegisterBrowserSchemes();
}

}  // namespace qxbench
