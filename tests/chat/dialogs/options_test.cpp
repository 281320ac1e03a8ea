// The options dialog: its frame, the connection page (proxy rule, ports kept
// as stored, login through real SOCKS5 and HTTP proxies), the own profile
// reaching the server, and the autostart entry.
#include "DialogFixture.h"
#include "support/WindowCheck.h"

#include "chat/dialogs/options/OptionsForm.h"
#include "chat/dialogs/options/OptionsRules.h"
#include "chat/dialogs/profile/SeeInformationForm.h"
#include "engine/net/Proxy.h"
#include "ui/controls/QuorvixUserCard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QImageReader>
#include <QTest>

namespace {

// Lists the .desktop files in the autostart folder under XDG_CONFIG_HOME. If that variable is
// unset, the path becomes the root-level "/autostart".
QStringList AutostartEntries()
{
    QDir dir(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/autostart"));
    return dir.entryList({QStringLiteral("*.desktop")}, QDir::Files);
}

// True when a TCP connection to the loopback port succeeds within 200 ms; the socket is discarded
// when the function returns.
bool Listening(int port)
{
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    return s.waitForConnected(200);
}

// A proxy daemon on a loopback port, stopped with the object.
struct ProxyDaemon {
    QProcess process;
    // Returns false without starting anything when the program is not found on PATH, so the caller
    // can skip the test. Otherwise it waits up to 5 s for the process to start, then up to 10 s
    // for the port to accept connections.
    bool Start(const QString& program, const QStringList& args, int port)
    {
        if (QStandardPaths::findExecutable(program).isEmpty())
            return false;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, args);
        return process.waitForStarted(5000) && qxtest::WaitFor([port] { return Listening(port); }, 10000);
    }
    // Kills the daemon and waits for it to exit. The destructor calls this too, so a daemon
    // stopped by the test is simply stopped again when the object goes out of scope.
    void Stop()
    {
        process.kill();
        process.waitForFinished(5000);
    }
    ~ProxyDaemon() { Stop(); }
};

}  // namespace

TEST(OptionsRules, ProxyPortsPortRangeAndMaskedEmail)
{
    // Type 1 defaults to port 1080, type 2 to 808, and type 0 has no port.
    EXPECT_EQ(ProxyDefaultPort(1), 1080);
    EXPECT_EQ(ProxyDefaultPort(2), 808);
    EXPECT_EQ(ProxyDefaultPort(0), 0);
    // Ports are limited to 1..65535: 0 and -5 become 1, 65536 becomes 65535, and 8000 is
    // unchanged.
    for (const auto& [in, out] : std::vector<std::pair<int, int>>{{0, 1}, {65536, 65535}, {8000, 8000}, {-5, 1}})
        EXPECT_EQ(ClampPort(in), out) << in;
    // The first two characters are kept, then "...", then everything from "@" on. Without an "@",
    // the whole string follows the dots.
    EXPECT_EQ(MaskedEmail(QStringLiteral("alice@example.org")), QStringLiteral("al...@example.org"));
    EXPECT_EQ(MaskedEmail(QStringLiteral("alice")), QStringLiteral("al...alice"));
    EXPECT_EQ(CountryNames().size(), 240);
    EXPECT_EQ(CountryNames().front(), QStringLiteral("Afghanistan"));
    EXPECT_EQ(CountryNames().back(), QStringLiteral("中华人民共和国"));
    EXPECT_EQ(ProvinceNames().size(), 34);
    EXPECT_TRUE(CitiesOf(0).mid(0, 3) == QStringList({"安庆市", "蚌埠市", "亳州市"}));
    EXPECT_EQ(CitiesOf(31), QStringList{QStringLiteral("香港")});
    // 34 is one past the last province index, so it has no cities.
    EXPECT_TRUE(CitiesOf(34).isEmpty());
}

TEST_F(DialogTest, OptionsOpenOnTheirPageOnceAndEscapeAppliesNothing)
{
    TDialogMessenger& a = Messenger(QStringLiteral("alice"));
    TOptionsForm* f = a.Dialogs.ShowOptionsForm(TOptionsForm::pgConnect);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("翠鸣聊天选项"));
    // The connection page is row 5, both in the list and in the stacked pages.
    EXPECT_EQ(f->LVOptions->currentRow(), 5);
    EXPECT_EQ(f->PageControl->currentIndex(), 5);
    EXPECT_EQ(f->lbOptionIndex->text(), QStringLiteral("  网络连接"));
    EXPECT_FALSE(f->btApply->isEnabled()) << "nothing changed yet";
    // While the dialog is open, every further open returns null and changes nothing.
    EXPECT_EQ(a.Dialogs.ShowOptionsForm(0), nullptr) << "a second opener does nothing";
    EXPECT_EQ(Windows<TOptionsForm>().size(), 1u);
    EXPECT_EQ(f->CurrentPage(), 5) << "and does not move the open dialog";
    // Every page as the user sees it.
    for (int page = 0; page < f->LVOptions->count(); ++page) {
        f->LVOptions->setCurrentRow(page);
        // Each page is checked, with the user's eye in mind, for controls that cannot be seen.
        const QStringList unseen = qxtest::UnseenControls(f);
        EXPECT_TRUE(unseen.isEmpty()) << page << "\n" << unseen.join(QLatin1Char('\n')).toStdString();
    }

    f->LVOptions->setCurrentRow(0);
    EXPECT_EQ(f->lbOptionIndex->text(), QStringLiteral("  个人信息"));
    // A proxy field edited while page 0 is shown still enables Apply.
    f->edProxyAddress->setText(QStringLiteral("proxy.example"));
    EXPECT_TRUE(f->btApply->isEnabled());
    // The QPointer becomes null when the dialog is deleted, which shows that Escape closes and
    // destroys it.
    QPointer<TOptionsForm> alive(f);
    QTest::keyClick(f, Qt::Key_Escape);
    EXPECT_TRUE(qxtest::WaitFor([&] { return alive.isNull(); }));
    // Escape applied nothing, so the proxy address is still empty.
    EXPECT_TRUE(a.Client().Proxy()->Address().isEmpty());
    EXPECT_NE(a.Dialogs.ShowOptionsForm(1), nullptr) << "closed, it opens again";
}

TEST_F(DialogTest, ProxyRuleAndPortsKeptAsStoredUnlessEdited)
{
    TDialogMessenger& a = Messenger(QStringLiteral("alice"));
    TQuorvixClient& client = a.Client();
    TOptionsForm* f = a.Dialogs.ShowOptionsForm(TOptionsForm::pgConnect);
    ASSERT_NE(f, nullptr);
    // The stored 0 is below the spin box's range, so the box shows 1.
    EXPECT_EQ(f->edMainListenPort->value(), 1) << "a stored 0 shows at the range's end";

    struct Case {
        int type;
        int port;
        bool fields, domain;
    };
    // Each type change fills in that type's default port. The fields stay enabled for both proxy
    // types, but the domain field only for type 2; going back to type 2 brings back 808.
    for (const Case& c : {Case{2, 808, true, true}, Case{1, 1080, true, false}, Case{2, 808, true, true}}) {
        f->cbProxyType->setCurrentIndex(c.type);
        EXPECT_EQ(f->edProxyPort->value(), c.port) << c.type;
        EXPECT_EQ(f->edProxyAddress->isEnabled(), c.fields) << c.type;
        EXPECT_EQ(f->edProxyPassword->isEnabled(), c.fields) << c.type;
        EXPECT_EQ(f->edProxyDomain->isEnabled(), c.domain) << c.type;
    }
    f->edProxyAddress->setText(QStringLiteral("proxy.example"));
    f->edProxyDomain->setText(QStringLiteral("CORP"));
    // With no proxy, all five fields are disabled but keep their text.
    f->cbProxyType->setCurrentIndex(0);
    for (QWidget* w : std::initializer_list<QWidget*>{f->edProxyAddress, f->edProxyPort, f->edProxyUserName,
                                                      f->edProxyPassword, f->edProxyDomain})
        EXPECT_FALSE(w->isEnabled());
    EXPECT_EQ(f->edProxyAddress->text(), QStringLiteral("proxy.example")) << "texts stay";

    const int serverPort = client.ServerPort();
    ASSERT_TRUE(f->btApplyClick());
    EXPECT_FALSE(f->btApply->isEnabled());
    EXPECT_EQ(client.Proxy()->ProxyType(), ptNone);
    EXPECT_EQ(client.Proxy()->Address(), QStringLiteral("proxy.example"));
    // The address, port and domain are saved even though the type is none. The port is the 808
    // left from the last type chosen.
    EXPECT_EQ(client.Proxy()->Port(), 808);
    EXPECT_EQ(client.Proxy()->Domain(), QStringLiteral("CORP"));
    EXPECT_EQ(client.ServerPort(), serverPort);
    // The shown 1 was never edited, so the stored 0 goes back unchanged.
    EXPECT_EQ(client.MainListenPort(), 0) << "an untouched port goes back as stored";
    EXPECT_TRUE(Windows<QMessageBox>().empty()) << "no listener setting changed";

    f->edMainListenPort->setValue(6123);
    ASSERT_TRUE(f->btApplyClick());
    // Changing the listening port warns that it takes effect at the next start.
    EXPECT_EQ(TakeMessageBox(), QStringLiteral("提示|接入连接设置已更改，将会在下次启动软件时生效！"));
    EXPECT_EQ(client.MainListenPort(), 6123);
    f->btOKClick();
    // The port was already applied, so OK does not warn a second time.
    EXPECT_TRUE(Windows<QMessageBox>().empty()) << "unchanged the second time";
}

TEST_F(DialogTest, OwnProfileReachesTheServerAndKeepsWhatItCannotShow)
{
    // A friendship in both directions, so bob's window can show alice's profile.
    fStore->AddFriend(QStringLiteral("bob"), QStringLiteral("alice"), QStringLiteral("1"));
    fStore->AddFriend(QStringLiteral("alice"), QStringLiteral("bob"), QStringLiteral("1"));
    TDialogMessenger& a = Messenger(QStringLiteral("alice"));
    TDialogMessenger& b = Messenger(QStringLiteral("bob"));
    // A profile from elsewhere: a country the list does not hold and an
    // introduction longer than the box lets anyone type.
    const QString intro = QString(600, QChar(u'长'));
    a.Client().ModifyMyExInformation(QStringLiteral("Alice"), {}, {}, {}, QStringLiteral("0"),
                                     QStringLiteral("Atlantis"), QStringLiteral("Poseidonia"),
                                     QStringLiteral("Harbour"), {}, {}, QStringLiteral("alice@example.org"), {}, {},
                                     {}, intro, 1, 0, QStringLiteral("0"));
    // Returns an empty list until the server holds a profile for alice.
    auto exLines = [this] {
        const auto p = fContacts->FindProfile(QStringLiteral("alice"));
        return p ? p->ExLines : QStringList();
    };
    ASSERT_TRUE(qxtest::WaitFor([&] { return exLines().contains(QStringLiteral("Atlantis")); }));

    TOptionsForm* f = a.Dialogs.ShowOptionsForm(0);
    ASSERT_NE(f, nullptr);
    // The profile arrives asynchronously, so the test waits for the real name to appear.
    ASSERT_TRUE(qxtest::WaitFor([&] { return f->edTrueName->text() == QStringLiteral("Alice"); }));
    EXPECT_EQ(f->edDisplayName->text(), QStringLiteral("A"));
    EXPECT_EQ(f->edtEmailShow->text(), QStringLiteral("al...@example.org"));
    // "Atlantis" is not in the country list, so nothing is selected.
    EXPECT_EQ(f->cbCountry->currentIndex(), -1) << "not in the list";
    EXPECT_FALSE(f->ckUseOtherIM->isChecked());
    EXPECT_TRUE(f->ValidateType1->isChecked());
    // The typing limit does not apply to loaded text: all 600 characters are shown.
    EXPECT_EQ(f->mmIntro->toPlainText(), intro) << "a loaded value is never cut";
    EXPECT_FALSE(f->btApply->isEnabled());

    Type(f->edDisplayName, QStringLiteral("阿丽"));  // appended: "A阿丽"
    f->edWatchword->setText(QStringLiteral("  今天也要开心  "));
    // The second validation button is sent as "1", which the server-side check below waits for.
    f->ValidateType2->click();
    f->edTrueName->setText(QStringLiteral("Alice Liddell"));
    EXPECT_EQ(f->cardPreview->TrueNameBox()->text(), QStringLiteral("Alice Liddell")) << "the preview follows";
    f->btOK->click();
    EXPECT_TRUE(Windows<QMessageBox>().empty());

    ASSERT_TRUE(qxtest::WaitFor([&] {
        const auto p = fContacts->FindProfile(QStringLiteral("alice"));
        return p && p->ValidateType == QStringLiteral("1") && p->ExLines.contains(QStringLiteral("Alice Liddell"));
    }));
    // Fields the form could not show, or did not change, are still sent back, so Atlantis, its
    // city and district, and the full introduction remain on the server.
    const QStringList lines = exLines();
    for (const QString& kept : {QStringLiteral("Atlantis"), QStringLiteral("Poseidonia"), QStringLiteral("Harbour"), intro})
        EXPECT_TRUE(lines.contains(kept)) << kept.left(20).toStdString();
    ASSERT_TRUE(qxtest::WaitFor([&] {
        const auto account = fStore->FindAccount(QStringLiteral("alice"));
        return account && account->DisplayName == QStringLiteral("A阿丽");
    }));
    // The server stores the watchword without its surrounding spaces.
    EXPECT_EQ(fStore->FindAccount(QStringLiteral("alice"))->Watchword, QStringLiteral("今天也要开心"));

    // B's profile window of A shows the new name.
    TSeeInformationForm* seen = ShowUserInformation(b, QStringLiteral("alice"));
    // The other user's profile window fills in asynchronously with the new display name.
    EXPECT_TRUE(qxtest::WaitFor([&] { return seen->edDisplayName->text() == QStringLiteral("A阿丽"); }))
        << seen->edDisplayName->text().toStdString();
}

TEST_F(DialogTest, NameCaseAloneIsNotSentAndLoggedOutAppliesOnlyLocalPages)
{
    TDialogMessenger& a = Messenger(QStringLiteral("alice"));
    TOptionsForm* f = a.Dialogs.ShowOptionsForm(0);
    ASSERT_NE(f, nullptr);
    // "a" differs from the stored "A" only in letter case, so Apply sends no name change.
    f->edDisplayName->setText(QStringLiteral("a"));
    ASSERT_TRUE(f->btApplyClick());
    ASSERT_TRUE(f->btApplyClick());
    // A later request on the same connection: a name change would have arrived before it.
    a.Client().ModifyMyExInformation(QStringLiteral("barrier"), {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {},
                                     {}, 2, 0, QStringLiteral("1"));
    // Requests on one connection arrive in order, so once this later request is seen, any name
    // change would already have been applied.
    ASSERT_TRUE(qxtest::WaitFor([&] {
        const auto p = fContacts->FindProfile(QStringLiteral("alice"));
        return p && p->ExLines.contains(QStringLiteral("barrier"));
    }));
    EXPECT_EQ(fStore->FindAccount(QStringLiteral("alice"))->DisplayName, QStringLiteral("A"));
    f->close();

    TDialogMessenger& c = Messenger(QStringLiteral("carol"), false);
    TOptionsForm* g = c.Dialogs.ShowOptionsForm(1);
    ASSERT_NE(g, nullptr);
    // A logged-out messenger has no profile, so the name field starts empty.
    EXPECT_TRUE(g->edDisplayName->text().isEmpty());
    g->edDisplayName->setText(QStringLiteral("never sent"));
    g->cbAutoStart->setChecked(true);
    g->btOK->click();
    EXPECT_TRUE(Windows<QMessageBox>().empty()) << "logged out, the profile steps are skipped, not refused";
    EXPECT_TRUE(c.Client().AutoStart());
    // Turning autostart on creates exactly one .desktop entry.
    EXPECT_EQ(AutostartEntries().size(), 1) << AutostartEntries().join(',').toStdString();

    TOptionsForm* h = c.Dialogs.ShowOptionsForm(1);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(h->cbAutoStart->isChecked());
    h->cbAutoStart->setChecked(false);
    h->btOK->click();
    // Turning it off in a new dialog removes the entry.
    EXPECT_TRUE(AutostartEntries().isEmpty());
}

TEST_F(DialogTest, LoginGoesThroughTheProxySetOnTheNetworkPage)
{
    TDialogMessenger& a = Messenger(QStringLiteral("alice"), false);
    TQuorvixClient& client = a.Client();
    // One free port each for the SOCKS5 and HTTP daemons, bound to loopback only.
    const int socksPort = qxtest::FreeTcpPort();
    ProxyDaemon socks;
    if (!socks.Start(QStringLiteral("microsocks"), {"-i", "127.0.0.1", "-p", QString::number(socksPort)}, socksPort))
        GTEST_SKIP() << "microsocks is not installed";
    const int httpPort = qxtest::FreeTcpPort();
    ProxyDaemon http;
    // The configuration file lives only as long as this temporary folder.
    QTemporaryDir confDir;
    {
        QFile conf(confDir.filePath(QStringLiteral("tinyproxy.conf")));
        ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
        // Allows only loopback clients, and CONNECT only to the test server's port.
        conf.write(QStringLiteral("Port %1\nListen 127.0.0.1\nTimeout 60\nMaxClients 20\nAllow 127.0.0.1\n"
                                  "ConnectPort %2\nLogLevel Info\n")
                       .arg(httpPort)
                       .arg(fServer->Port())
                       .toUtf8());
    }
    if (!http.Start(QStringLiteral("tinyproxy"), {"-d", "-c", confDir.filePath(QStringLiteral("tinyproxy.conf"))}, httpPort))
        GTEST_SKIP() << "tinyproxy is not installed";

    // Sets the proxy through the connection page and presses OK, which must close the dialog.
    auto setProxy = [&](int type, int port) {
        TOptionsForm* f = a.Dialogs.ShowOptionsForm(TOptionsForm::pgConnect);
        ASSERT_NE(f, nullptr);
        f->cbProxyType->setCurrentIndex(type);
        f->edProxyAddress->setText(QStringLiteral("127.0.0.1"));
        f->edProxyPort->setValue(port);
        f->btOK->click();
        EXPECT_TRUE(Windows<TOptionsForm>().empty());
    };
    // Logs in and out; the error text of a failed login, empty on success.
    auto logIn = [&]() -> QString {
        // The failure's text comes only with the event: listen beside whoever owns it.
        QString error;
        // The current failure handler is saved, called from the new one, and restored after the
        // attempt, so the failure text is captured without taking the event from its owner.
        const auto failed = client.OnLoginFailed;
        client.OnLoginFailed = [&](QObject* sender, const std::exception& e) {
            error = QString::fromUtf8(e.what());
            if (failed)
                failed(sender, e);
        };
        client.Login(QStringLiteral("alice"), QStringLiteral("pw"), 1, QString(), false);
        // Waits up to 20 s for an error, or for a completed login with a user set.
        EXPECT_TRUE(qxtest::WaitFor([&] { return !error.isEmpty() || (client.IsLoggedIn() && client.LoginedUser() != nullptr); }, 20000));
        client.OnLoginFailed = failed;
        // On success the client logs out again, so the next attempt starts fresh. If neither
        // outcome arrived, the result is still a non-empty error.
        if (error.isEmpty() && client.IsLoggedIn())
            client.Logout();
        else if (error.isEmpty())
            error = QStringLiteral("not logged in");
        return error;
    };

    setProxy(1, socksPort);
    EXPECT_EQ(client.Proxy()->ProxyType(), ptSocks5);
    EXPECT_EQ(logIn(), QString());
    socks.Stop();
    // With the daemon stopped, the same proxy settings must make the login fail.
    EXPECT_NE(logIn(), QString()) << "with the SOCKS5 proxy stopped";

    setProxy(2, httpPort);
    EXPECT_EQ(client.Proxy()->ProxyType(), ptHttp);
    EXPECT_EQ(logIn(), QString());
    http.Stop();
    EXPECT_NE(logIn(), QString()) << "with the HTTP proxy stopped";
}

TEST_F(DialogTest, ChosenSystemHeadImageGoesOutAsA96PixelJpeg)
{
    TDialogMessenger& a = Messenger(QStringLiteral("alice"));
    TOptionsForm* f = a.Dialogs.ShowOptionsForm(0);
    ASSERT_NE(f, nullptr);
    ASSERT_GT(f->lvSysHeadImages->count(), 0) << "the system head images are listed";
    EXPECT_FALSE(f->btDelHeadImage->isEnabled()) << "no own head image yet";
    // The second system image, clicked at its centre as a user would.
    QListWidgetItem* item = f->lvSysHeadImages->item(1);
    const QRect rect = f->lvSysHeadImages->visualItemRect(item);
    QTest::mouseClick(f->lvSysHeadImages->viewport(), Qt::LeftButton, {}, rect.center());
    // Row 1 corresponds to HeadImages/1.gif.
    EXPECT_TRUE(f->SelectedHeadImage.endsWith(QStringLiteral("HeadImages/1.gif"))) << f->SelectedHeadImage.toStdString();
    EXPECT_TRUE(f->btDelHeadImage->isEnabled());
    EXPECT_TRUE(f->btApply->isEnabled());

    // Applying turns the chosen image into a temporary JPEG of 96 by 96 pixels, named TMP….JPG,
    // and puts its path back into SelectedHeadImage.
    ASSERT_TRUE(f->btApplyClick());
    const QString sent = f->SelectedHeadImage;
    EXPECT_TRUE(QFileInfo(sent).fileName().startsWith(QStringLiteral("TMP")) && sent.endsWith(QStringLiteral(".JPG")))
        << sent.toStdString();
    QImageReader reader(sent);
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    EXPECT_EQ(reader.size(), QSize(96, 96));
    // The temporary file is removed so it does not stay after the test.
    QFile::remove(sent);

    f->btDelHeadImage->click();
    EXPECT_TRUE(f->SelectedHeadImage.isEmpty());
    EXPECT_FALSE(f->btDelHeadImage->isEnabled());
    // With no image selected, Apply still succeeds and sends a request to clear the head image.
    EXPECT_TRUE(f->btApplyClick()) << "clearing goes out as the clear request";
}
