// The screenshot portal road of the capture: a fake portal on a private
// session bus answers with a PNG; without a portal the reason comes back.
#include "chat/capture/PortalScreenshot.h"
#include "tests/support/TestSupport.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <optional>

namespace {

// A private bus, gone with the test.
class TPrivateBus {
public:
    bool Start()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            return false;
        fDaemon.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        if (!fDaemon.waitForStarted(5000))
            return false;
        qxtest::WaitFor([&] { return fDaemon.canReadLine(); }, 10000);
        Address = QString::fromUtf8(fDaemon.readLine()).trimmed();
        return !Address.isEmpty();
    }
    ~TPrivateBus()
    {
        fDaemon.kill();
        fDaemon.waitForFinished(5000);
    }
    QDBusConnection Connect(const QString& name) const { return QDBusConnection::connectToBus(Address, name); }

    QString Address;

private:
    QProcess fDaemon;
};

// The desktop's portal as far as screenshots go: replies with the request
// path, then sends Response with the picture's file (or the given code).
class TFakePortal : public QDBusVirtualObject {
public:
    TFakePortal(QDBusConnection bus, QString file) : fBus(bus), fFile(std::move(file)) {}

    uint Code = 0;
    QVariantMap LastOptions;
    int Calls = 0;

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.interface() != QLatin1String("org.freedesktop.portal.Screenshot") ||
            message.member() != QLatin1String("Screenshot"))
            return false;
        ++Calls;
        LastOptions = qdbus_cast<QVariantMap>(message.arguments().value(1));
        QString sender = message.service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                                 .arg(sender, LastOptions.value(QStringLiteral("handle_token")).toString());
        connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(path))));
        QDBusMessage response = QDBusMessage::createSignal(path, QStringLiteral("org.freedesktop.portal.Request"),
                                                           QStringLiteral("Response"));
        response << Code << QVariantMap{{QStringLiteral("uri"), QUrl::fromLocalFile(fFile).toString()}};
        fBus.send(response);
        return true;
    }

private:
    QDBusConnection fBus;
    QString fFile;
};

}  // namespace

TEST(ScreenshotPortal, APortalsPictureOrItsRefusalOrNoPortalAtAll)
{
    TPrivateBus bus;
    if (!bus.Start())
        GTEST_SKIP() << "dbus-daemon is needed";
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/Screenshot.png");
    QImage screen(64, 48, QImage::Format_RGB32);
    screen.fill(QColor(10, 200, 30));
    screen.setPixelColor(5, 7, QColor(250, 0, 0));
    ASSERT_TRUE(screen.save(file));

    QDBusConnection client = bus.Connect(QStringLiteral("qx-portal-client"));
    ASSERT_TRUE(client.isConnected());
    QObject context;
    std::optional<TScreenGrab> got;
    auto ask = [&] {
        got.reset();
        GrabThroughPortal(client, &context, [&](const TScreenGrab& g) { got = g; }, 10000);
        return qxtest::WaitFor([&] { return got.has_value(); }, 15000);
    };

    // No portal on the bus: the reason, no picture.
    ASSERT_TRUE(ask());
    EXPECT_TRUE(got->Image.isNull());
    EXPECT_TRUE(got->Error.startsWith(QStringLiteral("桌面没有截图服务"))) << got->Error.toStdString();

    QDBusConnection desktop = bus.Connect(QStringLiteral("qx-portal-desktop"));
    TFakePortal portal(desktop, file);
    ASSERT_TRUE(desktop.registerVirtualObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal));
    ASSERT_TRUE(desktop.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));

    // The portal's PNG is the picture, asked without a dialog.
    ASSERT_TRUE(ask());
    EXPECT_EQ(portal.Calls, 1);
    EXPECT_EQ(portal.LastOptions.value(QStringLiteral("interactive")).toBool(), false);
    EXPECT_TRUE(got->Error.isEmpty()) << got->Error.toStdString();
    ASSERT_EQ(got->Image.size(), QSize(64, 48));
    EXPECT_EQ(got->Image.pixelColor(5, 7), QColor(250, 0, 0));
    EXPECT_EQ(got->Image.pixelColor(20, 20), QColor(10, 200, 30));

    // Refused or cancelled by the desktop: a reason each, no picture.
    for (const uint code : {1u, 2u}) {
        portal.Code = code;
        ASSERT_TRUE(ask());
        EXPECT_TRUE(got->Image.isNull());
        EXPECT_FALSE(got->Error.isEmpty());
    }

    // An answer after its asker went is dropped.
    portal.Code = 0;
    bool late = false;
    {
        QObject gone;
        GrabThroughPortal(client, &gone, [&](const TScreenGrab&) { late = true; }, 10000);
    }
    ASSERT_TRUE(ask());  // a later request's answer shows the earlier one had its turn
    EXPECT_FALSE(late);
    desktop.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
    QDBusConnection::disconnectFromBus(QStringLiteral("qx-portal-desktop"));
    QDBusConnection::disconnectFromBus(QStringLiteral("qx-portal-client"));
}
