#pragma once
// The about box: version from Update/Updategrad.ini, notices, the user
// agreement and the maker's web address (opened in a new tab of the browser).
#include <QDialog>
#include <QPointer>
#include <functional>

class QLabel;
class QPushButton;

class TGXAboutForm : public QDialog {
    Q_OBJECT
public:
    // folder: the installation root with a trailing "/".
    TGXAboutForm(const QString& folder, QWidget* parent = nullptr);

    std::function<void(const QString& address)> OpenAddress;  // the web-address label

    QLabel *lbVersion, *lbAgreement, *lbWebAddress;
    QPushButton* btnClose;
    QPointer<QDialog> Agreement;  // the agreement window while it is open
};
