#pragma once
// "关于软件": the skinned about box; its about text comes from the language
// file like every other text of the form.
#include "ui/skin/QuorvixSkinForm.h"

class QPlainTextEdit;
class TQuorvixButton;

class TAboutForm : public TQuorvixSkinForm {
    Q_OBJECT
public:
    // skinName: the main window's skin name; languageFile: the main
    // window's language file (none when empty).
    TAboutForm(const QString& skinName, TColor color, const QString& languageFile, QWidget* parent = nullptr);

    void ChangeColor(TColor color) override;

    QWidget* Panel = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    TQuorvixButton* btOK = nullptr;
};
