#pragma once
// Two messengers (alice, bob) against the in-process stand-in with its
// file-relay server and offline-file server, and the user's ways into the
// chat display: a real drop on the view, clicks on links inside the page.
#include "TalkingFixture.h"

#include "chat/talking/LeaveFileMission.h"
#include "chat/talking/TransmiteFileMission.h"
#include "engine/crypto/Md5.h"
#include "standin/filerelay/FileRelayServer.h"
#include "standin/handlers/ChunkService.h"
#include "standin/handlers/FileRelayService.h"
#include "standin/offline/OfflineFileServer.h"
#include "standin/store/OfflineFileStore.h"

#include "engine/transfer/fast/PtoPFileTransmitter.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

// Records the addresses the desktop is asked to open.
class TUrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> Opened;
public slots:
    void Open(const QUrl& url) { Opened << url; }
};

class FilesTest : public TalkingTest {
protected:
    void SetUp() override
    {
        TalkingTest::SetUp();
        fRelayServer = std::make_unique<TFileRelayServer>();
        ASSERT_TRUE(fRelayServer->Listen(0));
        fRelayService = std::make_unique<TFileRelayService>(*fServer, *fLogin, fChat->Relay(),
                                                            QStringLiteral("127.0.0.1"), fRelayServer->Port());
        fOfflineStore = std::make_unique<TOfflineFileStore>();
        fOffline = std::make_unique<TOfflineFileServer>(fTemp.path() + QStringLiteral("/offline"), *fOfflineStore);
        ASSERT_TRUE(fOffline->Listen(0));
        fChunks = std::make_unique<TChunkService>(*fServer, *fLogin, *fStore, fOffline.get());
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &fOpened, "Open");
    }

    void TearDown() override
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        TalkingTest::TearDown();
        fChunks.reset();
        fOffline.reset();
        fRelayService.reset();
        fRelayServer.reset();
    }

    Timing ClientTiming() override
    {
        Timing t = FastTiming();
        // No test here waits for a stalled transfer to be given up; on a
        // loaded machine a live one can go seconds without a block.
        t.FastStreamIdleTimeout = 30000;
        t.FastStreamResendAge = 150;
        t.FastStreamCheckInterval = 50;
        t.FastStreamLinkWaitStep = 20;
        t.FastStreamLinkWaitSteps = 5;
        t.FastStreamSpeedInterval = 50;
        t.UDPOfferFrom = 50;
        t.AddressQueryFrom = 20;
        return t;
    }

    // A messenger whose received files go to its own receive folder; every
    // message box is recorded.
    TTestMessenger& Person(const QString& login)
    {
        TTestMessenger& m = Messenger(login);
        m.fSettings.RecvFileDir = fTemp.path() + QLatin1Char('/') + login + QStringLiteral("-recv/");
        return m;
    }

    TTalkingForm* Window(TTestMessenger& m, const QString& peer)
    {
        TTalkingForm* f = OpenTalkingFormById(&m, peer, true);
        if (f) {
            f->OnMessage = [this](const QString& title, const QString& text) { Messages << title + QLatin1Char('|') + text; };
            EXPECT_TRUE(WaitLoaded(f));
        }
        return f;
    }

    // The window the messenger got for the peer on its own (an offer opens it).
    TTalkingForm* WaitWindow(TTestMessenger& m, const QString& peer)
    {
        TTalkingForm* f = nullptr;
        EXPECT_TRUE(qxtest::WaitFor([&] { return (f = FindTalkingForm(&m, peer)) != nullptr; }));
        if (f) {
            f->OnMessage = [this](const QString& title, const QString& text) { Messages << title + QLatin1Char('|') + text; };
            EXPECT_TRUE(WaitLoaded(f));
        }
        return f;
    }

    QString MakeFile(const QString& name, qint64 size)
    {
        const QString path = fTemp.path() + QStringLiteral("/source/") + name;
        EXPECT_TRUE(qxtest::MakeRandomFile(path, size));
        return path;
    }

    // Drags the files onto the display and drops them, as the user does.
    static void Drop(TTalkingForm* f, const QStringList& files)
    {
        DropOn(f, f->Display()->focusProxy() ? f->Display()->focusProxy() : f->Display(), files);
    }
    static void DropOn(TTalkingForm* f, QWidget* target, const QStringList& files)
    {
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString& file : files)
            urls << QUrl::fromLocalFile(file);
        mime.setUrls(urls);
        const QPointF at(target->width() / 2.0, target->height() / 2.0);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        EXPECT_TRUE(enter.isAccepted() || f->TeamMode());
        QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
    }

    // Clicks the last link of the page whose target starts with prefix;
    // false when none shows up in time.
    static bool Click(TTalkingForm* f, const QString& prefix)
    {
        return qxtest::WaitFor([&] { return Eval(f, qxtest::ClickLastLinkScript(prefix)).toBool(); });
    }

    // The texts of the blocks' progress spans, in order of the blocks.
    static QStringList PercentTexts(TTalkingForm* f)
    {
        return Eval(f, qxtest::PercentTextsScript()).toString().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    static testing::AssertionResult LastPercentIs(TTalkingForm* f, const QString& text)
    {
        QStringList t;
        if (qxtest::WaitFor([&] {
                t = PercentTexts(f);
                return !t.isEmpty() && t.last() == text;
            }))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "the blocks show " << t.join(QLatin1Char('|')).toStdString();
    }
    static QStringList ActionTexts(TTalkingForm* f)
    {
        return Eval(f, QStringLiteral("Array.from(document.querySelectorAll('span[id^=Action]')).map(function(s){"
                                      "return s.innerText;}).join('\\n')"))
            .toString()
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Starts recording every text the progress spans show.
    static void RecordProgress(TTalkingForm* f)
    {
        Eval(f, QStringLiteral("window.__seen=[];new MutationObserver(function(){"
                               "document.querySelectorAll('span[id^=Percent_]').forEach(function(s){"
                               "window.__seen.push(s.innerText);});}).observe(document.body,"
                               "{subtree:true,childList:true,characterData:true});true"));
    }
    static QStringList SeenProgress(TTalkingForm* f)
    {
        return Eval(f, QStringLiteral("window.__seen.join('\\n')")).toString().split(QLatin1Char('\n'));
    }

    QStringList Messages;
    TUrlRecorder fOpened;
    std::unique_ptr<TFileRelayServer> fRelayServer;
    std::unique_ptr<TFileRelayService> fRelayService;
    std::unique_ptr<TOfflineFileStore> fOfflineStore;
    std::unique_ptr<TOfflineFileServer> fOffline;
    std::unique_ptr<TChunkService> fChunks;
};
