#include "LoginFixture.h"

#include "platform/XmlFile.h"
#include "suite/links/GXUtils.h"
#include "ui/skin/QuorvixSkinForm.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QLoggingCategory>
#include <QTest>
#include <cstdio>

void LoginTest::SetUp()
{
    ShellFixture::SetUp();
    // A failed ASSERT in the base SetUp only returns from it, so this check stops here instead of
    // building on a broken base.
    ASSERT_FALSE(HasFatalFailure());
    LayInstalledTree();
    MakeStandin();
    TAccountStore::Account a;
    a.Login = QStringLiteral("10001");
    a.DisplayName = QStringLiteral("演示一");
    fStore->AddAccount(a, QStringLiteral("demo"));
    StartStandin();
}

TMainForm& LoginTest::Form()
{
    if (!fForm) {
        TQuorvixClient& c = *MakeForm(fChat).QuorvixClient;
        fForm->OnQuit = [this] { ++fQuits; };
        // Keep the window's handler and note each status text it leaves.
        TMainForm* form = fForm.get();
        // Each callback is wrapped so that the window's own handler runs first; the label read
        // afterward then holds the text that handler just set.
        auto handler = c.OnLoginStateChanged;
        c.OnLoginStateChanged = [this, form, handler](QObject* sender) {
            handler(sender);
            // State changes skip a repeat of the last text, while disconnects and login results
            // below are appended every time.
            if (fPanelTexts.isEmpty() || fPanelTexts.last() != form->lblLoginState->text())
                fPanelTexts << form->lblLoginState->text();
        };
        auto disconnected = c.OnDisconnected;
        c.OnDisconnected = [this, form, disconnected](QObject* sender) {
            disconnected(sender);
            fPanelTexts << form->lblLoginState->text();
        };
        auto result = c.OnLoginResult;
        c.OnLoginResult = [this, form, result](QObject* sender, TQuorvixLoginResultType type, const QString& message) {
            result(sender, type, message);
            fPanelTexts << form->lblLoginState->text();
        };
        fForm->show();
    }
    return *fForm;
}

void LoginTest::TypeLogin(const QString& name, const QString& password)
{
    TMainForm& form = Form();
    form.edLoginName->clear();
    form.edPassword->clear();
    QTest::keyClicks(form.edLoginName, name);
    QTest::keyClicks(form.edPassword, password);
    QTest::keyClick(form.edPassword, Qt::Key_Return);
}

bool LoginTest::WaitLoggedIn(int timeoutMs)
{
    return qxtest::WaitFor([this] { return fForm && fForm->IsLoggedIn(); }, timeoutMs);
}

QMessageBox* LoginTest::ActiveBox() const
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            return box;
    return nullptr;
}

QString LoginTest::TakeBox(int timeoutMs)
{
    // Returns an empty string when no box appears within the timeout.
    if (!qxtest::WaitFor([this] { return ActiveBox() != nullptr; }, timeoutMs))
        return QString();
    QMessageBox* box = ActiveBox();
    const QString text = box->text();
    EXPECT_EQ(box->windowTitle(), QStringLiteral("提示"));
    box->button(QMessageBox::Ok)->click();
    // Waits up to two seconds for the box to close, so the next TakeBox does not find the same box
    // again.
    qxtest::WaitFor([&] { return ActiveBox() != box; }, 2000);
    return text;
}

QString LoginTest::Ini(const QString& file, const QString& section, const QString& key) const
{
    return ReadIniString(fRoot + file, section, key, QStringLiteral("<none>"));
}

QString LoginTest::LoginHostAttribute(const QString& name) const
{
    QDomDocument doc;
    // Returns "<unreadable>" when the file does not load, and an empty string when the LoginServer
    // attribute is absent.
    if (!LoadXmlFile(fProgramFolder + QStringLiteral("LoginHost.xml"), doc))
        return QStringLiteral("<unreadable>");
    return doc.documentElement().firstChildElement(QStringLiteral("LoginServer")).attribute(name);
}
