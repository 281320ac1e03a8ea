/*
 * Stores relayed packets for absent users in the offline_messages table of the account store's
 * database, using the account store's Exec and Rows. Add appends a packet, WaitingFor lists them
 * in seq order, and Remove drops one row by seq once the caller has delivered it. Reading removes
 * nothing.
 */
#include "OfflineMessageStore.h"
#include "standin/store/LoginKey.h"

#include "AccountStore.h"

TOfflineMessageStore::TOfflineMessageStore(TAccountStore& accounts) : fAccounts(accounts)
{
    // seq keeps the order they came in; AUTOINCREMENT never reuses a number.
    fAccounts.Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS offline_messages (seq INTEGER PRIMARY KEY AUTOINCREMENT,"
                                  " addressee TEXT, code INTEGER, sender TEXT, rest BLOB)"));
}

void TOfflineMessageStore::Add(const QString& addressee, const TRelayedPacket& packet)
{
    // The addressee goes in case-folded, so "Alice" and "alice" share one queue; Code is stored as
    // an int.
    fAccounts.Exec(QStringLiteral("INSERT INTO offline_messages (addressee, code, sender, rest) VALUES (?,?,?,?)"),
                   {LoginKey(addressee), int(packet.Code), packet.Sender, packet.Rest});
}

std::vector<TOfflineMessageStore::Waiting> TOfflineMessageStore::WaitingFor(const QString& addressee) const
{
    constexpr int columns = 4;
    const QVariantList rows = fAccounts.Rows(
        QStringLiteral("SELECT seq, code, sender, rest FROM offline_messages WHERE addressee = ? ORDER BY seq"),
        {LoginKey(addressee)}, columns);
    std::vector<Waiting> out;
    // Each message takes four values in the flat row list.
    for (qsizetype i = 0; i + columns <= rows.size(); i += columns) {
        Waiting w;
        w.Seq = rows[i].toLongLong();
        // The stored int is narrowed back to the byte the packet carries.
        w.Packet.Code = uint8_t(rows[i + 1].toUInt());
        w.Packet.Sender = rows[i + 2].toString();
        w.Packet.Rest = rows[i + 3].toByteArray();
        out.push_back(std::move(w));
    }
    return out;
}

void TOfflineMessageStore::Remove(int64_t seq)
{
    fAccounts.Exec(QStringLiteral("DELETE FROM offline_messages WHERE seq = ?"), {qint64(seq)});
}

int TOfflineMessageStore::Count(const QString& addressee) const
{
    const QVariantList rows =
        fAccounts.Rows(QStringLiteral("SELECT COUNT(*) FROM offline_messages WHERE addressee = ?"), {LoginKey(addressee)}, 1);
    return rows.isEmpty() ? 0 : rows.first().toInt();
}
