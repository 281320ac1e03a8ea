#include "DefaultBrowser.h"

#include "browser/services/DesktopProtocol.h"
#include "platform/AtomicFile.h"
#include "platform/MainThread.h"
#include "platform/Registry.h"
#include "suite/links/GXUtils.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QThreadPool>

namespace DefaultBrowser {

namespace {

const QString kStoreKey = QStringLiteral("HKCU\\Software\\Quorvix\\QXExplorer\\DefaultBrowser");
const QStringList kPageTypes = {QStringLiteral("text/html"), QStringLiteral("application/xhtml+xml"),
                                QStringLiteral("application/x-mimearchive")};

// Runs a desktop tool; its trimmed output, or a null string when it failed.
// The tools are shell scripts that start many small programs: on a busy
// machine they take their time, and their answer is what the caller needs,
// so they are waited for until they end rather than cut off.
QString Run(const QString& tool, const QStringList& args, QString* error = nullptr)
{
    QProcess p;
    p.start(tool, args);
    if (!p.waitForStarted(-1) || !p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit ||
        p.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("%1 %2 failed: %3").arg(tool, args.join(u' '),
                                                          QString::fromLocal8Bit(p.readAllStandardError()).trimmed());
        return {};
    }
    QString out = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    if (out.isNull())
        out = QLatin1String("");  // success is never a null string
    return out;
}

}  // namespace

QString WriteDesktopEntry(const QString& programPath)
{
    // The same entry the protocol registration writes at every start.
    const QString folder = GetSpecialFolderPath(CSIDL_PROGRAMS);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return {};
    const QString file = folder + u'/' + kDesktopId;
    if (!WriteFileAtomically(file, BrowserDesktopEntryText(programPath).toUtf8()))
        return {};
    // Lets the desktop's tools find the new types; missing tools are no error.
    QProcess::execute(QStringLiteral("update-desktop-database"), {folder});
    return file;
}

QString CurrentDefault()
{
    return Run(QStringLiteral("xdg-settings"), {QStringLiteral("get"), QStringLiteral("default-web-browser")});
}

bool IsDefaultBrowser(const QString& programPath)
{
    return IsOurEntryDefault(CurrentDefault(), programPath);
}

bool IsOurEntryDefault(const QString& currentDefault, const QString& programPath)
{
    if (currentDefault.trimmed() != kDesktopId)
        return false;
    QFile f(GetSpecialFolderPath(CSIDL_PROGRAMS) + u'/' + kDesktopId);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray ours = BrowserDesktopEntryText(programPath).toUtf8();
    auto execLine = [](const QByteArray& text) {
        for (const QByteArray& line : text.split('\n'))
            if (line.startsWith("Exec="))
                return line;
        return QByteArray();
    };
    const QByteArray exec = execLine(f.readAll());
    return !exec.isEmpty() && exec == execLine(ours);
}

void AskIsDefaultBrowser(const QString& programPath, QObject* receiver,
                         std::function<void(std::optional<bool>)> answer)
{
    // Unowned: it finishes and goes even when the receiver went first.
    auto* query = new QProcess;
    QObject::connect(query, &QProcess::finished, query, &QObject::deleteLater);
    QObject::connect(query, &QProcess::finished, receiver,
                     [query, programPath, answer](int code, QProcess::ExitStatus status) {
                         if (status != QProcess::NormalExit || code != 0)
                             answer(std::nullopt);
                         else
                             answer(IsOurEntryDefault(QString::fromUtf8(query->readAllStandardOutput()), programPath));
                     });
    QObject::connect(query, &QProcess::errorOccurred, receiver, [query, answer](QProcess::ProcessError e) {
        if (e != QProcess::FailedToStart)
            return;
        query->deleteLater();
        answer(std::nullopt);
    });
    query->start(QStringLiteral("xdg-settings"), {QStringLiteral("get"), QStringLiteral("default-web-browser")});
}

bool SetAsDefaultBrowser(bool takeOver, const QString& programPath, QString* error)
{
    Registry reg;
    const QString xdgSettings = QStringLiteral("xdg-settings"), xdgMime = QStringLiteral("xdg-mime");
    if (takeOver) {
        if (WriteDesktopEntry(programPath).isEmpty()) {
            if (error)
                *error = QStringLiteral("cannot write the desktop entry below %1").arg(GetSpecialFolderPath(CSIDL_PROGRAMS));
            return false;
        }
        // Remember what was there, once: taking over twice must not remember ourselves.
        const QString before = CurrentDefault();
        if (!before.isEmpty() && before != kDesktopId) {
            reg.WriteString(kStoreKey, QStringLiteral("Browser"), before);
            const QString html = Run(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), kPageTypes[0]});
            reg.WriteString(kStoreKey, QStringLiteral("Pages"), html == kDesktopId ? QString() : html);
        }
        // The desktop's own way first; where it refuses (a program path it cannot
        // read back, say) the link handlers are set directly.
        if (Run(xdgSettings, {QStringLiteral("set"), QStringLiteral("default-web-browser"), kDesktopId}).isNull() &&
            Run(xdgMime, {QStringLiteral("default"), kDesktopId, QStringLiteral("x-scheme-handler/http"),
                          QStringLiteral("x-scheme-handler/https")}, error).isNull())
            return false;
        return !Run(xdgMime, QStringList{QStringLiteral("default"), kDesktopId} + kPageTypes, error).isNull();
    }
    const QString browser = reg.ReadString(kStoreKey, QStringLiteral("Browser"));
    const QString pages = reg.ReadString(kStoreKey, QStringLiteral("Pages"));
    if (!browser.isEmpty() &&
        Run(xdgSettings, {QStringLiteral("set"), QStringLiteral("default-web-browser"), browser}, error).isNull())
        return false;
    if (!pages.isEmpty() && Run(xdgMime, QStringList{QStringLiteral("default"), pages} + kPageTypes, error).isNull())
        return false;
    // Nothing to give back to: our entry stops being anyone's default.
    const QString list = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                         QStringLiteral("/mimeapps.list");
    QFile f(list);
    if (f.open(QIODevice::ReadOnly)) {
        QByteArrayList kept;
        for (const QByteArray& line : f.readAll().split('\n')) {
            const qsizetype eq = line.indexOf('=');
            if (eq > 0 && line.mid(eq + 1).trimmed() == kDesktopId.toUtf8() + ';')
                continue;
            if (eq > 0 && line.mid(eq + 1).trimmed() == kDesktopId.toUtf8())
                continue;
            kept << line;
        }
        f.close();
        WriteFileAtomically(list, kept.join('\n'));
    }
    reg.DeleteKey(kStoreKey);
    return true;
}

void SetAsDefaultBrowserLater(bool takeOver, const QString& programPath, QObject* receiver,
                              std::function<void(bool ok, const QString& error)> done)
{
    // The registry store serialises its writers through its lock file, so the
    // worker may change it while the main thread reads it.
    QThreadPool::globalInstance()->start([takeOver, programPath, guard = QPointer<QObject>(receiver),
                                          done = std::move(done)] {
        QString error;
        const bool ok = SetAsDefaultBrowser(takeOver, programPath, &error);
        PostToMainThread([guard, done, ok, error] {
            if (guard)
                done(ok, ok ? QString() : error);
        });
    });
}

}  // namespace DefaultBrowser
