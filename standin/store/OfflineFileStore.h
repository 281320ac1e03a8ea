#pragma once
// Offline files waiting on the stand-in's offline-file server: who left each
// file, its name, size and where it lies on disk, and which receivers have
// not yet said they are done with it. SQLite through QtSql; one store is one
// connection, used by the thread that opened it.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

class TOfflineFileStore {
public:
    struct File {
        int32_t ID = 0;
        QString Sender;
        QString Name;
        int64_t Size = 0;
        QString Path;
    };

    // databaseFile: the SQLite file; ":memory:" keeps it in memory.
    explicit TOfflineFileStore(const QString& databaseFile = QStringLiteral(":memory:"));
    ~TOfflineFileStore();
    TOfflineFileStore(const TOfflineFileStore&) = delete;
    TOfflineFileStore& operator=(const TOfflineFileStore&) = delete;

    // Records a stored file for its receivers; returns its id.
    int32_t Add(const QString& sender, const QString& name, int64_t size, const QString& path,
                const QStringList& receivers);
    std::optional<File> Find(int32_t id) const;
    // Files still waiting for login, oldest first.
    std::vector<File> WaitingFor(const QString& login) const;
    bool IsWaitingFor(int32_t id, const QString& login) const;
    // login is done with the file; true when no receiver is left waiting.
    bool MarkDone(int32_t id, const QString& login);
    void Remove(int32_t id);
    int Count() const;

private:
    void Exec(const QString& sql, const QVariantList& binds = {}) const;
    QVariantList Rows(const QString& sql, const QVariantList& binds, int columns) const;
    static File FromRow(const QVariantList& rows, int at);

    QString fConnection;
};
