// The main window's copy-data commands, posted messages and closing.
#include "MainFrm.h"

#include "browser/nav/Navigation.h"

#include "browser/tabs/TabContainer.h"
#include "browser/tabs/NavigationPolicy.h"
#include "browser/tabs/ToolButton.h"
#include "browser/tabs/WebBrowserPage.h"
#include "browser/tabs/WebIconDownLoader.h"
#include "suite/links/GXUtils.h"

#include <QToolButton>

void TGXFrmMain::WMCopyData(int code, const QString& text)
{
    // 9001 and 9008 carry an address, 9009 only brings the window forward, and every other code
    // goes to ServiceCopyData.
    switch (code) {
    case 9001:  // open an address in a new active tab
        OpenUrlInTab(text, true, true);
        ForceForegroundWindow();
        break;
    case 9008:  // the first start's address replaces the start pages
        // All pages are closed first; the address then goes to whatever page is current
        // afterwards, if any.
        acCloseAllPages->trigger();
        if (FCurrentPage)
            FCurrentPage->Navigate(text);
        ForceForegroundWindow();
        break;
    case 9009:
        ForceForegroundWindow();
        break;
    default:
        ServiceCopyData(code, text);
        break;
    }
}

void TGXFrmMain::ProtocolCommandFromPage(const QString& command, TGXPageForm* page)
{
    // The page's policy let it through only for its own fresh press while it
    // was the current tab; the tab may have changed since.
    DoProtocolCommand(command, page && page == FCurrentPage ? TCommandSource::ClickedPage
                                                            : TCommandSource::UnclickedPage);
}

qint64 TGXFrmMain::PressClockMs()
{
    // A PressClock set from outside replaces the steady clock, e.g. to give fixed press times.
    return PressClock ? PressClock() : TNavigationPolicy::SteadyMs();
}

QString TGXFrmMain::GetHomePageAddress()
{
    // Falls back to an empty address when the HostConfig file holds no such entry.
    return ReadIniString(fFolder + QStringLiteral("HostConfig"), QStringLiteral("DefaultHomePage"),
                         QStringLiteral("Default"), QString());
}

void TGXFrmMain::WMHistoryEntry(std::unique_ptr<THistoryRec> entry)
{
    HistoryBuffer.Add(std::move(entry));
}

void TGXFrmMain::WMIconThreadStarted(std::unique_ptr<TWebIconDownLoader2> job)
{
    // Finished downloads are dropped before the new one is stored, so the list does not keep
    // growing with dead jobs.
    PruneIconThreads();
    IconThreads.push_back(std::move(job));
}

void TGXFrmMain::WMPopupBlocked()
{
    UpdatePopupMenu();
}

void TGXFrmMain::WMRefreshTabs()
{
    for (TGXToolButton* b : gxTabContainer->Tabs())
        b->update();
    gxTabContainer->update();
}

void TGXFrmMain::WMPlaceTabCloseButton()
{
    if (!FCurrentTabButton)
        return;
    const QRect r = FCurrentTabButton->geometry();
    // Right-aligned inside the current tab, 2 px from its edge and 4 px from the top: a tab at
    // x=100, 120 wide, with a 16-px box puts it at x=202.
    tbTabClose->move(r.left() + r.width() - tbTabClose->width() - 2, 4);
    // Shown only when enabled and the box is narrower than the tab width minus 22; with 40-px tabs
    // the box must be under 18 px.
    tbTabClose->setVisible(CloseButtonShow && tbTabClose->width() < gxTabContainer->TabWidth() - 22);
    tbTabClose->raise();
}

void TGXFrmMain::PruneIconThreads()
{
    // erase returns the next element, so erasing does not skip one.
    for (auto it = IconThreads.begin(); it != IconThreads.end();)
        it = (*it)->IsRunning() ? it + 1 : IconThreads.erase(it);
}

void TGXFrmMain::StopIconThreads()
{
    IconThreads.clear();  // freeing a download aborts it
}

void TGXFrmMain::FormClose()
{
    // Closing runs its work once, however often it is called.
    if (fClosed)
        return;
    fClosed = true;
    HistoryBuffer.FlushAndClear();
    try {
        const QString config = ConfigFile();
        // The old list is erased first, so addresses from the last session do not linger; entries
        // are numbered from 0, counting only the addresses kept.
        EraseIniSection(config, QStringLiteral("LastCloseList"));
        int n = 0;
        for (TGXWebBrowserPage* page : Pages()) {
            // Every page is recorded as closed, even a blank one that gets no list entry.
            RecordClosedPage(page);
            const QString address = page->CurrentAddress();
            if (address.isEmpty() || address == QLatin1String("about:blank"))
                continue;
            // A failed write ends the list there; entries already written stay, and the empty
            // catch lets Nav and the icon downloads still be stopped.
            if (!WriteIniString(config, QStringLiteral("LastCloseList"), QString::number(n++), address))
                throw std::runtime_error("cannot write the last-close list");
        }
    } catch (...) {
    }
    if (Nav)
        Nav->WindowClosing();
    StopIconThreads();
}
