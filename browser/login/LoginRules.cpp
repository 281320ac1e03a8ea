/*
 * Holds the browser login's rules apart from the dialog: the input check, the request body with a
 * hashed password and a signed id, and reading the key=value reply into a TBrowserLoginReply.
 */
#include "LoginRules.h"

#include "browser/services/ProtocolRules.h"
#include "engine/crypto/AesCipher.h"
#include "suite/links/GXProcessMessages.h"
#include "suite/links/GXUtils.h"
#include "suite/links/WebParams.h"

QString CheckLoginInput(const QString& account, const QString& password)
{
    // Checks run in order and the first failure wins, so an empty account is reported even when
    // the password is empty too.
    if (account.isEmpty())
        return QStringLiteral("请输入账户！");
    if (password.isEmpty())
        return QStringLiteral("请输入密码！");
    if (!IsFloatText(account))
        return QStringLiteral("请输入正确的账号，翠鸣账号是6至11为数字！");
    return QString();
}

QByteArray BrowserLoginBody(const QString& userId, const QString& password)
{
    return (QStringLiteral("UserID=") + EncodeUrlParam(userId) + QStringLiteral("&pd=") + EncodeUrlParam(MD5Hex(password))
            + QStringLiteral("&MessageR=") + EncodeUrlParam(SaltedMD5Hex(userId)))
        .toLatin1();
}

QString OtherIMAccountList(const QString& qq, const QString& msn, const QString& aliww)
{
    QStringList parts;
    // Empty accounts keep their place as empty parts, so the order stays QQ, MSN, Aliww: only MSN
    // set gives "#X#", with X its cipher text.
    for (const QString& account : {qq, msn, aliww})
        parts << (account.isEmpty() ? QString() : AESEncryptStr(EncodeBase64(account), OtherIMKey));
    return parts.join(QLatin1Char('#'));
}

TBrowserLoginReply ParseBrowserLoginReply(const QString& reply)
{
    TBrowserLoginReply r;
    // Anything but AResult exactly "1" gives a refused reply with every field empty.
    if (ExtractAfterKey(QStringLiteral("AResult="), reply) != QLatin1String("1"))
        return r;
    // A throw while decoding or enciphering refuses the reply, though OtherIMAccounts may already
    // be set; only Accepted tells a usable reply.
    try {
        r.OtherIMAccounts = OtherIMAccountList(ExtractAfterKey(QStringLiteral("QQ="), reply),
                                               DecodeUrlParam(ExtractAfterKey(QStringLiteral("MSN="), reply)),
                                               DecodeUrlParam(ExtractAfterKey(QStringLiteral("Aliww="), reply)));
        r.DisplayName = DecodeUrlParam(ExtractAfterKey(QStringLiteral("DisplayName="), reply));
    } catch (...) {
        return r;
    }
    r.HeadImageFile = ExtractAfterKey(QStringLiteral("HeadImageHashValue="), reply) + QStringLiteral(".JPG");
    r.Accepted = true;
    return r;
}
