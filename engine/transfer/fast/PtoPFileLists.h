#pragma once
// An engine's peer-to-peer file transfer bookkeeping: its outgoing transfers
// by peer login, and the file-relay addresses the server handed out, the
// latest per login and, once a request arrived, one per transfer (so two
// transfers from one sender each find theirs).
#include "FileServerIPPort.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

class QTimer;
class TPtoPFileTransmitter;

struct TPtoPFileLists {
    // The server hands an address to every sender; a flood of them from
    // logins that never follow up must not grow the engine.
    static constexpr int MaxEntries = 1000;

    std::vector<std::pair<QString, std::weak_ptr<TPtoPFileTransmitter>>> Outgoing;
    QHash<QString, TFileServerIPPort> Latest;      // case-folded login
    QHash<QString, TFileServerIPPort> ByTransfer;  // TransferKey()
    QSet<QString> DigestPromised;                  // TransferKey() of senders that send a whole-file MD5
    // Files this engine sends carry a whole-file MD5 for the receiver: the
    // request is preceded by a notice that it follows, and it comes after the
    // last block. Off, the sender sends only the transfer's own packets, as a
    // peer without the check does.
    bool SendDigests = true;
    QTimer* CheckTimer = nullptr;                  // a child of the engine

    // Keeps an address, making room first when the table is full (an
    // arbitrary old entry goes: only a flood fills it).
    static void Keep(QHash<QString, TFileServerIPPort>& Table, const QString& Key, const TFileServerIPPort& Where)
    {
        if (!Table.contains(Key) && Table.size() >= MaxEntries)
            Table.erase(Table.begin());
        Table.insert(Key, Where);
    }

    static void Promise(QSet<QString>& Table, const QString& Key)
    {
        if (!Table.contains(Key) && Table.size() >= MaxEntries)
            Table.erase(Table.begin());
        Table.insert(Key);
    }

    static QString TransferKey(const QString& Login, uint32_t RequesterID)
    {
        return Login.toLower() + QLatin1Char('/') + QString::number(RequesterID);
    }
};
