#pragma once
// A virtual X server of the test's own (Xvfb on a display it picks itself),
// with an optional tray host, and test programs run again as a child on it:
// for the tests that need a real desktop. Several engineers' tests run at
// once on this machine, so nothing here uses a fixed display number.
#include <QByteArray>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QStringList>
#include <memory>

namespace qxtest {

// The first of the programs not found in PATH; empty when all are there.
QString MissingProgram(const QStringList& programs);

class TXvfb {
public:
    explicit TXvfb(QSize screen = QSize(1024, 768));
    ~TXvfb();
    TXvfb(const TXvfb&) = delete;
    TXvfb& operator=(const TXvfb&) = delete;

    bool Running() const { return !fDisplay.isEmpty(); }
    // ":N"; empty when the server did not start.
    QString Display() const { return fDisplay; }
    QSize ScreenSize() const { return fScreen; }
    // The system environment with DISPLAY set to this server, plus the
    // variables set below.
    QProcessEnvironment Environment() const;
    // A variable for every program run on this display (QT_SCALE_FACTOR, say).
    void SetVariable(const QString& name, const QString& value) { fVariables.insert(name, value); }

    // Ends the server (its clients lose their connections).
    void Stop();

    // Starts the tray host (trayer); the program asking for the tray waits for it.
    bool StartTray();
    // Runs a tool (xdotool) on this display; true when it ends with 0 within 10 s.
    bool Run(const QString& program, const QStringList& arguments, QByteArray* output = nullptr) const;

private:
    QSize fScreen;
    QString fDisplay;
    QProcessEnvironment fVariables;
    std::unique_ptr<QProcess> fServer;
    std::unique_ptr<QProcess> fTray;
};

// Runs this test program again on the display with QT_QPA_PLATFORM=xcb,
// childVariable=1 and user folders of its own, filtered to one test; true when that test passed (not
// skipped). The output is kept for the failure message.
bool RunChildTest(const TXvfb& x, const QString& filter, const QByteArray& childVariable, QByteArray* output,
                  int timeoutMs = 240000);

}  // namespace qxtest
