#pragma once
// Two engines on an in-process stand-in server with the chat relay and a
// file-relay server, shrunken transfer timings, and a small stand-in for the
// chat window's transfer mission on each side.
#include "../chat/ChatFixture.h"
#include "engine/crypto/Md5.h"
#include "engine/transfer/fast/PtoPFileTransmitter.h"
#include "engine/transfer/fast/SendFileRequestInfo.h"
#include "standin/filerelay/FileRelayServer.h"
#include "standin/handlers/FileRelayService.h"

#include <QRandomGenerator>

class FastTransferTest : public ChatTest {
public:
    // Picks the link for the blocks: TCP keeps both clients' listeners, UDP keeps them offered but
    // unreachable, Relay closes them.
    enum class Mode { Relay, TCP, UDP };

protected:
    void SetUp() override
    {
        ChatTest::SetUp();
        fRelayServer = std::make_unique<TFileRelayServer>();
        // Port 0 lets the system choose; the service is then told that port.
        ASSERT_TRUE(fRelayServer->Listen(0));
        fRelayService = std::make_unique<TFileRelayService>(*fServer, *fLogin, fChat->Relay(), QStringLiteral("127.0.0.1"),
                                                            fRelayServer->Port());
    }

    void TearDown() override
    {
        // Releases the fixture's handles on the transmitters before the base teardown removes the
        // clients.
        fSenders.clear();
        fReceivers.clear();
        ChatTest::TearDown();
        // Torn down in reverse order of creation: the service before the relay server whose port
        // it was given.
        fRelayService.reset();
        fRelayServer.reset();
    }

    static Timing TransferTiming()
    {
        // Shrunk so that a transfer test runs in seconds; for example, the link wait totals 100
        // steps of 20, that is 2000.
        Timing t = FastTiming();
        t.FastStreamIdleTimeout = 4000;
        t.FastStreamResendAge = 150;
        t.FastStreamCheckInterval = 50;
        t.FastStreamLinkWaitStep = 20;
        t.FastStreamLinkWaitSteps = 100;
        t.FastStreamSpeedInterval = 100;
        t.UDPOfferFrom = 50;
        t.AddressQueryFrom = 20;
        return t;
    }

    std::pair<TQuorvixClient*, TQuorvixClient*> Pair(Mode mode, const Timing& t = TransferTiming())
    {
        TQuorvixClient& a = NewClient(t);
        TQuorvixClient& b = NewClient(t);
        EXPECT_TRUE(LoginAndWait(a, QStringLiteral("alice")));
        EXPECT_TRUE(LoginAndWait(b, QStringLiteral("bob")));
        if (mode != Mode::TCP) {
            // UDP: listeners offered that nobody can reach; relay: none at all.
            CloseListeners(a, mode == Mode::UDP);
            CloseListeners(b, mode == Mode::UDP);
        }
        return {&a, &b};
    }

    QString MakeFile(const QString& name, qint64 size)
    {
        const QString dir = fTemp.path() + QStringLiteral("/source/");
        EXPECT_TRUE(qxtest::MakeRandomFile(dir + name, size));
        return dir + name;
    }

    QString Folder(const QString& name)
    {
        const QString dir = fTemp.path() + QLatin1Char('/') + name + QLatin1Char('/');
        // Creates any missing parent folders too, so "bob/save" makes both levels; the path ends
        // in a slash so that callers can append a file name.
        QDir().mkpath(dir);
        return dir;
    }

    // What the two chat windows see of one transfer.
    struct Sending {
        std::shared_ptr<TPtoPFileTransmitter> T;
        bool Accepted = false, Refused = false, Finished = false, StoppedByPeer = false;
        QString Error;
    };
    struct Receiving {
        std::shared_ptr<TSendFileRequestInfo> Info;
        std::shared_ptr<TPtoPFileTransmitter> T;
        bool Finished = false, Moving = false, StoppedByPeer = false;
        QString Error;
    };

    // A offers the file to B; returns when B has the request.
    std::pair<Sending*, Receiving*> Offer(TQuorvixClient& a, TQuorvixClient& b, const QString& file, uint8_t kind = 0)
    {
        // Each record sits in its own heap allocation, so the raw pointers the callbacks capture
        // stay valid as the vectors grow, until TearDown clears them.
        auto* s = fSenders.emplace_back(std::make_unique<Sending>()).get();
        auto* r = fReceivers.emplace_back(std::make_unique<Receiving>()).get();
        // Replaced on every Offer, so an earlier offer keeps only the callbacks already installed
        // on its own transmitter.
        a.OnSendedSendFileRequest = [s](QObject*, const std::shared_ptr<TPtoPFileTransmitter>& t) {
            s->T = t;
            t->OnAccepted = [s](TPtoPFileTransmitter*) { s->Accepted = true; };
            t->OnRefused = [s](TPtoPFileTransmitter*) { s->Refused = true; };
            t->OnFinished = [s](TPtoPFileTransmitter*) { s->Finished = true; };
            t->OnStoppedByPeer = [s](TPtoPFileTransmitter*) { s->StoppedByPeer = true; };
            t->OnError = [s](TFastStreamTransmitter*, const QString& text) { s->Error = text; };
        };
        b.OnGettedSendFileRequest = [r](QObject*, const std::shared_ptr<TSendFileRequestInfo>& info) { r->Info = info; };
        a.SendFile(false, QString(), QStringLiteral("bob"), file, kind);
        // Checked without waiting: the sender's callback is expected to have run inside SendFile.
        EXPECT_TRUE(s->T);
        EXPECT_TRUE(qxtest::WaitFor([r] { return bool(r->Info); }));
        return {s, r};
    }

    // B's answer, as the chat window gives it, and the link to the relay.
    void Accept(TQuorvixClient& b, Receiving& r, const QString& target, bool resume, const QString& saveFolder)
    {
        // A failed ASSERT only returns from this void helper, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(r.Info) << "the offer never reached the receiver";
        const auto& i = *r.Info;
        // The trailing true accepts the offer; the refusal test passes false and gets no
        // transmitter back.
        r.T = TPtoPFileTransmitter::AnswerRequest(resume, saveFolder, i.Kind, i.LoginName, &b, target, i.FileSize,
                                                  i.OppositeID, i.HashValue, i.PublicExponent, i.Modulus, true);
        ASSERT_TRUE(r.T);
        // The callbacks capture the record's address, which lives in fReceivers and outlasts the
        // transmitter.
        Receiving* rp = &r;
        r.T->OnFinished = [rp](TPtoPFileTransmitter*) { rp->Finished = true; };
        r.T->OnMoving = [rp](TPtoPFileTransmitter*) { rp->Moving = true; };
        r.T->OnStoppedByPeer = [rp](TPtoPFileTransmitter*) { rp->StoppedByPeer = true; };
        r.T->OnError = [rp](TFastStreamTransmitter*, const QString& text) { rp->Error = text; };
        EXPECT_TRUE(r.T->ConnectToFileServer());
    }

    static QString Md5(const QString& file) { return Md5HexOfFile(file); }

    std::unique_ptr<TFileRelayServer> fRelayServer;
    std::unique_ptr<TFileRelayService> fRelayService;
    std::vector<std::unique_ptr<Sending>> fSenders;
    std::vector<std::unique_ptr<Receiving>> fReceivers;
};
