#pragma once
// "软件许可及服务协议": the user agreement, read-only, with "关闭". The
// messenger's and the browser's about boxes open it.
#include <QDialog>

class QBoxLayout;
class QPlainTextEdit;
class QPushButton;

class TGXUserProtocalForm : public QDialog {
    Q_OBJECT
public:
    explicit TGXUserProtocalForm(QWidget* parent = nullptr);

    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* Button1 = nullptr;
};

// A "关闭" button at the right of a row closing the dialog (rejected), at the
// end of layout; the about box ends the same way.
QPushButton* AddCloseButton(QDialog* dialog, QBoxLayout* layout);

// The agreement's text.
QString UserAgreementText();
