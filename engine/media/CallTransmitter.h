#pragma once
// What a one-to-one voice call and a video call share: the negotiation
// through the server (request, response, cancel, stop, connected), the call's
// own peer-to-peer channel, and the engine's list of live calls, which is the
// registry (one call per contact login, compared without regard to case).
// Everything here runs on the main thread.
#include "engine/core/QuorvixClient.h"
#include "engine/protocol/PacketReader.h"

#include <QString>
#include <cstdint>
#include <memory>

class TPacketReader;
class TQuorvixPtoPBox;

class TCallTransmitter : public ICallSession, public std::enable_shared_from_this<TCallTransmitter> {
public:
    // The server commands of one kind of call.
    struct TCodes {
        uint8_t Request, Response, Cancel, Stop, Connected;
        bool Video;
    };

    ~TCallTransmitter() override;

    QString LoginName;
    std::shared_ptr<TQuorvixPtoPBox> PtoPBox;
    TQuorvixClient* Client = nullptr;
    bool IsRequester = false;
    bool Cancelled = false;
    bool Accepted = false;
    bool Refused = false;
    bool Stopped = false;
    bool Connected = false;
    bool Connecting = false;

    void SendRequest();
    void Respond(bool AAccept);
    void Cancel();
    void Stop();
    // Finds the channel to the contact whose remote id is ABoxId; no delay on TCP links.
    void AttachPtoPBox(uint32_t ABoxId);
    // Leaves the registry and lets go of devices, threads and the channel. A second call does nothing.
    void Destroy();
    bool Destroyed() const { return fDestroyed; }

    // ICallSession: how accepting another call ends this one.
    QString CallLoginName() const override { return LoginName; }
    bool IsOwnRequest() const override { return IsRequester; }
    bool IsAccepted() const override { return Accepted; }
    void StopCall() override;
    void CancelCall() override;
    void RefuseCall() override;
    void ReleaseCall() override;

    // Handlers of the negotiation packets for the call kind T (TAudioTransmitter, TVideoTransmitter).
    template <class T> static void ProcessRequest(TPacketReader& Body, TQuorvixClient* Client);
    template <class T> static void ProcessResponse(TPacketReader& Body, TQuorvixClient* Client);
    template <class T> static void ProcessCancel(TPacketReader& Body, TQuorvixClient* Client);
    template <class T> static void ProcessStop(TPacketReader& Body, TQuorvixClient* Client);

    // How long the answering side waits for the call's channel to link directly
    // before it goes on over the relay.
    static int LinkWaitMs;

protected:
    TCallTransmitter(const QString& ALoginName, bool AIsRequester, TQuorvixClient* AClient);
    virtual const TCodes& Codes() const = 0;
    std::vector<std::shared_ptr<ICallSession>>& Registry() const;
    // Puts a new transmitter in the registry in place of an older one for the
    // same contact. byPeer: the contact's own new request replaces it.
    static void Register(const std::shared_ptr<TCallTransmitter>& call, bool byPeer);
    void SendLoginPacket(uint8_t code, uint8_t* flag = nullptr);

    // Creates the call's own channel (this side initiates) and waits for it to
    // link directly, at most LinkWaitMs; then Linked() runs unless the call
    // ended meanwhile.
    void ConnectPeer();
    virtual void Linked() = 0;
    virtual void Accepting() = 0;     // this side accepted (after the response event)
    virtual void ReleaseMedia() = 0;  // devices and threads; runs once, from Destroy

    virtual void ResponseAccepted() = 0;  // the contact accepted this side's request

    // Events of the kind.
    virtual void FireRequestArrived() = 0;
    virtual void FireRequestSent() = 0;
    virtual void FireResponse(bool accepted) = 0;
    virtual void FireCancel() = 0;
    virtual void FireStop(bool isStopper) = 0;

    static void NoDelay(TQuorvixPtoPBox& box);

private:
    static bool Blacklisted(TQuorvixClient* Client, const QString& Login);
    bool fDestroyed = false;
};

template <class T>
void TCallTransmitter::ProcessRequest(TPacketReader& Body, TQuorvixClient* Client)
{
    const QString login = Body.ReadShortText();
    if (Blacklisted(Client, login))
        return;
    const std::shared_ptr<TCallTransmitter> t = T::Create(login, false, Client);
    t->FireRequestArrived();
}

template <class T>
void TCallTransmitter::ProcessResponse(TPacketReader& Body, TQuorvixClient* Client)
{
    const QString login = Body.ReadShortText();
    const bool accepted = Body.ReadByte() == 1;  // anything else refuses
    const std::shared_ptr<TCallTransmitter> t = T::Find(Client, login);
    if (!t)
        return;
    t->Accepted = accepted;
    t->Refused = !accepted;
    t->FireResponse(accepted);
    if (!accepted)
        t->Destroy();
    else if (!t->Destroyed())
        t->ResponseAccepted();
}

template <class T>
void TCallTransmitter::ProcessCancel(TPacketReader& Body, TQuorvixClient* Client)
{
    const std::shared_ptr<TCallTransmitter> t = T::Find(Client, Body.ReadShortText());
    if (!t)
        return;
    t->Cancelled = true;
    t->FireCancel();
    t->Destroy();
}

template <class T>
void TCallTransmitter::ProcessStop(TPacketReader& Body, TQuorvixClient* Client)
{
    const std::shared_ptr<TCallTransmitter> t = T::Find(Client, Body.ReadShortText());
    if (!t)
        return;
    t->Stopped = true;
    t->FireStop(false);
    t->Destroy();
}
