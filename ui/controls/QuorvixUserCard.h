#pragma once
// A contact's business card on a round panel: true name, department, title,
// company (a link to the contact's web address), telephone, mobile and e-mail
// (a mailto link). Field captions come from the language file.
#include "ui/controls/QuorvixRoundBorderPanel.h"

#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QFrame;

// The profile fields the card reads from a contact record.
struct TQuorvixUserCardFields {
    QString TrueName, Branch, Duty, Company, Tel, Mobile, Email, URL;

    template <class User>
    static TQuorvixUserCardFields Of(const User& u)
    {
        return {u.TrueName, u.Branch, u.Duty, u.Company, u.Tel, u.Mobile, u.Email, u.URL};
    }
};

class TQuorvixUserCard : public TQuorvixRoundBorderPanel {
    Q_OBJECT
public:
    explicit TQuorvixUserCard(QWidget* parent = nullptr);

    // Captions shared by every card of the process.
    struct Captions {
        QString TrueName = QStringLiteral("姓名"), Branch = QStringLiteral("部门"), Duty = QStringLiteral("职务"),
                Company = QStringLiteral("公司名称"), Tel = QStringLiteral("电话"), Mobile = QStringLiteral("手机"),
                Email = QStringLiteral("信箱");
    };
    static Captions& SharedCaptions();

    void SetUser(const std::optional<TQuorvixUserCardFields>& user);
    Q_INVOKABLE void LoadCaptions(const QString& languageFile);
    void ChangeColor(TColor color) override;

    // The address a click on the company opens (empty: no link). Only http,
    // https and mailto addresses are ever opened.
    QUrl CompanyLink() const { return fCompanyLink; }
    QUrl EmailLink() const { return fEmailLink; }
    // Opens a link; tests replace it.
    static std::function<bool(const QUrl&)>& UrlOpener();

    QLineEdit* TrueNameBox() const { return fBoxes[0]; }
    QLineEdit* BranchBox() const { return fBoxes[1]; }
    QLineEdit* DutyBox() const { return fBoxes[2]; }
    QLineEdit* CompanyBox() const { return fBoxes[3]; }
    QLineEdit* TelBox() const { return fBoxes[4]; }
    QLineEdit* MobileBox() const { return fBoxes[5]; }
    QLineEdit* EmailBox() const { return fBoxes[6]; }
    QLabel* TelLabel() const { return fLabels[0]; }
    TColor LineColor() const { return fLineColor; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void Layout();
    static void Open(const QUrl& url);

    QLineEdit* fBoxes[7];
    QLabel* fLabels[3];
    QFrame* fLine;
    TColor fLineColor = clSilver;
    std::optional<TQuorvixUserCardFields> fUser;
    QUrl fCompanyLink, fEmailLink;
};

// The address to open for a contact's web address: kept when it already has
// the http or https scheme (in any letter case), "http://" put in front when
// it has no scheme; empty for any other scheme.
QUrl CompanyUrl(const QString& url);
