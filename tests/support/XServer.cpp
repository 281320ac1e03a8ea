/*
 * Runs a private Xvfb and learns the display number the server itself chose. Environment() gives
 * that display, plus the variables set through SetVariable, to every program started from here:
 * the tray host, the tools run by Run, and the test program run again by RunChildTest. Running()
 * must be true before a tray or child can use the display. Stop, also called by the destructor,
 * ends the tray before the server.
 */
#include "XServer.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace qxtest {

QString MissingProgram(const QStringList& programs)
{
    for (const QString& p : programs)
        if (QStandardPaths::findExecutable(p).isEmpty())
            return p;
    return {};
}

TXvfb::TXvfb(QSize screen) : fScreen(screen), fServer(std::make_unique<QProcess>())
{
    // -displayfd: the server picks a free display and writes its number to fd 3.
    fServer->start(QStringLiteral("sh"),
                   {QStringLiteral("-c"),
                    QStringLiteral("exec Xvfb -displayfd 3 -screen 0 %1x%2x24 -nolisten tcp 3>&1 1>/dev/null 2>&1")
                        .arg(screen.width())
                        .arg(screen.height())});
    // If the server never starts, fDisplay stays empty and Running() is false.
    if (!fServer->waitForStarted(10000))
        return;
    // The shell sends fd 3 to the process's stdout and sends Xvfb's own output to /dev/null, so
    // the only line that can arrive is the display number. If the server exits first, readLine
    // gives nothing, toInt fails, and fDisplay stays empty.
    WaitFor([&] { return fServer->canReadLine() || fServer->state() != QProcess::Running; }, 20000);
    bool ok = false;
    const int number = fServer->readLine().trimmed().toInt(&ok);
    if (ok)
        fDisplay = QStringLiteral(":%1").arg(number);
}

TXvfb::~TXvfb()
{
    Stop();
}

void TXvfb::Stop()
{
    // fTray is null until StartTray is called, hence the null check.
    for (QProcess* p : {fTray.get(), fServer.get()}) {
        if (p && p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished(10000);
        }
    }
}

QProcessEnvironment TXvfb::Environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), fDisplay);
    // Inserted last, so a variable set through SetVariable overrides the same name from the
    // system, DISPLAY included.
    env.insert(fVariables);
    return env;
}

bool TXvfb::StartTray()
{
    if (!Running())
        return false;
    // A second call replaces the earlier QProcess object.
    fTray = std::make_unique<QProcess>();
    fTray->setProcessEnvironment(Environment());
    fTray->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    fTray->start(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                                            QStringLiteral("right"), QStringLiteral("--widthtype"),
                                            QStringLiteral("request"), QStringLiteral("--height"), QStringLiteral("24")});
    return fTray->waitForStarted(10000);
}

bool TXvfb::Run(const QString& program, const QStringList& arguments, QByteArray* output) const
{
    QProcess p;
    p.setProcessEnvironment(Environment());
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    const bool done = p.waitForFinished(10000);
    if (output)
        *output = p.readAll();
    // On a timeout this returns false, while output still holds whatever had been written so far.
    return done && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool RunChildTest(const TXvfb& x, const QString& filter, const QByteArray& childVariable, QByteArray* output,
                  int timeoutMs)
{
    // The folder lives until this function returns, which is after the child has ended.
    QTemporaryDir runtime;
    QProcessEnvironment env = x.Environment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QString::fromLatin1(childVariable), QStringLiteral("1"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("HOME"), runtime.path() + QStringLiteral("/home"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), runtime.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), runtime.path() + QStringLiteral("/data"));
    // No session bus: the tray is the X11 one the test put up, not a desktop's.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + runtime.path() + "/no-bus");
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The same executable runs again; the childVariable set above lets the test tell that it is
    // the child.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
    const bool finished = child.waitForFinished(timeoutMs);
    if (!finished) {
        child.kill();
        child.waitForFinished(10000);
    }
    *output = child.readAll();
    if (!finished)
        output->append("\n(child did not finish in time)");
    // A filter that matches no test prints "0 tests" and fails here, and so does a test that skips
    // itself.
    return finished && child.exitCode() == 0 && output->contains("[  PASSED  ] 1 test") &&
           !output->contains("[  SKIPPED ]");
}

}  // namespace qxtest
