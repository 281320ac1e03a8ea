#include "suite/about/AboutForm.h"

#include "ui/controls/QuorvixButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TAboutForm::TAboutForm(const QString& skinName, TColor color, const QString& languageFile, QWidget* parent)
    : TQuorvixSkinForm(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::Dialog, true);
    setWindowModality(Qt::ApplicationModal);
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("关于软件"));
    SetCustomCaption(QStringLiteral("关于软件"));
    auto* layout = new QVBoxLayout(this);
    Panel = new QWidget(this);
    Panel->setAutoFillBackground(true);
    auto* panelLayout = new QVBoxLayout(Panel);
    Memo1 = new QPlainTextEdit(Panel);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    // Placeholder only; shown as "Memo1" unless a language file replaces it.
    Memo1->setPlainText(QStringLiteral("Memo1"));
    panelLayout->addWidget(Memo1);
    panelLayout->addWidget(new QLabel(QStringLiteral("版权所有，保留所有权利。"), Panel));
    layout->addWidget(Panel);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    btOK = new TQuorvixButton(this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setText(QStringLiteral("确定"));
    btOK->setMinimumSize(75, 23);
    buttons->addWidget(btOK);
    layout->addLayout(buttons);
    connect(btOK, &QPushButton::clicked, this, &QWidget::close);

    SetSizeable(false);
    // The main window's skin name with "MainForm" removed, for example "BlueMainForm" gives
    // "Blue".
    SetSkin(QString(skinName).remove(QStringLiteral("MainForm")));
    ChangeColor(color);
    if (!languageFile.isEmpty())
        ApplyLanguage(languageFile);
    resize(380, 260);
}

void TAboutForm::ChangeColor(TColor color)
{
    TQuorvixSkinForm::ChangeColor(color);
    // The null checks keep the override harmless if it is called while the panel or button is
    // still unset; otherwise it repaints the panel with the form colour and passes the colour to
    // the button.
    if (Panel) {
        QPalette p = Panel->palette();
        p.setColor(QPalette::Window, ToQColor(FormColor()));
        Panel->setPalette(p);
    }
    if (btOK)
        btOK->ChangeColor(color);
}
