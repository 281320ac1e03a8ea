/*
 * Receives the page's browser events, keeps each in the page's fields and passes it to the host
 * only while the page is current, so switching back can show the stored state; title, icon and
 * loading start also reach the tab button.
 */
#include "WebBrowserPage.h"

#include "GXMessages.h"
#include "MainFormHost.h"
#include "ToolButton.h"

TGXWebBrowserPage::TGXWebBrowserPage(QWidget* owner, IGXMainForm* host, const TPageOptions& options)
    : TGXPageForm(owner, host, options)
{
}

void TGXWebBrowserPage::TitleChanged(const QString& title)
{
    PageTitle = title;
    if (IsCurrent())
        Host->ShowPageTitle(title);
    // Once Closing is set the button is no longer updated, even while still linked.
    if (!Closing && TabButton)
        TabButton->SetTabCaption(title);
}

void TGXWebBrowserPage::StatusTextChanged(const QString& text)
{
    StatusText = text;
    if (IsCurrent())
        Host->ShowStatusText(text);
}

void TGXWebBrowserPage::ProgressChanged(int position, int maximum)
{
    ProgressPosition = position;
    ProgressMaximum = maximum;
    if (IsCurrent())
        Host->ShowProgress(position, maximum);
}

void TGXWebBrowserPage::AddressChanged(const QString& address)
{
    if (IsCurrent())
        Host->ShowAddress(address);
}

void TGXWebBrowserPage::ShowIcon(const QString& file)
{
    if (!Closing && TabButton)
        TabButton->SetTabIcon(file);
}

void TGXWebBrowserPage::NavigationStarted()
{
    if (!Closing && TabButton)
        TabButton->StartLoadingAnimation();
}

void TGXWebBrowserPage::HistoryEntryReady(std::unique_ptr<THistoryRec> entry)
{
    // The entry's ownership moves into the call for WMHistoryEntry; without a host it is freed
    // when this returns.
    if (Host)
        PostGXMessage(Host->GetMainWindowHandle(), Host, &IGXMainForm::WMHistoryEntry, std::move(entry));
}
