#include "NavigationPolicy.h"

TNavigationPolicy::TDecision TNavigationPolicy::Decide(const QUrl& url)
{
    if (url.scheme().compare(QLatin1String("gxbrowserprotocol"), Qt::CaseInsensitive) == 0)
        return TDecision::ProtocolCommand;
    return TDecision::Accept;
}

bool TNavigationPolicy::IsProtocolCommand(const QString& text)
{
    return text.startsWith(QLatin1String("gxbrowserprotocol://"), Qt::CaseInsensitive);
}
