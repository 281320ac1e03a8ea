#pragma once
// The connection settings: the system's proxy, none, or a manual HTTP or
// SOCKS5 proxy. Saved to the Config and applied to the process on "确定".
#include <QDialog>

class QLineEdit;
class QRadioButton;
class QSpinBox;

class TConnectionForm : public QDialog {
    Q_OBJECT
public:
    TConnectionForm(const QString& config, QWidget* parent = nullptr);

    QRadioButton *rbSystem, *rbNone, *rbHttp, *rbSocks;
    QLineEdit* edtHost;
    QSpinBox* sePort;

protected:
    void accept() override;

private:
    QString fConfig;
};
