/*
 * Supplies the fixed user-agreement text and a read-only dialog that shows it. AddCloseButton,
 * also used by the messenger's about box, appends a right-aligned "关闭" button that rejects the
 * dialog. The dialog deletes itself on close.
 */
#include "suite/about/UserProtocalForm.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

QString UserAgreementText()
{
    return QStringLiteral(
        "软件许可及服务协议\n\n"
        "1. 本软件及其文档受著作权法保护。您可以在个人电脑上安装和使用本软件，但不得出租、出售或以其他方式转让。\n\n"
        "2. 您通过本软件发送的消息、文件和资料由您自行负责；请勿传播违法或侵犯他人权利的内容。\n\n"
        "3. 为提供服务，本软件会把您的账号、在线状态和您选择公开的资料发送到服务器；您的聊天记录只保存在您自己的电脑上。\n\n"
        "4. 本软件按现状提供。因网络、服务器维护或不可抗力造成的服务中断，我们不承担责任，但会尽力及时恢复。\n\n"
        "5. 您可以随时卸载本软件；卸载会保留您的聊天记录和浏览器历史，您可以手动删除它们。\n");
}

QPushButton* AddCloseButton(QDialog* dialog, QBoxLayout* layout)
{
    auto* row = new QHBoxLayout();
    row->addStretch();
    // Parented to the dialog, so the dialog owns and deletes the button.
    auto* close = new QPushButton(QStringLiteral("关闭"), dialog);
    row->addWidget(close);
    layout->addLayout(row);
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    return close;
}

TGXUserProtocalForm::TGXUserProtocalForm(QWidget* parent) : QDialog(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("软件许可及服务协议"));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    auto* layout = new QVBoxLayout(this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setReadOnly(true);
    // The scroll bar always shows, even when the text would fit.
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setPlainText(UserAgreementText());
    layout->addWidget(Memo1);
    Button1 = AddCloseButton(this, layout);
    resize(554, 367);
}
