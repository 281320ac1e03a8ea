/*
 * Builds the input box by hand and sends every way out (OK, Enter, Cancel, Escape, closing the
 * window) through Finish, which answers once and then closes. The form deletes itself on close,
 * and MyInputBox sets the callback, shows the form and focuses the edit.
 */
#include "chat/dialogs/MyInputBox.h"

#include "ui/controls/QuorvixButton.h"
#include "platform/graphics/ColorChange.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QVBoxLayout>

TMyInputBoxForm::TMyInputBoxForm(const QString& caption, const QString& prompt, const QString& defaultText,
                                 int maxLength, QWidget* owner)
    : TQuorvixSkinForm(owner), fDefault(defaultText)
{
    setWindowFlag(Qt::Dialog, true);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    SetSizeable(false);
    SetCustomCaption(caption);
    setWindowTitle(caption);

    auto* layout = new QVBoxLayout(this);
    lbHint = new QLabel(prompt, this);
    lbHint->setTextFormat(Qt::PlainText);
    layout->addWidget(lbHint);
    shpBorder = new QFrame(this);
    shpBorder->setFrameShape(QFrame::Box);
    auto* borderLayout = new QHBoxLayout(shpBorder);
    borderLayout->setContentsMargins(2, 2, 2, 2);
    EditInput = new QLineEdit(shpBorder);
    EditInput->setFrame(false);
    // A length of zero or less sets no limit of its own; the edit then takes 32767.
    EditInput->setMaxLength(maxLength > 0 ? maxLength : 32767);
    EditInput->setText(defaultText);
    borderLayout->addWidget(EditInput);
    layout->addWidget(shpBorder);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    btOK = new TQuorvixButton(this);
    btOK->setText(QStringLiteral("确定"));
    btOK->setFixedSize(75, 23);
    btCancel = new TQuorvixButton(this);
    btCancel->setText(QStringLiteral("取消"));
    btCancel->setFixedSize(75, 23);
    buttons->addWidget(btOK);
    buttons->addWidget(btCancel);
    layout->addLayout(buttons);
    connect(btOK, &QPushButton::clicked, this, [this] { Finish(true); });
    connect(btCancel, &QPushButton::clicked, this, [this] { Finish(false); });
    connect(EditInput, &QLineEdit::returnPressed, this, [this] { Finish(true); });

    // Adds the top contents margin to the 130 pixels the content needs.
    resize(320, 130 + contentsMargins().top());
    // Centred on the primary screen's work area; with no screen the position is left to Qt.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TMyInputBoxForm::ChangeColor(TColor color)
{
    // The base form takes the colour first, then each of the two buttons.
    TQuorvixSkinForm::ChangeColor(color);
    btOK->ChangeColor(color);
    btCancel->ChangeColor(color);
}

void TMyInputBoxForm::Finish(bool ok)
{
    // fAnswered makes the answer single: close() below raises closeEvent, which calls Finish
    // again, and that call must do nothing.
    if (fAnswered)
        return;
    fAnswered = true;
    // Cancel returns the default text rather than an empty string, so the caller sees the same
    // answer for cancel as for an unchanged OK.
    const QString answer = ok ? EditInput->text() : fDefault;
    if (OnAnswer)
        OnAnswer(answer);
    close();
}

void TMyInputBoxForm::closeEvent(QCloseEvent* event)
{
    // Closing from the title bar counts as Cancel; after OK, this call returns at once.
    Finish(false);
    TQuorvixSkinForm::closeEvent(event);
}

void TMyInputBoxForm::keyPressEvent(QKeyEvent* event)
{
    // Escape cancels; Finish then closes the window itself.
    if (event->key() == Qt::Key_Escape) {
        Finish(false);
        return;
    }
    TQuorvixSkinForm::keyPressEvent(event);
}

TMyInputBoxForm* MyInputBox(const QString& caption, const QString& prompt, const QString& defaultText,
                            int maxLength, std::function<void(const QString& answer)> done, QWidget* owner)
{
    auto* form = new TMyInputBoxForm(caption, prompt, defaultText, maxLength, owner);
    form->OnAnswer = std::move(done);
    form->show();
    form->EditInput->setFocus();
    // The form deletes itself on close, so the pointer must not be kept past the answer.
    return form;
}
