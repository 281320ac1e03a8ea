#pragma once
// The messenger's plain about box: the versions from Update/Updategrad.ini
// of the installation root, the user agreement and the maker's web site.
#include <QDialog>

class QLabel;
class QPushButton;

class TIMAboutForm : public QDialog {
    Q_OBJECT
public:
    // installRoot: the parent of the messenger's folder; makerUrl: the
    // address behind the web-site link (a setting).
    TIMAboutForm(const QString& installRoot, const QString& makerUrl, QWidget* parent = nullptr);

    QLabel* lbVersion = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label6 = nullptr;
    QPushButton* Button1 = nullptr;

    // The agreement window opened by "查看用户协议", while it is open.
    QDialog* UserProtocal() const { return fProtocal; }

private:
    void Label6Click();

    QString fMakerUrl;
    QDialog* fProtocal = nullptr;
};

// QXShowVer immediately followed by GXBrowserVer, each empty when absent.
QString ReadShownVersion(const QString& installRoot);
