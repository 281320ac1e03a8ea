/*
 * Asks the desktop's screenshot portal over D-Bus for a picture of the screen and passes it to a
 * callback at most once. GrabThroughPortal creates a self-deleting TPortalRequest and subscribes
 * it to Response on the path predicted from the bus name and a random token, then calls Screenshot
 * asynchronously. If the reply names another path, the subscription moves there. Response loads
 * the file behind the returned uri; no bus, a failed call, a refusal or the timeout finish with an
 * Error text instead.
 */
#include "chat/capture/PortalScreenshot.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QPointer>
#include <QRandomGenerator>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <memory>

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");

}  // namespace

// One request: waits for the portal's Response signal on the request's path.
class TPortalRequest : public QObject {
    Q_OBJECT
public:
    TPortalRequest(const QDBusConnection& bus, QObject* context, TScreenGrabDone done)
        : fBus(bus), fContext(context), fDone(std::move(done))
    {
    }

    // The old subscription is dropped first, so a moved path never leaves two subscriptions
    // feeding Response.
    bool Listen(const QString& path)
    {
        if (path == fPath)
            return true;
        if (!fPath.isEmpty())
            fBus.disconnect(QString(), fPath, kRequest, QStringLiteral("Response"), this,
                            SLOT(Response(uint, QVariantMap)));
        fPath = path;
        // Any sender: the portal's well-known name owns the request object.
        return fBus.connect(QString(), path, kRequest, QStringLiteral("Response"), this,
                            SLOT(Response(uint, QVariantMap)));
    }

    // The first finish wins; later responses, reply errors and the timeout are ignored. done is
    // skipped when its context is gone. deleteLater also destroys the watcher and ends the timer's
    // connection.
    void Finish(const TScreenGrab& grab)
    {
        if (fFinished)
            return;
        fFinished = true;
        if (!fPath.isEmpty())
            fBus.disconnect(QString(), fPath, kRequest, QStringLiteral("Response"), this,
                            SLOT(Response(uint, QVariantMap)));
        if (fContext && fDone)
            fDone(grab);
        deleteLater();
    }

    static TScreenGrab Failed(const QString& why)
    {
        TScreenGrab grab;
        grab.Error = why;
        return grab;
    }

public slots:
    void Response(uint response, const QVariantMap& results)
    {
        // 0 is success, 1 a cancelled request, anything else another failure.
        if (response == 1) {
            Finish(Failed(QStringLiteral("截图请求被取消了。")));
            return;
        }
        if (response != 0) {
            Finish(Failed(QStringLiteral("桌面拒绝了截图请求。")));
            return;
        }
        const QUrl uri(results.value(QStringLiteral("uri")).toString());
        TScreenGrab grab;
        // The uri is a file URL; toLocalFile gives the path QImage reads.
        QImage image(uri.toLocalFile());
        if (image.isNull()) {
            Finish(Failed(QStringLiteral("读不出桌面交来的截图文件 %1。").arg(uri.toString())));
            return;
        }
        // The portal's picture is in device pixels of the whole screen.
        if (QScreen* screen = QGuiApplication::primaryScreen())
            grab.DevicePixelRatio = screen->devicePixelRatio();
        // The ratio is reset to 1, so the capture window's own ratio alone maps window pixels to
        // picture pixels.
        grab.Image = image.convertToFormat(QImage::Format_RGB32);
        grab.Image.setDevicePixelRatio(1);
        Finish(grab);
    }

private:
    QDBusConnection fBus;
    QPointer<QObject> fContext;
    TScreenGrabDone fDone;
    QString fPath;
    bool fFinished = false;
};

void GrabThroughPortal(const QDBusConnection& bus, QObject* context, TScreenGrabDone done, int timeoutMs)
{
    auto* request = new TPortalRequest(bus, context, std::move(done));
    if (!bus.isConnected()) {
        // Delayed to the event loop, so done never runs before GrabThroughPortal returns, just as
        // on every other path.
        QTimer::singleShot(0, request, [request] {
            request->Finish(TPortalRequest::Failed(QStringLiteral("没有连上桌面会话总线。")));
        });
        return;
    }
    // The answer may come before the call returns: listen on the path the
    // portal will use for this token first.
    const QString token = QStringLiteral("qx%1").arg(QRandomGenerator::global()->generate());
    // The unique name without its leading colon and with dots as underscores, e.g. ":1.42" becomes
    // "1_42".
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    request->Listen(QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token));

    QDBusMessage call = QDBusMessage::createMethodCall(kService, QStringLiteral("/org/freedesktop/portal/desktop"),
                                                       QStringLiteral("org.freedesktop.portal.Screenshot"),
                                                       QStringLiteral("Screenshot"));
    call << QString() << QVariantMap{{QStringLiteral("handle_token"), token}, {QStringLiteral("interactive"), false}};
    // A child of the request, so it is destroyed with it.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, timeoutMs), request);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, request, [request](QDBusPendingCallWatcher* w) {
        QDBusPendingReply<QDBusObjectPath> reply = *w;
        w->deleteLater();
        if (reply.isError()) {
            request->Finish(TPortalRequest::Failed(
                QStringLiteral("桌面没有截图服务（%1）。").arg(reply.error().message())));
            return;
        }
        // Older portals choose their own path.
        request->Listen(reply.value().path());
    });
    // The request is the context, so the timer's connection ends once the request is deleted after
    // an earlier finish.
    QTimer::singleShot(timeoutMs, request, [request] {
        request->Finish(TPortalRequest::Failed(QStringLiteral("桌面没有按时交出截图。")));
    });
}

#include "PortalScreenshot.moc"
