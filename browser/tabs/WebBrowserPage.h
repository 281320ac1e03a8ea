#pragma once
// A browser tab's page: reports its state to the main window and keeps it
// while it is not the current page.
#include "PageForm.h"
#include "browser/comment/CommentState.h"

class TGXToolButton;

class TGXWebBrowserPage : public TGXPageForm {
    Q_OBJECT
public:
    TGXWebBrowserPage(QWidget* owner, IGXMainForm* host, const TPageOptions& options);

    TGXToolButton* TabButton = nullptr;
    bool Closing = false;
    int ProgressPosition = 0;
    int ProgressMaximum = 0;
    QString StatusText;
    int TextSize = 2;
    int ZoomPercent = 100;
    TCommentBarState CommentBar;  // the bottom bar while this page is current

protected:
    void TitleChanged(const QString& title) override;
    void StatusTextChanged(const QString& text) override;
    void ProgressChanged(int position, int maximum) override;
    void AddressChanged(const QString& address) override;
    void ShowIcon(const QString& file) override;
    void NavigationStarted() override;
    void HistoryEntryReady(std::unique_ptr<THistoryRec> entry) override;
};
