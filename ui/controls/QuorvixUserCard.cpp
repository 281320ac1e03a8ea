/*
 * Shows one contact in seven read-only line edits on a round panel; each box holds its caption
 * until SetUser writes a non-blank value. SetUser restores captions and plain style, lays the card
 * out, then fills in the values and makes the company and e-mail boxes links when their addresses
 * allow. Captions are process-wide, and LoadCaptions rewrites them and refills this card. Left
 * clicks reach eventFilter through a filter on each box, and Open hands only http, https and
 * mailto links to the replaceable UrlOpener.
 */
#include "ui/controls/QuorvixUserCard.h"

#include "platform/IniFile.h"
#include "ui/lang/QuorvixMultiLanguage.h"

#include <QDesktopServices>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRegularExpression>

namespace {

constexpr TColor kTextColor = 0x9B3D26;
constexpr TColor kLinkColor = 0xFF0000;

}  // namespace

QUrl CompanyUrl(const QString& url)
{
    const QString t = url.trimmed();
    if (t.isEmpty())
        return QUrl();
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):"));
    const auto m = scheme.match(t);
    if (m.hasMatch()) {
        const QString s = m.captured(1).toLower();
        if (s == QLatin1String("http") || s == QLatin1String("https"))
            return QUrl(t);
        // "host:port/path" has no scheme of its own; anything else is refused.
        if (!t.mid(m.capturedLength()).isEmpty() && t.at(m.capturedLength()).isDigit())
            return QUrl(QStringLiteral("http://") + t);
        return QUrl();
    }
    return QUrl(QStringLiteral("http://") + t);
}

// A function-local static, created on first use with the Captions defaults and shared by every
// card.
TQuorvixUserCard::Captions& TQuorvixUserCard::SharedCaptions()
{
    static Captions captions;
    return captions;
}

// Returned by reference, so assigning to it changes what every card's Open calls.
std::function<bool(const QUrl&)>& TQuorvixUserCard::UrlOpener()
{
    static std::function<bool(const QUrl&)> opener = [](const QUrl& u) { return QDesktopServices::openUrl(u); };
    return opener;
}

TQuorvixUserCard::TQuorvixUserCard(QWidget* parent) : TQuorvixRoundBorderPanel(parent)
{
    resize(186, 122);
    // The reference loop stores each new box in the array, and the filter lets eventFilter see
    // clicks on the read-only boxes.
    for (QLineEdit*& box : fBoxes) {
        box = new QLineEdit(this);
        box->setFrame(false);
        box->setReadOnly(true);
        box->setStyleSheet(QStringLiteral("background: white;"));
        box->installEventFilter(this);
    }
    fBoxes[2]->setAlignment(Qt::AlignRight);  // right-to-left reading order
    for (QLabel*& label : fLabels) {
        label = new QLabel(this);
        label->setAttribute(Qt::WA_TranslucentBackground);
    }
    // A one-pixel separator filled with its palette's Window colour, which Layout sets from
    // fLineColor.
    fLine = new QFrame(this);
    fLine->setAutoFillBackground(true);
    SetUser(std::nullopt);
}

void TQuorvixUserCard::Layout()
{
    const int W = width();
    fBoxes[0]->setGeometry(5, 5, W - 10, 16);
    // Two boxes share the second row. For the default width 186, half is 85, so they sit at x 5
    // and x 95.
    const int half = (W - 15) / 2;
    fBoxes[1]->setGeometry(5, 27, half, 14);
    fBoxes[2]->setGeometry(5 + half + 5, 27, half, 14);
    fLine->setGeometry(5, 42, W - 10, 1);
    fBoxes[3]->setGeometry(5, 48, W - 10, 14);
    for (int i = 0; i < 3; ++i) {
        const int top = 66 + 18 * i;
        fLabels[i]->setGeometry(5, top, 20, 14);
        // The box starts after the label's text, however long it is in this language.
        const int left = QFontMetrics(fLabels[i]->font()).horizontalAdvance(fLabels[i]->text()) + 10;
        fBoxes[4 + i]->setGeometry(left, top, W - left - 5, 14);
    }
    QPalette pal = fLine->palette();
    pal.setColor(QPalette::Window, ToQColor(fLineColor));
    fLine->setPalette(pal);
}

void TQuorvixUserCard::resizeEvent(QResizeEvent* e)
{
    TQuorvixRoundBorderPanel::resizeEvent(e);
    Layout();
}

void TQuorvixUserCard::SetUser(const std::optional<TQuorvixUserCardFields>& user)
{
    fUser = user;
    const Captions& c = SharedCaptions();
    // The indexes match fBoxes; captions 4 to 6 also become the Tel, Mobile and Email labels.
    const QString captions[7] = {c.TrueName, c.Branch, c.Duty, c.Company, c.Tel, c.Mobile, c.Email};
    auto style = [](QWidget* w, int size, bool bold, TColor colour, bool underline) {
        QFont f = w->font();
        f.setPointSize(size);
        f.setBold(bold);
        f.setUnderline(underline);
        w->setFont(f);
        QPalette pal = w->palette();
        pal.setColor(QPalette::Text, ToQColor(colour));
        pal.setColor(QPalette::WindowText, ToQColor(colour));
        w->setPalette(pal);
    };
    // Every box first gets its caption, 9-point plain text (11-point bold for the name) and no
    // link look, so no link of a previous user remains.
    for (int i = 0; i < 7; ++i) {
        style(fBoxes[i], i == 0 ? 11 : 9, i == 0, kTextColor, false);
        fBoxes[i]->setText(captions[i]);
        fBoxes[i]->setCursor(Qt::ArrowCursor);
        fBoxes[i]->setToolTip(QString());
    }
    for (int i = 0; i < 3; ++i) {
        style(fLabels[i], 9, false, kTextColor, false);
        fLabels[i]->setText(captions[4 + i] + QLatin1Char(':'));
    }
    // Runs after the labels change, since the Tel, Mobile and Email boxes start where their label
    // text ends.
    Layout();
    fCompanyLink.clear();
    fEmailLink.clear();
    if (!user)
        return;
    const QString values[7] = {user->TrueName, user->Branch, user->Duty, user->Company,
                               user->Tel, user->Mobile, user->Email};
    for (int i = 0; i < 7; ++i)
        if (!values[i].trimmed().isEmpty())
            fBoxes[i]->setText(values[i]);
    // The company box shows the company name, but the link goes to URL; a URL that CompanyUrl
    // refuses leaves the box plain, with no link.
    if (!user->URL.trimmed().isEmpty()) {
        fCompanyLink = CompanyUrl(user->URL);
        if (fCompanyLink.isValid()) {
            fBoxes[3]->setToolTip(user->URL);
            style(fBoxes[3], 9, false, kLinkColor, true);
            fBoxes[3]->setCursor(Qt::PointingHandCursor);
        }
    }
    if (!user->Email.trimmed().isEmpty()) {
        // Built from the trimmed e-mail value, which is now in the box.
        fEmailLink = QUrl(QStringLiteral("mailto:") + fBoxes[6]->text().trimmed());
        style(fBoxes[6], 9, false, kLinkColor, true);
        fBoxes[6]->setCursor(Qt::PointingHandCursor);
    }
}

void TQuorvixUserCard::LoadCaptions(const QString& languageFile)
{
    const TIniFile ini(languageFile);
    Captions& c = SharedCaptions();
    const QString section = QStringLiteral("QuorvixUserCard");
    // Each pair points into the shared captions; a key missing from the file keeps the caption's
    // current value.
    for (auto [key, value] : {std::pair{"TrueName", &c.TrueName}, {"Branch", &c.Branch}, {"Duty", &c.Duty},
                              {"Company", &c.Company}, {"Tel", &c.Tel}, {"Mobile", &c.Mobile}, {"Email", &c.Email}})
        *value = UnescapeLanguageText(ini.ReadString(section, QLatin1String(key), *value));
    // Only this card is refilled; other cards show the new captions at their next SetUser.
    SetUser(fUser);
}

void TQuorvixUserCard::ChangeColor(TColor color)
{
    TQuorvixRoundBorderPanel::ChangeColor(color);
    fLineColor = ColorizeColor(fLineColor, color);
    Layout();
}

void TQuorvixUserCard::Open(const QUrl& url)
{
    // The scheme is compared in lower case, so "HTTP:" passes; any other scheme is dropped without
    // a call.
    const QString s = url.scheme().toLower();
    if (s == QLatin1String("http") || s == QLatin1String("https") || s == QLatin1String("mailto"))
        UrlOpener()(url);
}

bool TQuorvixUserCard::eventFilter(QObject* watched, QEvent* event)
{
    // Acts on a left-button release over the company or e-mail box, only while that box has a
    // valid link; the event still goes on to the base filter.
    if (event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == fBoxes[3] && fCompanyLink.isValid())
            Open(fCompanyLink);
        else if (watched == fBoxes[6] && fEmailLink.isValid())
            Open(fEmailLink);
    }
    return TQuorvixRoundBorderPanel::eventFilter(watched, event);
}
