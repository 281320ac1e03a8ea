/*
 * Keeps an encrypted count of failed logins per login and day in Constract.xml. Each Item stores
 * the encrypted login in its key attribute, the encrypted date in DT and the encrypted count in
 * NN. One sentinel Item instead holds the number of login Items, which CheckLoginRecordFile
 * compares against the root's children. IsLoginLocked, CountLoginFailure and ResetLoginFailures
 * each load the whole document and find the login by encrypting it; the last two save the document
 * back.
 */
#include "shell/config/LoginRecord.h"

#include "engine/crypto/AesCipher.h"
#include "engine/settings/SettingsSection.h"
#include "engine/settings/UserFolders.h"
#include "platform/AnsiText.h"
#include "platform/AtomicFile.h"
#include "platform/FileSetAside.h"
#include "platform/XmlFile.h"

#include <QDomDocument>
#include <QFile>
#include <exception>

const QString TLoginRecord::FileName = QStringLiteral("Constract.xml");
const QString TLoginRecord::SentinelKey = QStringLiteral("WRHTUPL274BD81730A5419C62EB07D39F1A8E6C02");
const QString TLoginRecord::CipherKey = QStringLiteral("QZRQWZRQZRZNHW2508836459720584390-4927361950");

namespace {

const QString Item = QStringLiteral("Item");
const QString Key = QStringLiteral("xmlns");
const QString DT = QStringLiteral("DT");
const QString NN = QStringLiteral("NN");

// The root's Item child whose key is exactly key.
QDomElement FindItem(const QDomElement& root, const QString& key)
{
    // Lookups compare cipher text, so a login is found only when encrypting it again gives exactly
    // the text stored.
    for (QDomElement e = root.firstChildElement(Item); !e.isNull(); e = e.nextSiblingElement(Item))
        if (e.attribute(Key) == key)
            return e;
    return QDomElement();
}

int ParseCount(const QString& fileName, const QString& text)
{
    bool ok = false;
    // Surrounding spaces are allowed; any other non-integer text, empty text included, becomes a
    // settings error.
    const int n = text.trimmed().toInt(&ok);
    if (!ok)
        SettingsFail(fileName, QStringLiteral("失败次数不是整数"));
    return n;
}

}  // namespace

TLoginRecord::TLoginRecord(const QString& programFolder) : fProgramFolder(programFolder)
{
    // Encrypt and Decrypt are replaceable members and every cipher step goes through them via
    // Guarded, while InitialRecord calls the library directly.
    Encrypt = [](const QString& plain) { return AESEncryptStr(plain, CipherKey); };
    Decrypt = [](const QString& cipher) { return AESDecyptStr(cipher, CipherKey); };
}

QString TLoginRecord::RecordFile() const
{
    return TUserFolders::ResolvePath(fProgramFolder, FileName);
}

// Runs one cipher step; a library failure becomes the record's error.
QString TLoginRecord::Guarded(const std::function<QString(const QString&)>& step, const QString& text,
                              const QString& what) const
{
    try {
        return step(text);
    } catch (const ESettingsError&) {
        throw;
    } catch (const std::exception& e) {
        throw ESettingsError(QStringLiteral("登录记录 %1 %2：%3").arg(RecordFile(), what, QString::fromUtf8(e.what())),
                             RecordFile());
    }
}

QString TLoginRecord::Cipher(const QString& plain) const
{
    return Guarded(Encrypt, plain, QStringLiteral("无法加密"));
}

QString TLoginRecord::Plain(const QString& cipher) const
{
    return Guarded(Decrypt, cipher, QStringLiteral("无法解密"));
}

QString TLoginRecord::TodayText() const
{
    return Today().toString(QStringLiteral("yyyy-MM-dd"));
}

bool TLoginRecord::CheckLoginRecordFile() const
{
    try {
        const QString fileName = RecordFile();
        if (!QFile::exists(fileName))
            return false;
        QDomDocument probe;
        // If setting the file aside or rewriting it fails, the check reports false without reading
        // further.
        if (!LoadXmlFile(fileName, probe) || probe.documentElement().isNull()) {
            // Unreadable is not tampered with: it is set aside and counting starts again.
            if (SetFileAsideAndTell(fileName, QStringLiteral("登录记录已重新开始")).isEmpty()
                || !WriteFileAtomically(fileName, InitialRecord()))
                return false;
        }
        const QDomDocument doc = LoadSettingsDocument(fileName);
        const QDomElement root = doc.documentElement();
        const QDomElement sentinel = FindItem(root, SentinelKey);
        if (sentinel.isNull() || !sentinel.hasAttribute(NN))
            return false;
        const int count = ParseCount(fileName, Plain(sentinel.attribute(NN)));
        // The root must hold the sentinel plus exactly count login Items: a fresh record has one
        // child and count 0. A std::exception from loading or decrypting also yields false.
        return root.childNodes().count() == count + 1;
    } catch (const std::exception&) {
        return false;
    }
}

bool TLoginRecord::IsLoginLocked(const QString& login) const
{
    const QString fileName = RecordFile();
    const QDomDocument doc = LoadSettingsDocument(fileName);
    const QDomElement item = FindItem(doc.documentElement(), Cipher(login.trimmed()));
    if (item.isNull())
        return false;
    const QString date = Plain(item.attribute(DT));
    const QString count = Plain(item.attribute(NN));
    // A count from an earlier day no longer locks: the lock lasts only for the day the failures
    // were counted.
    if (date.compare(TodayText(), Qt::CaseInsensitive) != 0)
        return false;
    return ParseCount(fileName, count) >= MaxFailures;
}

int TLoginRecord::CountLoginFailure(const QString& login) const
{
    const QString fileName = RecordFile();
    const QString today = TodayText();
    QDomDocument doc = LoadSettingsDocument(fileName);
    QDomElement root = doc.documentElement();
    const QString key = Cipher(login.trimmed());
    QDomElement item = FindItem(root, key);
    // The result is the number of failures left before the lock; a first failure today leaves
    // MaxFailures - 1.
    int left = MaxFailures - 1;
    if (!item.isNull()) {
        const QString date = Plain(item.attribute(DT));
        const QString count = Plain(item.attribute(NN));
        if (date.compare(today, Qt::CaseInsensitive) == 0) {
            // With two failures already today, n becomes 3 and MaxFailures - 3 remain.
            const int n = ParseCount(fileName, count) + 1;
            item.setAttribute(NN, Cipher(QString::number(n)));
            left = MaxFailures - n;
        } else {
            // A new day restarts the count at 1 in place of the old one.
            item.setAttribute(DT, Cipher(today));
            item.setAttribute(NN, Cipher(QStringLiteral("1")));
        }
    } else {
        QDomElement sentinel = FindItem(root, SentinelKey);
        if (sentinel.isNull())
            SettingsFail(fileName, QStringLiteral("缺少计数项"));
        // The sentinel's count grows by one with each new Item, keeping CheckLoginRecordFile's
        // child count in step.
        const int items = ParseCount(fileName, Plain(sentinel.attribute(NN)));
        const QString newCount = Cipher(QString::number(items + 1));
        item = doc.createElement(Item);
        item.setAttribute(Key, key);
        item.setAttribute(DT, Cipher(today));
        item.setAttribute(NN, Cipher(QStringLiteral("1")));
        root.appendChild(item);
        sentinel.setAttribute(NN, newCount);
    }
    SaveSettingsDocument(fileName, doc);
    return left;
}

void TLoginRecord::ResetLoginFailures(const QString& login) const
{
    const QString fileName = RecordFile();
    QDomDocument doc = LoadSettingsDocument(fileName);
    QDomElement item = FindItem(doc.documentElement(), Cipher(login.trimmed()));
    if (!item.isNull())
        item.setAttribute(NN, Cipher(QStringLiteral("0")));
    // The document is saved whether or not the login had an Item.
    SaveSettingsDocument(fileName, doc);
}

QByteArray TLoginRecord::InitialRecord()
{
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("Constract"));
    doc.appendChild(root);
    QDomElement sentinel = doc.createElement(Item);
    sentinel.setAttribute(Key, SentinelKey);
    // The sentinel's count starts at 0, matching a root with no login Items.
    sentinel.setAttribute(NN, AESEncryptStr(QStringLiteral("0"), CipherKey));
    root.appendChild(sentinel);
    return SaveXmlBytes(doc);
}
