/*
 * Shows the messenger's about dialog: the version read from the installation's
 * Update/Updategrad.ini, fixed texts, and two clickable labels. One label opens the user agreement
 * and the other opens the maker's address in the browser and then closes the dialog. Clicks reach
 * the labels through TClickFilter event filters owned by the dialog. The dialog deletes itself on
 * close.
 */
#include "suite/about/IMAboutForm.h"

#include "suite/about/UserProtocalForm.h"
#include "platform/IniFile.h"
#include "suite/links/GXProcessMessages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

QString ReadShownVersion(const QString& installRoot)
{
    QString root = installRoot;
    // Adds the separator when it is missing, so "C:/App" and "C:/App/" read the same file.
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    const TIniFile ini(root + QStringLiteral("Update/Updategrad.ini"));
    const QString browser = ini.ReadString(QStringLiteral("Update"), QStringLiteral("GXBrowserVer"), QString());
    const QString messenger = ini.ReadString(QStringLiteral("Update"), QStringLiteral("QXShowVer"), QString());
    // Joined without a separator, so "3.0" and "2.1" show as "3.02.1"; a missing key adds nothing.
    return messenger + browser;
}

static QLabel* LinkLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Plain text keeps a URL from being read as markup.
    label->setTextFormat(Qt::PlainText);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, Qt::blue);
    label->setPalette(p);
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

// A label that acts on a click.
class TClickFilter : public QObject {
public:
    TClickFilter(QObject* parent, std::function<void()> action) : QObject(parent), fAction(std::move(action)) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Any mouse button's release fires the action. Returning false still lets the label get
        // the event.
        if (event->type() == QEvent::MouseButtonRelease)
            fAction();
        return false;
    }

private:
    std::function<void()> fAction;
};

TIMAboutForm::TIMAboutForm(const QString& installRoot, const QString& makerUrl, QWidget* parent)
    : QDialog(parent), fMakerUrl(makerUrl)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    const QString version = ReadShownVersion(installRoot);
    setWindowTitle(QStringLiteral("关于翠鸣聊聊 ") + version);

    auto* layout = new QVBoxLayout(this);
    lbVersion = new QLabel(QStringLiteral("翠鸣聊聊 ") + version, this);
    lbVersion->setTextFormat(Qt::PlainText);
    layout->addWidget(lbVersion);
    layout->addWidget(new QLabel(QStringLiteral("翠鸣聊聊 即时通讯软件"), this));
    auto* warning = new QLabel(
        QStringLiteral("警告：本软件受著作权法和国际条约保护。未经授权擅自复制或传播本软件的全部或部分，将承担法律责任。"), this);
    warning->setWordWrap(true);
    layout->addWidget(warning);
    Label3 = LinkLabel(QStringLiteral("查看用户协议"), this);
    layout->addWidget(Label3);
    layout->addWidget(new QLabel(QStringLiteral("版权所有，保留所有权利。"), this));
    Label6 = LinkLabel(makerUrl, this);
    layout->addWidget(Label6);
    auto* thanks = new QPlainTextEdit(this);
    thanks->setReadOnly(true);
    thanks->setPlainText(QStringLiteral("感谢所有为本软件提供帮助和建议的用户。"));
    thanks->setMaximumHeight(60);
    layout->addWidget(thanks);
    Button1 = AddCloseButton(this, layout);

    Label3->installEventFilter(new TClickFilter(this, [this] {
        // Each click opens a new parentless agreement window; fProtocal tracks only the latest and
        // is cleared when that window is destroyed on close.
        auto* agreement = new TGXUserProtocalForm(nullptr);
        fProtocal = agreement;
        connect(agreement, &QObject::destroyed, this, [this] { fProtocal = nullptr; });
        agreement->open();
    }));
    Label6->installEventFilter(new TClickFilter(this, [this] { Label6Click(); }));
    resize(420, 320);
}

void TIMAboutForm::Label6Click()
{
    // Opens the address from the setting, not the label's text, then closes the dialog.
    OpenAddressInBrowser(GetAppFolder(), fMakerUrl);
    close();
}
