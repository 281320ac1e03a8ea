#include "XmlFile.h"

#include "AnsiText.h"
#include "AtomicFile.h"
#include "RegularFile.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

#include <algorithm>

namespace {

bool Fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// The encoding named in a leading <?xml ... encoding="..."?>, lower-case; empty when none.
QString DeclaredEncoding(const QByteArray& bytes)
{
    // The declaration, when there is one, opens the file.
    const int end = bytes.left(512).indexOf("?>");
    if (end < 0)
        return QString();
    const QString head = QString::fromLatin1(bytes.left(end)).trimmed();
    if (!head.startsWith(QLatin1String("<?xml")))
        return QString();
    static const QRegularExpression re(QStringLiteral(R"(encoding\s*=\s*["']([^"']*)["'])"));
    const QRegularExpressionMatch m = re.match(head);
    return m.hasMatch() ? m.captured(1).trimmed().toLower() : QString();
}

bool Decode(const QByteArray& bytes, QString& text, QString* error)
{
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        text = QString::fromUtf8(bytes.mid(3));
        return true;
    }
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        text = FromCharset(bytes, "UTF-16");
        return true;
    }
    const QString enc = DeclaredEncoding(bytes);
    if (enc.isEmpty() || enc == QLatin1String("utf-8") || enc == QLatin1String("utf8")) {
        text = QString::fromUtf8(bytes);
        return true;
    }
    // GB18030 reads every GB2312 and GBK file the same way and more besides.
    static const QStringList chinese = {QStringLiteral("gb2312"), QStringLiteral("gbk"),
                                        QStringLiteral("gb18030"), QStringLiteral("cp936"),
                                        QStringLiteral("x-gbk"), QStringLiteral("ms936")};
    const QByteArray charset = chinese.contains(enc) ? QByteArray("GB18030") : enc.toLatin1();
    bool known = false;
    text = FromCharset(bytes, charset.constData(), &known);
    if (!known)
        return Fail(error, QStringLiteral("unsupported encoding \"%1\"").arg(enc));
    return true;
}

bool IsXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF)
           || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Text content or an attribute value, escaped so that reading it back gives
// exactly this text: markup characters and the line and tab characters that
// a reader would normalise become references, characters CP936 lacks become
// character references (nothing is lost in the CP936 file), and characters
// XML cannot hold at all are dropped (the file always loads again).
QString Escape(const QString& text, bool attribute)
{
    const QByteArray ansi = ToAnsi(text);
    const bool allInAnsi = ansi.count('?') == text.count(u'?');
    const char16_t* p = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype n = text.size();
    QString out;
    out.reserve(n + 16);
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = p[i];
        qsizetype units = 1;
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1])) {
            c = QChar::surrogateToUcs4(p[i], p[i + 1]);
            units = 2;
        }
        const QString one(reinterpret_cast<const QChar*>(p + i), units);
        i += units - 1;
        switch (c) {
        case '&': out += QLatin1String("&amp;"); continue;
        case '<': out += QLatin1String("&lt;"); continue;
        case '>': out += QLatin1String("&gt;"); continue;
        case '\r': out += QLatin1String("&#xD;"); continue;
        case '"':
            out += attribute ? QLatin1String("&quot;") : QLatin1String("\"");
            continue;
        case '\n':
        case '\t':
            if (attribute) {
                out += c == '\n' ? QLatin1String("&#xA;") : QLatin1String("&#x9;");
                continue;
            }
            break;
        default:
            break;
        }
        if (!IsXmlChar(c))
            continue;
        if (c >= 0x80 && !allInAnsi && (units == 2 || ToAnsi(one) == "?"))
            out += QLatin1String("&#x") + QString::number(uint(c), 16).toUpper() + u';';
        else
            out += one;
    }
    return out;
}

// True when CP936 holds every character and a reader gives them back unchanged.
bool KeepsAsWritten(const QString& v)
{
    for (const QChar c : v)
        if (c == u'\r' || c.isSurrogate() || !IsXmlChar(c.unicode()))
            return false;
    return ToAnsi(v).count('?') == v.count(u'?');
}

bool IsBlankText(const QDomNode& n)
{
    return n.isText() && !n.isCDATASection() && n.nodeValue().trimmed().isEmpty();
}

// Writes a node the same way every time, so a file we wrote re-saves byte
// for byte: attributes sorted by name (the document does not keep their
// order), elements that hold only elements indented one per line, any
// element holding text written inline so its text is kept exactly.
// Blank text between elements is dropped, as the reader drops it.
class Writer {
public:
    QString out;

    void Node(const QDomNode& n, int depth, bool inLine)
    {
        const QString pad = inLine ? QString() : QString(depth * 2, u' ');
        const QString end = inLine ? QString() : QStringLiteral("\r\n");
        switch (n.nodeType()) {
        case QDomNode::ElementNode:
            Element(n.toElement(), depth, inLine, pad, end);
            break;
        case QDomNode::TextNode:
            out += pad + Escape(n.nodeValue(), false) + end;
            break;
        case QDomNode::CDATASectionNode: {
            const QString v = n.nodeValue();
            // A CDATA section cannot carry a reference: write it as text when it needs one.
            if (!KeepsAsWritten(v))
                out += pad + Escape(v, false) + end;
            else
                out += pad + QLatin1String("<![CDATA[") + QString(v).replace(QLatin1String("]]>"), QLatin1String("]]]]><![CDATA[>"))
                       + QLatin1String("]]>") + end;
            break;
        }
        case QDomNode::CommentNode: {
            // "--" and a final '-' are not allowed in a comment; the file must load again.
            QString v = n.nodeValue();
            while (v.contains(QLatin1String("--")))
                v.replace(QLatin1String("--"), QLatin1String("- -"));
            if (v.endsWith(u'-'))
                v += u' ';
            out += pad + QLatin1String("<!--") + v + QLatin1String("-->") + end;
            break;
        }
        case QDomNode::ProcessingInstructionNode: {
            const QDomProcessingInstruction pi = n.toProcessingInstruction();
            out += pad + QLatin1String("<?") + pi.target() + u' ' + pi.data() + QLatin1String("?>") + end;
            break;
        }
        case QDomNode::EntityReferenceNode:
            out += pad + u'&' + n.nodeName() + u';' + end;
            break;
        default: {
            QTextStream s(&out);
            n.save(s, 0);
            break;
        }
        }
    }

private:
    void Element(const QDomElement& e, int depth, bool inLine, const QString& pad, const QString& end)
    {
        out += pad + u'<' + e.tagName();
        const QDomNamedNodeMap attrs = e.attributes();
        QList<QPair<QString, QString>> sorted;
        for (int i = 0; i < attrs.count(); ++i) {
            const QDomAttr a = attrs.item(i).toAttr();
            sorted.append({a.name(), a.value()});
        }
        std::sort(sorted.begin(), sorted.end());
        for (const auto& [name, value] : sorted)
            out += u' ' + name + QLatin1String("=\"") + Escape(value, true) + u'"';

        bool hasChild = false;
        bool hasText = false;
        for (QDomNode c = e.firstChild(); !c.isNull(); c = c.nextSibling()) {
            if (IsBlankText(c))
                continue;
            hasChild = true;
            hasText = hasText || c.isText() || c.isEntityReference();
        }
        if (!hasChild) {
            out += QLatin1String("/>") + end;
            return;
        }
        const bool childrenInLine = inLine || hasText;
        out += u'>';
        if (!childrenInLine)
            out += QLatin1String("\r\n");
        for (QDomNode c = e.firstChild(); !c.isNull(); c = c.nextSibling())
            if (!IsBlankText(c))
                Node(c, depth + 1, childrenInLine);
        out += (childrenInLine ? QString() : pad) + QLatin1String("</") + e.tagName() + u'>' + end;
    }
};

// A name CP936 cannot write (bytes the declared encoding does not have, read
// as replacement characters) cannot be saved back: names have no escapes.
QString UnwritableName(const QDomNode& node)
{
    for (QDomNode n = node; !n.isNull(); n = n.nextSibling()) {
        QStringList names;
        if (n.isElement()) {
            names << n.nodeName();
            const QDomNamedNodeMap attributes = n.attributes();
            for (int i = 0; i < attributes.count(); ++i)
                names << attributes.item(i).nodeName();
        } else if (n.isProcessingInstruction()) {
            names << n.nodeName();
        }
        for (const QString& name : names)
            if (FromAnsi(ToAnsi(name)) != name)
                return name;
        const QString inner = UnwritableName(n.firstChild());
        if (!inner.isNull())
            return inner;
    }
    return QString();
}

}  // namespace

namespace {

bool ParseXml(const QByteArray& bytes, QDomDocument& doc, bool namespaces, QString* error)
{
    QString text;
    if (!Decode(bytes, text, error))
        return false;
    QString message;
    int line = 0;
    int column = 0;
    QDomDocument parsed;
    if (!parsed.setContent(text, namespaces, &message, &line, &column))
        return Fail(error, QStringLiteral("XML error at line %1, column %2: %3").arg(line).arg(column).arg(message));
    // Such a file is damaged: loading it would save a file that no longer loads.
    const QString name = UnwritableName(parsed.firstChild());
    if (!name.isNull())
        return Fail(error, QStringLiteral("XML name \"%1\" holds characters that are not in the file's encoding").arg(name));
    doc = parsed;
    return true;
}

bool LoadFile(const QString& fileName, QDomDocument& doc, bool namespaces, QString* error)
{
    QByteArray bytes;
    QString why;
    if (!ReadRegularFile(fileName, bytes, &why))
        return Fail(error, why);
    if (!ParseXml(bytes, doc, namespaces, &why))
        return Fail(error, fileName + QStringLiteral(": ") + why);
    return true;
}

}  // namespace

bool LoadXmlBytes(const QByteArray& bytes, QDomDocument& doc, QString* error)
{
    return ParseXml(bytes, doc, false, error);
}

bool LoadXmlFile(const QString& fileName, QDomDocument& doc, QString* error)
{
    return LoadFile(fileName, doc, false, error);
}

bool LoadXmlFileNS(const QString& fileName, QDomDocument& doc, QString* error)
{
    return LoadFile(fileName, doc, true, error);
}

bool SaveXmlFileNS(const QString& fileName, const QDomDocument& doc, QString* error)
{
    // Qt's own writer declares the namespaces; the XML declaration is ours.
    QString body;
    QTextStream s(&body);
    for (QDomNode n = doc.firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (n.isProcessingInstruction()
            && n.toProcessingInstruction().target().compare(QLatin1String("xml"), Qt::CaseInsensitive) == 0)
            continue;
        n.save(s, 2);
    }
    s.flush();
    const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n") + body;
    return WriteFileAtomically(fileName, text.toUtf8(), error);
}

namespace {

QString XmlText(const QDomDocument& doc, const QString& encoding)
{
    // Our own declaration always; one kept in the document would name
    // whatever encoding the file had when it was read.
    Writer w;
    w.out = QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\r\n").arg(encoding);
    for (QDomNode n = doc.firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (n.isProcessingInstruction()
            && n.toProcessingInstruction().target().compare(QLatin1String("xml"), Qt::CaseInsensitive) == 0)
            continue;
        w.Node(n, 0, false);
    }
    return w.out;
}

}  // namespace

QByteArray SaveXmlBytes(const QDomDocument& doc)
{
    return ToAnsi(XmlText(doc, QStringLiteral("gb2312")));
}

QByteArray SaveXmlBytesUtf8(const QDomDocument& doc)
{
    return XmlText(doc, QStringLiteral("utf-8")).toUtf8();
}

bool SaveXmlFileUtf8(const QString& fileName, const QDomDocument& doc, QString* error)
{
    return WriteFileAtomically(fileName, SaveXmlBytesUtf8(doc), error);
}

bool SaveXmlFile(const QString& fileName, const QDomDocument& doc, QString* error)
{
    return WriteFileAtomically(fileName, SaveXmlBytes(doc), error);
}
