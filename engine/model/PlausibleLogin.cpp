/*
 * Screens the login and texts taken from a received frame before any user record is looked up or
 * made. IsPlausibleLogin and IsDecodedText are the two tests. AcceptRecord runs them in turn and
 * logs the first failure. UserFromFrame reaches the model's GetUser only after AcceptRecord has
 * passed, and PrintableLogin keeps a bad login's log line short and readable.
 */
#include "engine/model/PlausibleLogin.h"

#include "engine/model/ContactModel.h"

#include <QtDebug>

namespace {

bool IsAsciiLetter(QChar c) { return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')); }
bool IsAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

}  // namespace

bool IsPlausibleLogin(const QString& login)
{
    if (login.isEmpty())
        return false;
    // A leading digit commits the login to the account-number form, so "12ab" is rejected here
    // rather than tried as a name.
    if (IsAsciiDigit(login.front())) {
        if (login.size() > kMaxAccountDigits)
            return false;
        for (const QChar c : login)
            if (!IsAsciiDigit(c))
                return false;
        return true;
    }
    // size counts UTF-16 units, but every character accepted below is ASCII, so for any login that
    // passes it equals the byte count the limit is named for.
    if (!IsAsciiLetter(login.front()) || login.size() > kMaxLoginBytes)
        return false;
    for (const QChar c : login) {
        if (IsAsciiLetter(c) || IsAsciiDigit(c))
            continue;
        if (c == QLatin1Char('_') || c == QLatin1Char('-') || c == QLatin1Char('.') || c == QLatin1Char('@'))
            continue;
        return false;
    }
    return true;
}

bool IsDecodedText(const QString& text)
{
    for (const QChar c : text) {
        if (c == QChar::ReplacementCharacter)
            return false;
        // Below 0x20 only tab, CR and LF pass, so a NUL or any other stray control character marks
        // the whole text as badly decoded.
        if (c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            return false;
    }
    return true;
}

QString PrintableLogin(const QString& login)
{
    // A 100-character garbage login logs as its first 40 characters, with unprintable ones shown
    // as '?'.
    QString shown = login.left(40);
    for (QChar& c : shown)
        if (!c.isPrint())
            c = QLatin1Char('?');
    return shown;
}

bool AcceptRecord(const QString& login, std::initializer_list<QString> texts, const char* where)
{
    const QString place = QString::fromUtf8(where);
    if (!IsPlausibleLogin(login)) {
        qWarning().noquote() << QStringLiteral("丢弃了登录名无效的记录（%1）：%2").arg(place, PrintableLogin(login));
        return false;
    }
    for (const QString& text : texts) {
        if (!IsDecodedText(text)) {
            qWarning().noquote() << QStringLiteral("丢弃了文字无法解码的记录（%1）：%2").arg(place, login);
            return false;
        }
    }
    return true;
}

std::shared_ptr<TQuorvixUser> UserFromFrame(TContactModel& model, const QString& login,
                                            std::initializer_list<QString> texts, const char* where)
{
    if (!AcceptRecord(login, texts, where))
        return nullptr;
    return model.GetUser(login, false);
}
