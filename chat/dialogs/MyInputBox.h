#pragma once
// The one-line input box: a small skinned modal window with a prompt, an edit
// and "确定" / "取消". It answers through a callback instead of a nested event
// loop: the edit's text as typed on OK, the default text on cancel or close.
#include "ui/skin/QuorvixSkinForm.h"

#include <QString>
#include <functional>

class QLabel;
class QLineEdit;
class QFrame;
class TQuorvixButton;

class TMyInputBoxForm : public TQuorvixSkinForm {
    Q_OBJECT
public:
    TMyInputBoxForm(const QString& caption, const QString& prompt, const QString& defaultText, int maxLength,
                    QWidget* owner = nullptr);

    void ChangeColor(TColor color) override;

    QLabel* lbHint = nullptr;
    QLineEdit* EditInput = nullptr;
    QFrame* shpBorder = nullptr;
    TQuorvixButton* btOK = nullptr;
    TQuorvixButton* btCancel = nullptr;

    // Called once when the box closes, with the answer.
    std::function<void(const QString& answer)> OnAnswer;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Finish(bool ok);
    QString fDefault;
    bool fAnswered = false;
};

// Shows the box (owner: owner, or none for the application) modally and
// calls done with the answer when it closes. The box frees itself; the
// returned pointer is valid until then.
TMyInputBoxForm* MyInputBox(const QString& caption, const QString& prompt, const QString& defaultText,
                            int maxLength, std::function<void(const QString& answer)> done,
                            QWidget* owner = nullptr);
