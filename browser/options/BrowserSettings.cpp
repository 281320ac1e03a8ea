/*
 * Reads and writes the browser's INI-style settings through the GXUtils helpers: the start-page
 * plan and list, the first-run switch, the default home page and the proxy connection.
 * StartPagePlan combines Config, DefaultConfig and the product web address into one plan. The
 * connection goes from the [Connection] section through ReadConnection and ProxyFor to the
 * process-wide proxy in ApplyConnection. Paths are built by appending file names to a folder that
 * is expected to end with a separator.
 */
#include "BrowserSettings.h"

#include "browser/services/WebHosts.h"
#include "suite/links/GXUtils.h"

#include <QNetworkProxyFactory>

namespace BrowserSettings {

namespace {
const QString kList = QStringLiteral("StartOpenPageList");
const QString kConnection = QStringLiteral("Connection");
}  // namespace

QString ConfigFile(const QString& folder)
{
    return folder + QStringLiteral("Extensions/Config");
}

// Returns the entries of [StartOpenPageList] as read, without filtering; StartPagePlan drops the
// blank ones itself.
QStringList StartPageList(const QString& config)
{
    QStringList list;
    ReadIniSectionList(config, kList, list, true);
    return list;
}

TStartPagePlan StartPagePlan(const QString& folder)
{
    const QString config = ConfigFile(folder);
    TStartPagePlan plan;
    QStringList list;
    // Style 1 takes the trimmed StartHomePage as the first page, 2 reopens the LastCloseList
    // section, and 3 uses the saved start-page list; 0, a missing key or any other number keeps
    // about:blank.
    switch (ReadIniInteger(config, QStringLiteral("StartPageOpenStyle"), QStringLiteral("Default"), 0)) {
    case 1: {
        const QString home = ReadIniString(config, QStringLiteral("StartHomePage"), QStringLiteral("Default"), {});
        if (!home.trimmed().isEmpty())
            plan.FirstPage = home.trimmed();
        break;
    }
    case 2:
        ReadIniSectionList(config, QStringLiteral("LastCloseList"), list, true);
        break;
    case 3:
        list = StartPageList(config);
        break;
    default:
        break;
    }
    // Blank entries are dropped and the rest trimmed; the first becomes FirstPage and the
    // remainder MorePages. Example: " a ", "" and "b" give FirstPage "a" and MorePages ["b"]. An
    // all-blank list keeps the about:blank default.
    QStringList addresses;
    for (const QString& raw : list)
        if (!raw.trimmed().isEmpty())
            addresses << raw.trimmed();
    if (!addresses.isEmpty()) {
        plan.FirstPage = addresses.takeFirst();
        plan.MorePages = addresses;
    }
    // A missing FirstRun key counts as the first run. WelcomePage is set only when
    // ProductWebAddress is non-empty, and it keeps coming back until FirstRunDone writes false.
    plan.FirstRun =
        ReadIniBool(folder + QStringLiteral("DefaultConfig"), QStringLiteral("FirstRun"), QStringLiteral("Default"), true);
    if (plan.FirstRun) {
        const QString web = ProductWebAddress(folder);
        if (!web.isEmpty())
            plan.WelcomePage = web + QStringLiteral("fun.htm");
    }
    return plan;
}

void FirstRunDone(const QString& folder)
{
    WriteIniBool(folder + QStringLiteral("DefaultConfig"), QStringLiteral("FirstRun"), QStringLiteral("Default"),
                 false);
}

// Only an empty value falls back; a value of spaces is returned as read.
QString DefaultHomePage(const QString& folder, const QString& fallback)
{
    const QString home = ReadIniString(folder + QStringLiteral("HostConfig"), QStringLiteral("DefaultHomePage"),
                                       QStringLiteral("Default"), QString());
    return home.isEmpty() ? fallback : home;
}

// The section is erased first so that keys beyond the new count don't survive, and the keys are
// renumbered over the non-blank lines. Example: "a", "" and "b" are written as 0=a and 1=b.
void SaveStartPageList(const QString& config, const QStringList& lines)
{
    EraseIniSection(config, kList);
    int n = 0;
    for (const QString& line : lines)
        if (!line.trimmed().isEmpty())
            WriteIniString(config, kList, QString::number(n++), line.trimmed());
}

TConnection ReadConnection(const QString& config)
{
    TConnection c;
    const int mode = ReadIniInteger(config, kConnection, QStringLiteral("Mode"), 0);
    // Numbers outside 0..3 read as System, so the cast always yields a declared TProxyMode.
    c.Mode = mode >= 0 && mode <= 3 ? TProxyMode(mode) : TProxyMode::System;
    c.Host = ReadIniString(config, kConnection, QStringLiteral("Host"), QString()).trimmed();
    c.Port = ReadIniInteger(config, kConnection, QStringLiteral("Port"), 0);
    return c;
}

void WriteConnection(const QString& config, const TConnection& c)
{
    WriteIniInteger(config, kConnection, QStringLiteral("Mode"), int(c.Mode));
    WriteIniString(config, kConnection, QStringLiteral("Host"), c.Host.trimmed());
    WriteIniInteger(config, kConnection, QStringLiteral("Port"), c.Port);
}

// None gives no proxy. Http or Socks5 with a host and a port in 1..65535 gives that proxy. Any
// other case, including System or a manual mode with port 0, gives DefaultProxy.
QNetworkProxy ProxyFor(const TConnection& c)
{
    const bool manual = c.Mode == TProxyMode::Http || c.Mode == TProxyMode::Socks5;
    if (c.Mode == TProxyMode::None)
        return QNetworkProxy(QNetworkProxy::NoProxy);
    if (manual && !c.Host.isEmpty() && c.Port > 0 && c.Port < 65536)
        return QNetworkProxy(c.Mode == TProxyMode::Http ? QNetworkProxy::HttpProxy : QNetworkProxy::Socks5Proxy,
                             c.Host, quint16(c.Port));
    return QNetworkProxy(QNetworkProxy::DefaultProxy);
}

void ApplyConnection(const QString& config)
{
    const QNetworkProxy proxy = ProxyFor(ReadConnection(config));
    // System configuration is switched on only for DefaultProxy; any other result is set as the
    // application proxy.
    QNetworkProxyFactory::setUseSystemConfiguration(proxy.type() == QNetworkProxy::DefaultProxy);
    if (proxy.type() != QNetworkProxy::DefaultProxy)
        QNetworkProxy::setApplicationProxy(proxy);
}

}  // namespace BrowserSettings
