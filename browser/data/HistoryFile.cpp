#include "HistoryFile.h"

#include "platform/AtomicFile.h"
#include "platform/FileSetAside.h"
#include "platform/RegularFile.h"
#include "suite/links/GXUtils.h"

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <stdexcept>

namespace {

const QString kNamespace = QStringLiteral("GXHistory");
const QString kItem = QStringLiteral("Item");

// Loads with namespace processing: items are found by their namespace URI.
enum class TLoad { Ok, Missing, Unreadable, Damaged };

TLoad Load(const QString& fileName, QDomDocument& doc)
{
    if (!QFileInfo::exists(fileName))
        return TLoad::Missing;
    // A pipe or device under the file's name is refused, not waited on.
    QByteArray bytes;
    if (!ReadRegularFile(fileName, bytes))
        return TLoad::Unreadable;
    if (!doc.setContent(bytes, true) || doc.documentElement().localName() != QLatin1String("History"))
        return TLoad::Damaged;
    return TLoad::Ok;
}

// Earlier damaged copies stay: each one gets the next free number.
bool SetDamagedFileAside(const QString& fileName)
{
    return !SetFileAsideAndTell(fileName, QStringLiteral("浏览历史已重新开始记录")).isEmpty();
}

QDomDocument NewDocument()
{
    QDomDocument doc;
    doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"),
                                                    QStringLiteral("version=\"1.0\" encoding=\"utf-8\"")));
    doc.appendChild(doc.createElementNS(kNamespace, QStringLiteral("History")));
    return doc;
}

QDomElement FindItem(const QDomElement& root, const QString& url)
{
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (e.localName() == kItem && e.namespaceURI() == url)
            return e;
    return {};
}

// Qt writes text as it is: a page title holding a character XML does not
// allow (most control characters, U+FFFE, U+FFFF, a lone surrogate) would
// make the whole file unreadable at the next start.
QString XmlAllowedText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
            continue;
        }
        const char16_t u = c.unicode();
        if (u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && !c.isSurrogate() && u != 0xFFFE && u != 0xFFFF))
            out += c;
    }
    return out;
}

void SetVisit(QDomElement& item, const THistoryRec& r)
{
    item.setAttribute(QStringLiteral("WebName"), XmlAllowedText(r.Title));
    item.setAttribute(QStringLiteral("NavTime"), XmlAllowedText(r.Time));
}

void AddItem(QDomDocument& doc, QDomElement& root, const THistoryRec& r)
{
    const QString url = XmlAllowedText(r.URL);
    QDomElement item = doc.createElementNS(url, kItem);
    SetVisit(item, r);
    item.appendChild(doc.createTextNode(url));
    root.appendChild(item);
}

// Removes items from the front while they are a week old or older; a date
// that cannot be read ends the pruning and leaves the rest.
void Prune(QDomElement& root, const QDate& today)
{
    for (QDomElement e = root.firstChildElement(); !e.isNull();) {
        const QString navTime = e.attribute(QStringLiteral("NavTime"));
        const qsizetype space = navTime.indexOf(u' ');
        QDate date;
        try {
            date = StrToDateYMD(space < 0 ? QString() : navTime.left(space));
        } catch (const std::invalid_argument&) {
            return;
        }
        if (date.isValid() && date.daysTo(today) < 7)
            return;
        QDomElement next = e.nextSiblingElement();
        root.removeChild(e);
        e = next;
    }
}

}  // namespace

namespace HistoryFile {

QString NavTimeText(const QDateTime& when)
{
    return when.toString(QStringLiteral("yyyy-M-d hh:mm"));
}

bool SaveHistory(const QString& fileName, const std::vector<THistoryRec>& visits, const QDate& today)
{
    QDomDocument doc;
    switch (Load(fileName, doc)) {
    case TLoad::Unreadable:
        return false;
    case TLoad::Damaged:
        if (!SetDamagedFileAside(fileName))
            return false;
        doc = NewDocument();
        break;
    case TLoad::Missing:
        doc = NewDocument();
        break;
    case TLoad::Ok:
        break;
    }
    QDomElement root = doc.documentElement();
    Prune(root, today);
    for (const THistoryRec& r : visits) {
        QDomElement item = FindItem(root, XmlAllowedText(r.URL));
        if (item.isNull()) {
            AddItem(doc, root, r);
            continue;
        }
        SetVisit(item, r);
        root.appendChild(root.removeChild(item));
    }
    return WriteFileAtomically(fileName, doc.toByteArray(2));
}

QString ReadTitle(const QString& fileName, const QString& url)
{
    QDomDocument doc;
    if (Load(fileName, doc) != TLoad::Ok)
        return {};
    return FindItem(doc.documentElement(), url).attribute(QStringLiteral("WebName"));
}

std::vector<THistoryRec> ReadAll(const QString& fileName)
{
    std::vector<THistoryRec> rows;
    QByteArray bytes;
    if (!ReadRegularFile(fileName, bytes))
        return rows;
    // A stream rather than a document: a history of many thousand items is
    // read in a fraction of the time and memory, with the same checks.
    QXmlStreamReader xml(bytes);
    int depth = 0;
    bool root = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement)
            --depth;
        if (token != QXmlStreamReader::StartElement)
            continue;
        ++depth;
        if (depth == 1)
            root = xml.name() == QLatin1String("History");
        if (!root)
            break;
        if (depth == 2 && xml.name() == kItem) {
            const QXmlStreamAttributes a = xml.attributes();
            rows.push_back({a.value(QLatin1String("WebName")).toString(), xml.namespaceUri().toString(),
                            a.value(QLatin1String("NavTime")).toString()});
        }
    }
    if (xml.hasError() || !root) {
        // Set aside at the start, while the user is there to be told.
        SetDamagedFileAside(fileName);
        rows.clear();
    }
    return rows;
}

}  // namespace HistoryFile
