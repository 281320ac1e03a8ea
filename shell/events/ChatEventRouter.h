#pragma once
// Hands the engine's transfer and call events to the peer's chat window. An
// incoming request opens the window (in front unless the engine itself put
// the user into busy), waits for its display without a nested loop (the
// window calls back when it has loaded, or the deadline passes), draws the
// user's attention and hands the event over. Later events for a window still
// loading queue behind in order.
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QTimer;
class TChatWindows;
class TQuorvixClient;

class TChatEventRouter : public QObject {
    Q_OBJECT
public:
    TChatEventRouter(TQuorvixClient* client, TChatWindows& windows, int displayWaitMs, QObject* parent = nullptr);
    ~TChatEventRouter() override;

    // The message sound of the attention step, while its option is on.
    std::function<void()> PlayMessageSound;

    // The engine put the user into busy by itself (a full-screen program).
    bool IsAutoBusy() const;

    // An incoming request: find or open the window, wait for its display,
    // draw attention (when asked), then hand over. False when no window
    // could be had: the event is dropped.
    bool Request(const QString& login, bool attention, std::function<void()> handOver);
    // An event for an open window whose display has loaded (or is loading
    // with events queued): dropped otherwise.
    void ToOpenWindow(const QString& login, std::function<void()> handOver);
    // The peer cancelled a transfer: open windows only; attention first,
    // then the display wait.
    void CancelToOpenWindow(const QString& login, std::function<void()> handOver);
    // Logged out: what waits is dropped.
    void Clear();

    // The attention step: flash once and sound, unless the window is in front.
    void Attention(const QString& login);
    int Waiting(const QString& login) const;

private:
    struct TWait;
    void Enqueue(const QString& login, std::function<void()> step);
    void Flush(const QString& key);

    TQuorvixClient* fClient;
    TChatWindows& fWindows;
    int fDisplayWaitMs;
    QHash<QString, std::shared_ptr<TWait>> fWaits;  // by folded login
};
