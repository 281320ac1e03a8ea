#pragma once
// Constract.xml in the program folder: failed logins per account and day.
// Each item's key is its xmlns attribute (the XML layer reads without
// namespace processing); every value is enciphered with AESEncryptStr. A
// sentinel item counts the account items, so removed or added items are seen.
// Each operation loads the file afresh and writes it back only when every
// step succeeded, so a failure never leaves a record whose count is off.
#include <QDate>
#include <QString>
#include <functional>

class TLoginRecord {
public:
    static const QString FileName;     // "Constract.xml"
    static const QString SentinelKey;  // the sentinel item's key, in plain
    static const QString CipherKey;    // key text of the enciphered values
    static constexpr int MaxFailures = 3;

    explicit TLoginRecord(const QString& programFolder);

    // Today's local date; tests set another clock.
    std::function<QDate()> Today = [] { return QDate::currentDate(); };
    // The cipher; tests put a failing one in to break an operation part-way.
    std::function<QString(const QString&)> Encrypt;
    std::function<QString(const QString&)> Decrypt;

    // The record passes the integrity test: it exists, has the sentinel, and
    // the root has exactly the sentinel's count + 1 child nodes. A record that
    // no longer loads at all is set aside (the user told) and started again
    // empty. Never throws.
    bool CheckLoginRecordFile() const;
    // The account (trimmed) failed MaxFailures or more times today. Throws
    // ESettingsError on an unreadable file or count.
    bool IsLoginLocked(const QString& login) const;
    // Counts a failure of the account (trimmed) for today; returns the tries
    // left today (negative past the limit). Throws ESettingsError; the file is
    // then unchanged.
    int CountLoginFailure(const QString& login) const;
    // Sets the account's count back to 0, keeping its date. Throws as above.
    void ResetLoginFailures(const QString& login) const;

    // The text of an installed record: the sentinel alone, counting 0.
    static QByteArray InitialRecord();

    QString RecordFile() const;

private:
    QString Guarded(const std::function<QString(const QString&)>& step, const QString& text,
                    const QString& what) const;
    QString Cipher(const QString& plain) const;
    QString Plain(const QString& cipher) const;
    QString TodayText() const;

    QString fProgramFolder;
};
