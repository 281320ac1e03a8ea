/*
 * Keeps, under one mutex, the keys already told and the current handler. NoticeUser records its
 * key before posting, so a repeat is dropped at once. The posted call then runs on the main thread
 * with whichever handler is set by then, or writes the text to the log.
 */
#include "platform/UserNotice.h"

#include "platform/Logs.h"
#include "platform/MainThread.h"

#include <QMutex>
#include <QSet>

namespace {

struct TNotices {
    QMutex lock;
    QSet<QString> told;
    TUserNoticeHandler handler;
};

TNotices& Notices()
{
    static TNotices notices;
    return notices;
}

}  // namespace

void SetUserNoticeHandler(TUserNoticeHandler handler)
{
    QMutexLocker locker(&Notices().lock);
    Notices().handler = std::move(handler);
}

void NoticeUser(const QString& key, const QString& text)
{
    {
        QMutexLocker locker(&Notices().lock);
        if (Notices().told.contains(key))
            return;
        Notices().told.insert(key);
    }
    // Writers run on worker threads too; the handler shows a window.
    PostToMainThread([text] {
        TUserNoticeHandler handler;
        {
            // The handler is copied under the lock and called outside it, so a handler may set a
            // new one without deadlock.
            QMutexLocker locker(&Notices().lock);
            handler = Notices().handler;
        }
        if (handler)
            handler(text);
        else
            AppendLog(text);
    });
}

void ForgetUserNotice(const QString& key)
{
    QMutexLocker locker(&Notices().lock);
    Notices().told.remove(key);
}
