/*
 * Limits, delays and delivers pushed system messages. TSystemMessageCounter keeps each message
 * id's showings for one day in an XML file in the user folder. The file is copied from the program
 * folder's template when missing and reset when its date is not today. TSystemMessageQueue drops
 * an arrival whose count has reached its limit and stores the rest. It then counts each delay down
 * on a repeating timer and hands the message to the show or queue callback; showing adds one to
 * the count.
 */
#include "SystemMessages.h"

#include "engine/core/QuorvixSystemMessage.h"
#include "platform/FileSetAside.h"
#include "platform/XmlFile.h"

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kFileName = QStringLiteral("SystemMessagesCounter.XML");
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

// A decimal number, nothing else.
bool ReadNumber(const QString& text, int& value)
{
    bool ok = false;
    // Surrounding spaces are ignored. toInt leaves value 0 when the text does not read, e.g.
    // "12a".
    value = text.trimmed().toInt(&ok);
    return ok;
}

void StartNewDay(QDomDocument& doc, const QDate& today)
{
    QDomElement root = doc.documentElement();
    root.setAttribute(QStringLiteral("Date"), today.toString(kDateFormat));
    // Every child element goes, and with it every count, so the new day starts from zero.
    while (!root.firstChild().isNull())
        root.removeChild(root.firstChild());
}

// The day the file counts; invalid for a date that does not read (an empty
// one is "day 0", never today).
QDate FileDate(const QDomElement& root, bool& ok)
{
    const QString text = root.attribute(QStringLiteral("Date")).trimmed();
    ok = true;
    if (text.isEmpty())
        return QDate(1899, 12, 30);
    const QDate d = QDate::fromString(text, kDateFormat);
    ok = d.isValid();
    return d;
}

}  // namespace

TSystemMessageCounter::TSystemMessageCounter(QString userFolder, QString programFolder, std::function<QDate()> today)
    : fUserFolder(std::move(userFolder)), fProgramFolder(std::move(programFolder)), fToday(std::move(today))
{
    if (!fToday)
        fToday = [] { return QDate::currentDate(); };
}

QString TSystemMessageCounter::FileName() const
{
    return fUserFolder + kFileName;
}

bool TSystemMessageCounter::Prepare(QString* error)
{
    if (QFile::exists(FileName()))
        return true;
    if (QFile::copy(fProgramFolder + kFileName, FileName())) {
        QFile::setPermissions(FileName(), QFile::permissions(FileName()) | QFileDevice::WriteOwner);
        return true;
    }
    if (error)
        *error = QStringLiteral("cannot copy %1 to %2").arg(fProgramFolder + kFileName, FileName());
    return false;
}

int TSystemMessageCounter::GetSystemMessageCounter(int messageId)
{
    QDomDocument doc;
    // A missing template, unreadable XML and a document without a root all take the set-aside path
    // below.
    bool ok = Prepare(nullptr) && LoadXmlFile(FileName(), doc) && !doc.documentElement().isNull();
    if (ok) {
        QDomElement root = doc.documentElement();
        const QDate day = FileDate(root, ok);
        // A file from another day is reset and saved at once, and the asked message has then been
        // shown 0 times today.
        if (ok && day != fToday()) {
            StartNewDay(doc, fToday());
            SaveXmlFile(FileName(), doc);
            return 0;
        }
        for (QDomElement e = root.firstChildElement(); ok && !e.isNull(); e = e.nextSiblingElement()) {
            int id = 0;
            int counter = 0;
            // An element whose ID does not read marks the file damaged and ends the walk. The
            // first element with the asked ID answers, unless its Counter does not read, which
            // also marks damage.
            if (!ReadNumber(e.attribute(QStringLiteral("ID")), id)) {
                ok = false;
            } else if (id == messageId) {
                if (ReadNumber(e.attribute(QStringLiteral("Counter")), counter))
                    return counter;
                ok = false;
            }
        }
        if (ok)
            return 0;
    }
    // A damaged file limits nothing; it is set aside and the template starts
    // it again next time.
    if (QFileInfo::exists(FileName()))
        SetFileAsideAndTell(FileName());
    return 0;
}

bool TSystemMessageCounter::IncSystemMessageCounter(int messageId, QString* error)
{
    QDomDocument doc;
    if (!Prepare(error) || !LoadXmlFile(FileName(), doc, error))
        return false;
    QDomElement root = doc.documentElement();
    if (root.isNull()) {
        if (error)
            *error = FileName() + QStringLiteral(": no document element");
        return false;
    }
    bool ok = false;
    // FileDate runs before !ok is tested, so ok is already set. An unreadable date starts a new
    // day, the same as another day's date, instead of failing.
    if (FileDate(root, ok) != fToday() || !ok)
        StartNewDay(doc, fToday());
    const QString id = QString::number(messageId);
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        int eid = 0;
        if (ReadNumber(e.attribute(QStringLiteral("ID")), eid) && eid == messageId) {
            int counter = 0;
            // A Counter that does not read counts as 0 here and becomes 1. Elements whose ID does
            // not read are passed over.
            ReadNumber(e.attribute(QStringLiteral("Counter")), counter);
            e.setAttribute(QStringLiteral("Counter"), QString::number(counter + 1));
            return SaveXmlFile(FileName(), doc, error);
        }
    }
    QDomElement e = doc.createElement(QStringLiteral("SystemMessage"));
    e.setAttribute(QStringLiteral("ID"), id);
    e.setAttribute(QStringLiteral("Counter"), QStringLiteral("1"));
    root.appendChild(e);
    return SaveXmlFile(FileName(), doc, error);
}

TSystemMessageQueue::TSystemMessageQueue(int tickMs, QObject* parent) : QObject(parent)
{
    fTimer.setInterval(tickMs);
    connect(&fTimer, &QTimer::timeout, this, &TSystemMessageQueue::TimerForShowSystemMessageTimer);
}

void TSystemMessageQueue::QuorvixClientReceivedSystemMessage(const TMessage& message)
{
    if (!message)
        return;
    if (message->MaxShowCount != 0) {
        // A counter is made for each arrival; without a factory, or while it yields none, the
        // message is not limited.
        std::unique_ptr<TSystemMessageCounter> counter = Counter ? Counter() : nullptr;
        // E.g. MaxShowCount 3 with 3 showings today: the message is dropped before it is stored.
        // MaxShowCount 0 means no limit.
        if (counter && counter->GetSystemMessageCounter(message->MessageID) >= message->MaxShowCount)
            return;
    }
    if (OnStore)
        OnStore(message);
    // Prepending keeps fPending newest first. The timer runs until a tick finds the list empty.
    fPending.prepend(message);
    if (!fTimer.isActive())
        fTimer.start();
}

void TSystemMessageQueue::TimerForShowSystemMessageTimer()
{
    if (fPending.isEmpty()) {
        fTimer.stop();
        return;
    }
    // Take the due ones first, oldest first, so a handler that adds or clears
    // messages does not disturb this pass.
    QList<TMessage> due;
    // Walking from the end visits the oldest message first. Delay 2 becomes due on the second
    // tick; Delay 0 or less is due on the first.
    for (int i = fPending.size() - 1; i >= 0; --i) {
        TMessage m = fPending[i];
        if (m->Delay > 0)
            m->Delay = int16_t(m->Delay - 1);
        if (m->Delay <= 0) {
            fPending.removeAt(i);
            due.append(m);
        }
    }
    for (const TMessage& m : due) {
        if (m->ShowAtOnce)
            ShowSystemMessageNow(m);
        else if (OnQueue)
            OnQueue(m);
    }
}

void TSystemMessageQueue::ShowSystemMessageNow(const TMessage& message)
{
    if (!message)
        return;
    if (OnShow)
        OnShow(message);
    // The count rises only after OnShow, and a failed write is not reported here.
    if (std::unique_ptr<TSystemMessageCounter> counter = Counter ? Counter() : nullptr)
        counter->IncSystemMessageCounter(message->MessageID);
}

void TSystemMessageQueue::Clear()
{
    fPending.clear();
    fTimer.stop();
}
