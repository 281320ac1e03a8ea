#include "engine/model/PlausibleLogin.h"

#include "platform/AnsiText.h"

#include <QtDebug>

bool IsPlausibleLogin(const QString& login)
{
    if (login.isEmpty())
        return false;
    for (const QChar c : login) {
        if (c.isLetterOrNumber() || c.category() == QChar::Mark_NonSpacing)
            continue;
        if (c == QLatin1Char('_') || c == QLatin1Char('-') || c == QLatin1Char('.') || c == QLatin1Char('@'))
            continue;
        return false;
    }
    return AnsiLength(login) <= kMaxLoginBytes;
}

QString PrintableLogin(const QString& login)
{
    QString shown = login.left(40);
    for (QChar& c : shown)
        if (!c.isPrint())
            c = QLatin1Char('?');
    return shown;
}

bool AcceptLogin(const QString& login, const char* where)
{
    if (IsPlausibleLogin(login))
        return true;
    qWarning().noquote() << QStringLiteral("丢弃了登录名无效的记录（%1）：%2").arg(QLatin1String(where), PrintableLogin(login));
    return false;
}
