#include "chat/windows/UnreadMessages.h"

const QString TUnreadMessages::SystemMessageKeyPrefix =
    QStringLiteral("___________________________________SystemMessage_");

bool TUnreadMessages::IsTeamKey(const QString& key)
{
    static const QString prefix = TeamUnreadKey(0).chopped(1);
    return key.size() > KeyPrefixLength && key.startsWith(prefix);
}

bool TUnreadMessages::IsSystemKey(const QString& key) { return key.startsWith(SystemMessageKeyPrefix); }

int TUnreadMessages::TeamOfKey(const QString& key)
{
    return IsTeamKey(key) ? key.mid(KeyPrefixLength).toInt() : 0;
}

bool TUnreadMessages::Add(const QString& key, TUnreadMessage message, bool stranger)
{
    const QString lower = key.toLower();
    auto found = fIndex.find(lower);
    if (found != fIndex.end()) {
        std::vector<TUnreadMessage>& list = (*found)->Messages;
        list.push_back(std::move(message));
        if (MaxPerConversation > 0 && int(list.size()) > MaxPerConversation)
            list.erase(list.begin(), list.begin() + (int(list.size()) - MaxPerConversation));
        return false;
    }
    if (stranger && MaxStrangerConversations > 0 && fStrangers >= MaxStrangerConversations) {
        for (auto it = fEntries.begin(); it != fEntries.end(); ++it)
            if (it->Stranger) {
                Remove(it);
                break;
            }
    }
    TUnreadEntry entry;
    entry.Key = key;
    entry.Stranger = stranger;
    entry.Messages.push_back(std::move(message));
    fEntries.push_back(std::move(entry));
    fIndex.insert(lower, std::prev(fEntries.end()));
    if (stranger)
        ++fStrangers;
    return true;
}

void TUnreadMessages::AddSystem(const QString& key, std::shared_ptr<TQuorvixSystemMessage> message)
{
    TUnreadEntry entry;
    entry.Key = key;
    entry.SystemMessage = std::move(message);
    fEntries.push_back(std::move(entry));
}

int TUnreadMessages::Count(const QString& key) const
{
    const auto found = fIndex.constFind(key.toLower());
    return found == fIndex.constEnd() ? 0 : int((*found)->Messages.size());
}

std::vector<TUnreadMessage> TUnreadMessages::Take(const QString& key)
{
    auto found = fIndex.find(key.toLower());
    if (found == fIndex.end())
        return {};
    std::vector<TUnreadMessage> messages = std::move((*found)->Messages);
    Remove(*found);
    return messages;
}

void TUnreadMessages::RemoveNewest()
{
    if (!fEntries.empty())
        Remove(std::prev(fEntries.end()));
}

std::vector<QString> TUnreadMessages::Keys() const
{
    std::vector<QString> keys;
    keys.reserve(fEntries.size());
    for (const TUnreadEntry& e : fEntries)
        keys.push_back(e.Key);
    return keys;
}

void TUnreadMessages::Clear()
{
    fEntries.clear();
    fIndex.clear();
    fStrangers = 0;
}

void TUnreadMessages::Remove(std::list<TUnreadEntry>::iterator it)
{
    if (!it->SystemMessage)
        fIndex.remove(it->Key.toLower());
    if (it->Stranger)
        --fStrangers;
    fEntries.erase(it);
}
