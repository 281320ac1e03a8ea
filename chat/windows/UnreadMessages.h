#pragma once
// The queue of unread conversations (the main window's, or a harness's): one entry per contact or
// team with its waiting messages in arrival order, and system-message
// entries. The newest entry is the last. Keys compare without letter case.
//
// Senders the user does not know can flood the queue, so each conversation
// keeps its latest MaxPerConversation messages (they are in the history when
// saving is on) and at most MaxStrangerConversations strangers wait at once
// (the oldest such entry goes first).
#include "chat/talking/TalkingHost.h"

#include <QHash>
#include <QString>
#include <list>
#include <memory>
#include <vector>

class TQuorvixSystemMessage;

struct TUnreadEntry {
    QString Key;
    std::vector<TUnreadMessage> Messages;                // contact and team entries
    std::shared_ptr<TQuorvixSystemMessage> SystemMessage;  // system entries
    bool Stranger = false;
};

class TUnreadMessages {
public:
    static const QString SystemMessageKeyPrefix;  // "___...SystemMessage_", 49 characters
    static constexpr int KeyPrefixLength = 49;
    static bool IsTeamKey(const QString& key);
    static bool IsSystemKey(const QString& key);
    // The team number of a team key (0 when it is none).
    static int TeamOfKey(const QString& key);

    int MaxPerConversation = 200;
    int MaxStrangerConversations = 100;

    // Appends a message to the key's entry; true when it made a new entry.
    // stranger: the key is not a contact of the user (bounded as above).
    bool Add(const QString& key, TUnreadMessage message, bool stranger = false);
    // System entries are appended without a lookup: one id may wait twice.
    void AddSystem(const QString& key, std::shared_ptr<TQuorvixSystemMessage> message);

    int Count(const QString& key) const;
    bool Contains(const QString& key) const { return fIndex.contains(key.toLower()); }
    // Removes the key's entry and gives its messages.
    std::vector<TUnreadMessage> Take(const QString& key);
    // The newest entry, nullptr when the queue is empty.
    const TUnreadEntry* Newest() const { return fEntries.empty() ? nullptr : &fEntries.back(); }
    // Removes the newest entry (a system entry once shown).
    void RemoveNewest();
    bool Empty() const { return fEntries.empty(); }
    int EntryCount() const { return int(fEntries.size()); }
    // The keys in arrival order of their entries, oldest first.
    std::vector<QString> Keys() const;
    void Clear();

private:
    void Remove(std::list<TUnreadEntry>::iterator it);

    std::list<TUnreadEntry> fEntries;
    QHash<QString, std::list<TUnreadEntry>::iterator> fIndex;  // lower-case key; contact and team entries only
    int fStrangers = 0;
};
