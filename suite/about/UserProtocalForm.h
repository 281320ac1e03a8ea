#pragma once
// "软件许可及服务协议": the user agreement, read-only, with "关闭". The
// messenger's and the browser's about boxes open it.
#include <QDialog>

class QPlainTextEdit;
class QPushButton;

class TGXUserProtocalForm : public QDialog {
    Q_OBJECT
public:
    explicit TGXUserProtocalForm(QWidget* parent = nullptr);

    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* Button1 = nullptr;
};

// The agreement's text.
QString UserAgreementText();
