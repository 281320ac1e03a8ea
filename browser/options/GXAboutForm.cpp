/*
 * Builds the about dialog in its constructor: a window title and a bold label from the shown
 * version read for the folder, fixed notice labels, a link that opens the user agreement, and a
 * link to the product web address when one is configured. Opening that address goes through the
 * optional OpenAddress callback, so the owner decides where it opens.
 */
#include "GXAboutForm.h"

#include "suite/about/IMAboutForm.h"
#include "suite/about/UserProtocalForm.h"

#include "browser/tabs/TabRules.h"
#include "browser/services/WebHosts.h"
#include "suite/links/GXUtils.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TGXAboutForm::TGXAboutForm(const QString& folder, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TAboutForm"));
    const QString version = ReadShownVersion(folder);
    setWindowTitle(QStringLiteral("关于") + TabRules::kBrowserName + u' ' + version);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    auto* v = new QVBoxLayout(this);
    lbVersion = new QLabel(TabRules::kBrowserName + u' ' + version, this);
    lbVersion->setObjectName(QStringLiteral("lbVersion"));
    QFont bold = lbVersion->font();
    bold.setBold(true);
    lbVersion->setFont(bold);
    v->addWidget(lbVersion);
    for (const char* text : {"警告：本程序受著作权法和国际公约的保护。未经授权擅自复制或传播本程序的部分或全部，"
                             "可能受到严厉的民事及刑事制裁。",
                             "版权所有 翠鸣互动 保留所有权利。",
                             "感谢：Qt、Chromium 及所有为本程序提供帮助的朋友。"}) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        l->setWordWrap(true);
        v->addWidget(l);
    }
    lbAgreement = new QLabel(QStringLiteral("<a href=\"agreement\">查看用户协议</a>"), this);
    lbAgreement->setObjectName(QStringLiteral("lbAgreement"));
    v->addWidget(lbAgreement);
    // The agreement form is created on the first click and reused while it lives. Agreement is a
    // QPointer, so after the form deletes itself on close it reads null and the next click creates
    // a new one.
    connect(lbAgreement, &QLabel::linkActivated, this, [this] {
        if (!Agreement) {
            Agreement = new TGXUserProtocalForm(this);
            Agreement->setAttribute(Qt::WA_DeleteOnClose);
        }
        Agreement->open();
    });
    const QString web = ProductWebAddress(folder);
    lbWebAddress = new QLabel(this);
    lbWebAddress->setObjectName(QStringLiteral("lbWebAddress"));
    lbWebAddress->setTextFormat(Qt::RichText);
    // The address is HTML-escaped only for the label text; OpenAddress gets it unescaped. With no
    // address the label is hidden.
    lbWebAddress->setText(web.isEmpty() ? QString()
                                        : QStringLiteral("<a href=\"%1\">%1</a>").arg(web.toHtmlEscaped()));
    lbWebAddress->setVisible(!web.isEmpty());
    v->addWidget(lbWebAddress);
    // The dialog closes after the click whether or not OpenAddress is set.
    connect(lbWebAddress, &QLabel::linkActivated, this, [this, web] {
        if (OpenAddress)
            OpenAddress(web);
        close();
    });
    btnClose = new QPushButton(QStringLiteral("关闭"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    v->addWidget(btnClose, 0, Qt::AlignRight);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
    adjustSize();
    // The size is fixed after the layout's own fit, and the width is at least 360 px.
    setFixedSize(qMax(360, width()), height());
}
