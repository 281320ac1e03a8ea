/*
 * Dialog for the proxy settings in [Connection] of the Config. The constructor loads the saved
 * values into four exclusive radio buttons, a host field and a port box. accept validates them,
 * writes them with WriteConnection and applies them to the process with ApplyConnection before
 * closing. Cancel closes without writing anything.
 */
#include "ConnectionForm.h"

#include "BrowserSettings.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace BrowserSettings;

TConnectionForm::TConnectionForm(const QString& config, QWidget* parent) : QDialog(parent), fConfig(config)
{
    setObjectName(QStringLiteral("TConnectionForm"));
    setWindowTitle(QStringLiteral("连接设置"));
    auto* v = new QVBoxLayout(this);
    rbSystem = new QRadioButton(QStringLiteral("使用系统代理设置"), this);
    rbNone = new QRadioButton(QStringLiteral("不使用代理"), this);
    rbHttp = new QRadioButton(QStringLiteral("HTTP 代理"), this);
    rbSocks = new QRadioButton(QStringLiteral("SOCKS5 代理"), this);
    for (QRadioButton* r : {rbSystem, rbNone, rbHttp, rbSocks})
        v->addWidget(r);
    auto* form = new QFormLayout;
    edtHost = new QLineEdit(this);
    sePort = new QSpinBox(this);
    // The port box holds 0..65535; 0 means unset, and accept rejects it for a manual mode.
    sePort->setRange(0, 65535);
    form->addRow(QStringLiteral("地址："), edtHost);
    form->addRow(QStringLiteral("端口："), sePort);
    v->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    v->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // ReadConnection already maps unknown modes to System, so c.Mode indexes the four-entry array
    // within range.
    const TConnection c = ReadConnection(config);
    const QRadioButton* modes[] = {rbSystem, rbNone, rbHttp, rbSocks};
    const_cast<QRadioButton*>(modes[int(c.Mode)])->setChecked(true);
    edtHost->setText(c.Host);
    sePort->setValue(c.Port);
    // Host and port are editable only for HTTP and SOCKS5; the lambda runs on every toggle and
    // once now for the loaded mode.
    auto enable = [this] {
        const bool manual = rbHttp->isChecked() || rbSocks->isChecked();
        edtHost->setEnabled(manual);
        sePort->setEnabled(manual);
    };
    for (QRadioButton* r : {rbSystem, rbNone, rbHttp, rbSocks})
        connect(r, &QRadioButton::toggled, this, enable);
    enable();
}

void TConnectionForm::accept()
{
    TConnection c;
    // When no button is checked, the mode reads as System.
    c.Mode = rbNone->isChecked() ? TProxyMode::None
             : rbHttp->isChecked() ? TProxyMode::Http
             : rbSocks->isChecked() ? TProxyMode::Socks5
                                    : TProxyMode::System;
    c.Host = edtHost->text().trimmed();
    c.Port = sePort->value();
    // A manual mode needs a host and a port above 0. Otherwise a non-blocking warning opens and
    // deletes itself on close, while the dialog stays open with nothing saved.
    if ((c.Mode == TProxyMode::Http || c.Mode == TProxyMode::Socks5) && (c.Host.isEmpty() || c.Port <= 0)) {
        auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("提示"),
                                    QStringLiteral("请填写代理服务器的地址和端口。"), QMessageBox::Ok, this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
        return;
    }
    // The settings are written first because ApplyConnection reads the file again rather than
    // taking c.
    WriteConnection(fConfig, c);
    ApplyConnection(fConfig);
    QDialog::accept();
}
