/*
 * Turns typed text into addresses, sizes drop-down columns in bytes, maps keys to list actions,
 * and keeps the typed-address list in step with the registry store. AddTextToList completes the
 * text, moves or inserts it at the top and saves; LoadTypedUrls and SaveTypedUrls map list
 * positions to Url0..Url24. Titles follows Items wherever it is long enough.
 */
#include "AddressList.h"

#include "platform/AnsiText.h"

#include "platform/Registry.h"

#include <QUrl>

namespace AddressRules {

bool IsValidUrlText(const QString& text)
{
    static const QStringList kSchemes = {
        QStringLiteral("http"),  QStringLiteral("https"),  QStringLiteral("ftp"),
        QStringLiteral("file"),  QStringLiteral("about"),  QStringLiteral("data"),
        QStringLiteral("mailto"), QStringLiteral("view-source"), QStringLiteral("gxbrowserprotocol")};
    const QString t = text.trimmed();
    const qsizetype colon = t.indexOf(u':');
    // A missing colon, or one at the very start, means there is no scheme.
    if (colon <= 0)
        return false;
    const QString scheme = t.left(colon).toLower();
    if (!kSchemes.contains(scheme))
        return false;
    // "http:" alone or "http:foo" is no address; the hierarchical ones need "//".
    const QString rest = t.mid(colon + 1);
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("ftp"))
        return rest.startsWith(QLatin1String("//")) && rest.size() > 2 && QUrl(t).isValid();
    return !rest.isEmpty();
}

QString CompleteUrl(const QString& text)
{
    if (text == QLatin1String("about:blank") || IsValidUrlText(text))
        return text;
    return QStringLiteral("http://") + text;
}

bool IsSearchWords(const QString& text)
{
    // "weather beijing" counts as words; "a.com" and "localhost:80" do not.
    return !text.contains(u'/') && !text.contains(u':') && !text.contains(u'.');
}

bool IsSecureSiteText(const QString& text)
{
    return text.startsWith(QLatin1String("https"));
}

bool SearchHintFits(const QString& text, int boxWidth, int hintWidth)
{
    // Example: with box 300 and hint 60, 300-60-15 = 225, so the text may have at most 18 bytes
    // (216 < 225), and 120 < 300 holds.
    return AnsiLength(text) * 12 < boxWidth - hintWidth - 15 && 2 * hintWidth < boxWidth;
}

namespace {

constexpr int kBytePixels = 6;

QString CutToColumn(const QString& text, int width)
{
    // Width 60 keeps 60/6-3 = 7 bytes plus "..."; any width below 24 keeps only the dots.
    return AnsiLeft(text, qMax(0, width / kBytePixels - 3)) + QStringLiteral("...");
}

}  // namespace

QString PadColumn(const QString& text, int width)
{
    const int bytes = AnsiLength(text);
    if (bytes * kBytePixels < width)
        return text + QString((width - bytes * kBytePixels) / kBytePixels, u' ');
    return CutToColumn(text, width);
}

QString CutColumn(const QString& text, int width)
{
    if (AnsiLength(text) * kBytePixels < width)
        return text;
    return CutToColumn(text, width);
}

QString ItemTitle(const QString& historyTitle)
{
    if (historyTitle.isEmpty() || IsValidUrlText(historyTitle))
        return QString();
    return QStringLiteral("     ") + historyTitle;
}

TAddressKeyAction AddressKey(bool listOpen, int key, Qt::KeyboardModifiers modifiers, int index, int count)
{
    TAddressKeyAction a;
    const bool alt = modifiers & Qt::AltModifier;
    const bool up = key == Qt::Key_Up, down = key == Qt::Key_Down;
    if (!listOpen) {
        if (down) {
            // With the list closed, Down opens it and Up is swallowed; other keys pass on.
            a.Handled = a.OpenList = a.CaretToEnd = true;
        } else if (up) {
            a.Handled = true;
        }
        return a;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        a.Handled = a.CloseList = a.SelectAll = true;
        // Return opens the selected item only when the index lies inside the list; after moving to
        // the top it is item 0.
        a.SelectedToTop = index >= 0 && index < count;
        a.Select = a.SelectedToTop ? 0 : -1;
    } else if (key == Qt::Key_Escape || ((up || down) && alt)) {
        a.Handled = a.CloseList = a.SelectAll = true;
    } else if (down) {
        a.Handled = a.CaretToEnd = true;
        // Down stops at the last of at most 25 items. Index -1 moves to 0 unless the list is
        // empty.
        const int last = qMin(count, kMaxTypedUrls) - 1;
        a.Select = index < last ? index + 1 : index;
    } else if (up) {
        a.Handled = a.CaretToEnd = true;
        a.Select = index > 0 ? index - 1 : index;
    }
    return a;
}

}  // namespace AddressRules

void TAddressList::LoadTypedUrls(const Registry& reg)
{
    Items.clear();
    Titles.clear();
    for (int i = 0; i < AddressRules::kMaxTypedUrls; ++i) {
        // Missing values are skipped, so Url0 and Url2 alone load as items 0 and 1. Titles stays
        // empty.
        const QString name = QStringLiteral("Url%1").arg(i);
        if (reg.ValueExists(AddressRules::kTypedUrlsKey, name))
            Items << reg.ReadString(AddressRules::kTypedUrlsKey, name).trimmed();
    }
}

void TAddressList::SaveTypedUrls(Registry& reg) const
{
    const int n = qMin<int>(Items.size(), AddressRules::kMaxTypedUrls);
    for (int i = 0; i < n; ++i)
        if (!Items[i].trimmed().isEmpty())
            reg.WriteString(AddressRules::kTypedUrlsKey, QStringLiteral("Url%1").arg(i), Items[i]);
}

bool TAddressList::MoveToTop(int index)
{
    // Index 0 is already on top and returns false, as does any index out of range.
    if (index <= 0 || index >= Items.size())
        return false;
    Items.move(index, 0);
    // Titles may be shorter than Items, so its entry moves only if it exists.
    if (index < Titles.size())
        Titles.move(index, 0);
    return true;
}

QString TAddressList::ApplyTextOnLoad(const Registry& reg) const
{
    QString text;
    // The newest typed address is the default, and IELastVisited keeps it as is.
    if (TextOnLoad != TTextOnLoad::UserDefine && !Items.isEmpty())
        text = Items.first().trimmed();
    switch (TextOnLoad) {
    case TTextOnLoad::IEHomePage:
        text = reg.ReadString(AddressRules::kIEMainKey, QStringLiteral("Start Page"));
        break;
    case TTextOnLoad::Blank:
        text.clear();
        break;
    case TTextOnLoad::UserDefine:
        text = TextOnShow;
        break;
    case TTextOnLoad::IELastVisited:
        break;
    }
    return AddressRules::CompleteUrl(text);
}

QString TAddressList::AddTextToList(const QString& text, Registry& reg)
{
    if (text.trimmed().isEmpty())
        return text;
    const QString url = AddressRules::CompleteUrl(text.trimmed());
    const qsizetype at = Items.indexOf(url);
    if (at < 0) {
        Items.prepend(url);
        // An empty title goes in front so that Titles stays aligned with Items.
        Titles.prepend(QString());
    } else {
        MoveToTop(int(at));
    }
    SaveTypedUrls(reg);
    return url;
}

void TAddressList::ClearItems(Registry& reg)
{
    Items.clear();
    Titles.clear();
    // The whole key is deleted, including any values beyond Url24.
    reg.DeleteKey(AddressRules::kTypedUrlsKey);
}
