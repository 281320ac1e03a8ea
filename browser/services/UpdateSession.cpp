/*
 * Fetches the update session file named by [Hosts] UpdateSessionFile of HostConfig into
 * Update/Session.ini and compares its GXBrowserVer with the one in Update/Updategrad.ini.
 * TUpdateSessionExcuter::Start removes the old session file first, so CompareUpdateVersions and
 * MustUpdate only ever read a fresh answer. Checked carries the comparison, or 0 on any failure.
 * SaveUpdateTabs and LoadUpdateTabs keep the RURLSAUpdate address list apart from the check. Paths
 * are joined to root with no separator, so root must end with "/".
 */
#include "UpdateSession.h"

#include "WebRequest.h"
#include "platform/AtomicFile.h"
#include "suite/links/GXUtils.h"

#include <QDir>
#include <QFile>
#include <QTimer>
#include <QUrl>

namespace {

QString SessionFile(const QString& root)
{
    return root + QStringLiteral("Update/Session.ini");
}

}  // namespace

int CompareUpdateVersions(const QString& root)
{
    const QString offered =
        ReadIniString(SessionFile(root), QStringLiteral("Update"), QStringLiteral("GXBrowserVer"), QString());
    const QString installed = ReadIniString(root + QStringLiteral("Update/Updategrad.ini"), QStringLiteral("Update"),
                                            QStringLiteral("GXBrowserVer"), QString());
    // An empty offered version gives 0 even when the installed one is also empty. Otherwise any
    // difference, older or newer, gives 2.
    if (offered.isEmpty())
        return 0;
    return offered == installed ? 1 : 2;
}

bool MustUpdate(const QString& root)
{
    // This is false when the key is absent, as it is after Start has removed the session file.
    return ReadIniBool(SessionFile(root), QStringLiteral("MustUpdate"), QStringLiteral("Default"), false);
}

TUpdateSessionExcuter::TUpdateSessionExcuter(const QString& root, QObject* parent) : QObject(parent), fRoot(root) {}

void TUpdateSessionExcuter::Start()
{
    // A second Start while a check runs is ignored, so the first check's Checked is the only
    // answer.
    if (fRunning)
        return;
    fRunning = true;
    // With the old session gone, a failed fetch leaves no stale version to compare.
    QFile::remove(SessionFile(fRoot));
    const QString address = ReadIniString(fRoot + QStringLiteral("HostConfig"), QStringLiteral("Hosts"),
                                          QStringLiteral("UpdateSessionFile"), QString());
    const QUrl url(address);
    if (address.isEmpty() || !url.isValid() || url.scheme().isEmpty()) {
        // The timer makes Checked come from the event loop, never from inside Start, just as a
        // network answer does.
        QTimer::singleShot(0, this, [this] { Finish(0); });
        return;
    }
    fRequest = new TWebRequest(this);
    fRequest->SetReplyCap(TWebRequest::DefaultReplyCap);
    connect(fRequest, &TWebRequest::Done, this, [this](bool ok, const QByteArray& body) {
        // The body is compared only once it is on disk, because CompareUpdateVersions reads the
        // file. A failed request, folder or write gives 0.
        if (!ok || !QDir().mkpath(fRoot + QStringLiteral("Update")) || !WriteFileAtomically(SessionFile(fRoot), body)) {
            Finish(0);
            return;
        }
        Finish(CompareUpdateVersions(fRoot));
    });
    fRequest->Get(url);
}

void TUpdateSessionExcuter::Finish(int result)
{
    // fRunning is cleared before the emit, so a slot on Checked may call Start again.
    fRunning = false;
    emit Checked(result);
}

bool SaveUpdateTabs(const QString& root, const QStringList& addresses)
{
    QByteArray text;
    // Empty entries and about:blank are dropped. For example, {"a", "about:blank", "b"} is written
    // as "a\r\nb\r\n" in UTF-8.
    for (const QString& a : addresses)
        if (!a.isEmpty() && a != QLatin1String("about:blank"))
            text += a.toUtf8() + "\r\n";
    return WriteFileAtomically(root + QStringLiteral("RURLSAUpdate"), text);
}

QStringList LoadUpdateTabs(const QString& root)
{
    QFile f(root + QStringLiteral("RURLSAUpdate"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    // Trimming removes the CR that SaveUpdateTabs writes before each LF. Blank lines are skipped,
    // and a missing file gives an empty list.
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QString s = QString::fromUtf8(line).trimmed();
        if (!s.isEmpty())
            lines << s;
    }
    return lines;
}
