#pragma once
// A window-modal dialog of the face windows that answers once through
// OnDone: true for OK, false when cancelled or closed.
#include "chat/notices/NoticeHost.h"
#include "ui/skin/QuorvixSkinForm.h"

#include <functional>

class TFaceDialog : public TQuorvixSkinForm {
    Q_OBJECT
public:
    TFaceDialog(INoticeHost* host, const QString& caption, QWidget* owner);
    std::function<void(bool)> OnDone;

protected:
    // Answers (once) and closes.
    void Finish(bool ok);
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool fDone = false;
};
