#pragma once
// A system message pushed by the server: a broadcast (HTML text with an
// optional "查看详情" link) or an advertisement (a page loaded from its
// address), in a window of the message's own size: centred, in the
// bottom-right corner stacked upward, or at a given place. One window per
// message number.
#include "chat/notices/NoticeHost.h"
#include "ui/skin/QuorvixSkinForm.h"

#include <QTimer>
#include <QUrl>
#include <functional>

class QLabel;
class QPushButton;
class QWebEngineView;
class TSystemMessagePage;

struct TSystemMessageData {
    QString MessageID;  // the message number as text
    int MessageType = 0;   // 0 broadcast, 1 advertisement
    int PositionType = 0;  // 0 centred, 1 corner, 2 at Left/Top
    int Left = 0, Top = 0, Width = 259, Height = 160;
    QString Title;
    QString Content;
    QString Url;
    int AutoCloseTime = 0;  // seconds; 0 or less stays open
};

class TSystemMessageForm : public TQuorvixSkinForm {
    Q_OBJECT
public:
    TSystemMessageForm(INoticeHost* host, const TSystemMessageData& data);
    ~TSystemMessageForm() override;

    void ChangeColor(TColor color) override;

    const TSystemMessageData& Data() const { return fData; }
    bool IsCorner() const { return fData.PositionType == 1; }
    bool PageCompleted() const { return fCompleted; }
    // Where the window was placed (it may still be sliding there).
    QRect PlacedRect() const { return QRect(fPlaced, size()); }
    void SetPlaced(const QPoint& at) { fPlaced = at; }
    bool AutoCloseRunning() const { return AutoCloseWindowTimer.isActive(); }
    QWebEngineView* WebBrowser = nullptr;
    QLabel* pnlForHideWebBrowser = nullptr;
    QPushButton* btShowDetail = nullptr;
    QPushButton* btClose = nullptr;
    QTimer AutoCloseWindowTimer;

    // Where links of broadcasts and new-window requests go: http, https and
    // ftp addresses to the user's default browser; anything else is dropped.
    static void OpenExternalLink(const QUrl& url);
    // The broadcast page: a body holding the content.
    static QString BroadcastHtml(const QString& content);

private:
    void Prepare();
    void DocumentCompleted(bool ok);
    void AutoClose();

    INoticeHost* fHost;
    TSystemMessageData fData;
    TSystemMessagePage* fPage = nullptr;
    bool fCompleted = false;
    QPoint fPlaced;
};

// Shows a system message: raises the open window of that number, else opens
// one placed by its position type. Returns the window, null when the
// position type is unknown.
TSystemMessageForm* ShowSystemMessage(INoticeHost* host, const TSystemMessageData& data);
// The open windows, oldest first.
std::vector<TSystemMessageForm*> SystemMessageForms();
void ApplySkinToSystemMessageForms(const QString& skinName, TColor color);
void FreeAllSystemMessageForms();
