#pragma once
// One voice or video call of a chat window with its contact: who asked,
// whether it is up, and the engine calls that answer, withdraw or end it.
// The window decides when a mission is made and freed.
#include <QPointer>
#include <QString>

class TTalkingForm;
class TQuorvixClient;

class TCallMission {
public:
    virtual ~TCallMission() = default;

    QPointer<TTalkingForm> Window;
    bool OwnRequest = false;
    bool Connected = false;  // the link is up or the peer accepted
    QString Id;

    void Cancel();  // withdraw the own request
    void Accept();  // accept the peer's request
    void Refuse();  // refuse the peer's request
    // Ends the call; the window's action of this kind is off meanwhile and
    // on again afterwards, whatever the engine says.
    void Stop();
    // Ends it by its state: connected stopped, own request cancelled, the
    // peer's request refused. Engine errors are ignored (closing windows).
    void End();
    void SetConnected() { Connected = true; }
    void SetAnswered() { Connected = true; }

    virtual bool IsVideo() const = 0;

protected:
    TCallMission(TTalkingForm* window, bool ownRequest);
    TQuorvixClient* Client() const;
    QString Peer() const;
};

class TAudioMission : public TCallMission {
public:
    TAudioMission(TTalkingForm* window, bool ownRequest) : TCallMission(window, ownRequest) {}
    bool IsVideo() const override { return false; }
};

class TVideoMission : public TCallMission {
public:
    TVideoMission(TTalkingForm* window, bool ownRequest) : TCallMission(window, ownRequest) {}
    bool IsVideo() const override { return true; }
};
