#pragma once
// The messenger's application object. An exception that escapes an event
// handler ends up here and becomes one line of Logs.txt in the program
// folder, never a dialog; SIGTERM and SIGINT become a signal on the main
// thread, so the program can log out and quit in order.
#include <QApplication>
#include <functional>

class QSocketNotifier;

class TQXApplication : public QApplication {
    Q_OBJECT
public:
    TQXApplication(int& argc, char** argv);
    ~TQXApplication() override;

    bool notify(QObject* receiver, QEvent* event) override;

    // Folder of Logs.txt (the program folder unless set).
    static void SetLogFolder(const QString& folder);
    // Runs deliver; an exception it throws becomes one Logs.txt line and a false result.
    static bool Guarded(const std::function<bool()>& deliver);

    // Turns SIGTERM/SIGINT into TerminationRequested. Call once. Until
    // StartUpDone, a request that the program has not acted on within a few
    // seconds ends it as SIGTERM does: a start-up step that blocks must not
    // keep it alive.
    void WatchTerminationSignals();
    static void StartUpDone();

signals:
    void TerminationRequested();

private:
    QSocketNotifier* fSignalNotifier = nullptr;
};
