// The preview of recent history a new window shows: the five messages before
// the unread ones, in grey, between two rules.
#include "chat/talking/TalkingForm.h"

#include "chat/display/ChatDisplay.h"
#include "chat/history/QuorvixDBHistory.h"
#include "engine/core/QuorvixClient.h"
#include "platform/DayTime.h"

namespace {
constexpr int kPreviewRows = 5;
}

void TTalkingForm::ShowRecentHistory()
{
    TTalkingSettings& s = fHost->Settings();
    TQuorvixDBHistory* history = fHost->History();
    TQuorvixClient* c = fHost->Client();
    if (!s.ShowHistoryInNewWindow || !history || !c)
        return;
    const int unread = s.AutoSaveMessage ? fHost->UnreadCount(fTeamMode ? TeamUnreadKey(fTeamID) : fPeerLogin) : 0;
    const double since = DateTimeToDays(QDateTime(QDate(1900, 1, 1), QTime(0, 0)));
    const auto rows = history->GetMessagesPage(fTeamMode ? fTeamID : -1, c->LoginName(), fPeerLogin, since,
                                               unread + kPreviewRows, 0, 0);
    const int count = int(rows.List.size());
    if (count <= unread)
        return;
    fDisplay->Append(ChatHtml::HistorySeparator());
    // Newest first: from the oldest down to the one just before the unread.
    for (int i = count - 1; i >= unread; --i) {
        const TMessageSearchResult& row = rows.List[std::size_t(i)];
        AppendMessageHtml(SenderName(row.Sender), row.Font, true, false, row.SendDateTime, row.Message, false);
    }
    fDisplay->Append(ChatHtml::HistorySeparator());
}
