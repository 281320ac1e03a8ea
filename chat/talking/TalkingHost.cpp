/*
 * Default host behaviour: opening addresses through the companion browser, asking the desktop for
 * attention, and filling contact items from a user.
 */
#include "chat/talking/TalkingHost.h"

#include "engine/model/QuorvixUser.h"
#include "suite/links/GXProcessMessages.h"
#include "ui/contacts/QuorvixContacterListItem.h"

#include <QApplication>

void ITalkingHost::OpenInBrowser(const QString& url)
{
    OpenAddressInBrowser(GetAppFolder(), url);
}

void ITalkingHost::FlashWindow(QWidget* window)
{
    QApplication::alert(window);
}

// Returns early for a null item or user. A blank show name falls back to the login name.
void ITalkingHost::FillContactItem(TQuorvixContacterListItem* item, const std::shared_ptr<TQuorvixUser>& user,
                                   bool keepDisplayName)
{
    if (!item || !user)
        return;
    if (!keepDisplayName)
        item->SetDisplayName(user->GetShowName().trimmed().isEmpty() ? user->LoginName : user->GetShowName());
    item->SetWatchword(user->Watchword);
    item->SetLoginState(TQuorvixLoginState(user->State));
}
