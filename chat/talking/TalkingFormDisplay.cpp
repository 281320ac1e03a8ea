// The face picker of the input, the display's menu with its picture items,
// and printing and saving the conversation.
#include "chat/talking/TalkingForm.h"

#include "chat/display/ChatDisplay.h"
#include "chat/faces/SelFaceForm.h"
#include "ui/web/PrintPreviewForm.h"
#include "ui/web/WebPagePrinter.h"
#include "chat/talking/TalkingFiles.h"
#include "chat/transfer/TransferRules.h"
#include "platform/AnsiText.h"
#include "ui/controls/QuorvixRichEdit.h"

#include <QAction>
#include <QCursor>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QSaveFile>
#include <QShortcut>
#include <QToolButton>
#include <QWebEnginePage>

namespace {

// How long after a picture's command the page's command still belongs to it.
constexpr int kPictureMenuWindowMs = 50;

bool WriteWhole(const QString& path, const QByteArray& data, QString* error)
{
    // QSaveFile replaces the target only on commit. A short write skips the commit, the old file
    // stays as it was, and the error text comes from the file.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit())
        return true;
    *error = file.errorString();
    return false;
}

}  // namespace

// ---- Face picker ----

void TTalkingForm::spbFaceClick()
{
    TSelFaceForm* picker = fHost->FacePicker();
    if (!picker)
        return;
    QPointer<TTalkingForm> self(this);
    // The picker is shared, and each click points it back at this window. A face chosen after this
    // window closed is dropped by the guard.
    picker->SetTarget([self](const TFace& face, int position) {
        if (!self)
            return;
        // FaceIndexOf may give -1; it is passed on as it is.
        self->InsertFaceIntoInput(self->FaceIndexOf(face, position));
        self->activateWindow();
        self->fInput->setFocus();
    });
    picker->PlaceAt(fFaceButton);
    picker->show();
    picker->raise();
    picker->activateWindow();
}

int TTalkingForm::FaceIndexOf(const TFace& face, int position) const
{
    // The picker counts the user's face file; the window's list is built from
    // it, so the position normally matches. Otherwise find the face by file.
    const std::vector<TFace>& faces = fHost->Faces().Faces;
    // An exact file match at the given position is used directly. Otherwise the first
    // case-insensitive match by file wins, and -1 means none was found.
    if (position >= 0 && position < int(faces.size()) && faces[std::size_t(position)].FileName == face.FileName)
        return position;
    for (std::size_t i = 0; i < faces.size(); ++i)
        if (faces[i].FileName.compare(face.FileName, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// ---- Display menu ----

void TTalkingForm::BuildDisplayMenu()
{
    fDisplayMenu = new QMenu(this);
    fCopyAction = fDisplayMenu->addAction(QStringLiteral("复制(&C)"), this,
                                          [this] { fDisplay->page()->triggerAction(QWebEnginePage::Copy); });
    fDisplayMenu->addAction(QStringLiteral("全选(&A)"), this,
                            [this] { fDisplay->page()->triggerAction(QWebEnginePage::SelectAll); });
    fDisplayMenu->addSeparator();
    fSaveImageAs = fDisplayMenu->addAction(QStringLiteral("图片另存为(&S)..."), this, &TTalkingForm::miSaveImageAsClick);
    fAddImageToFaces = fDisplayMenu->addAction(QStringLiteral("添加为自定义表情(&F)..."), this,
                                               &TTalkingForm::miAddImageToCustomFacesClick);
    // The window shows no menu bar: printing and saving sit here and on Ctrl+P.
    fDisplayMenu->addSeparator();
    fDisplayMenu->addAction(QStringLiteral("页面设置(&U)..."), this, &TTalkingForm::PageSetup);
    QAction* print = fDisplayMenu->addAction(QStringLiteral("打印(&P)..."), this, &TTalkingForm::Print);
    // Shown in the menu; the window's own shortcut below does the work.
    print->setShortcut(QKeySequence::Print);
    print->setShortcutContext(Qt::WidgetShortcut);
    fDisplayMenu->addAction(QStringLiteral("打印预览(&V)..."), this, &TTalkingForm::PrintPreview);
    fDisplayMenu->addAction(QStringLiteral("另存为文本文件(&S)..."), this, &TTalkingForm::SaveAsText);
    QAction* html = fDisplayMenu->addAction(QStringLiteral("另存为HTML文件(&H)..."), this, &TTalkingForm::SaveAsHtml);
    html->setVisible(false);
    auto* printKey = new QShortcut(QKeySequence::Print, this);
    connect(printKey, &QShortcut::activated, this, &TTalkingForm::Print);
    // The picture items stay off until PopupDisplayMenu opens the menu for a picture.
    fSaveImageAs->setEnabled(false);
    fAddImageToFaces->setEnabled(false);

    fPictureMenuTimer.setSingleShot(true);
    // PictureMenuCommand starts the timer. If the page's own menu command arrives within 50 ms,
    // PopupDisplayMenu stops the timer and opens once.
    fPictureMenuTimer.setInterval(kPictureMenuWindowMs);
    // The picture's command came alone: its menu opens all the same.
    connect(&fPictureMenuTimer, &QTimer::timeout, this, [this] { PopupDisplayMenu(true); });
    fDisplay->OnLinkCommand = [this](const QString& command) { HandleChatLinkCommand(command); };
}

void TTalkingForm::PictureMenuCommand(const QString& code)
{
    // Only picture codes count. The face list is tried first, then FindFaceFile; a name with no
    // file on disk opens no menu.
    if (!TransferRules::IsPictureCode(code))
        return;
    QString file = fHost->Faces().FileOfCode(code);
    if (file.isEmpty() || !QFileInfo(file).isFile())
        file = FindFaceFile(fHost, code);
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return;
    fPictureUnderMouse = file;
    fPictureMenuTimer.start();
}

void TTalkingForm::PopupDisplayMenu(bool onPicture)
{
    fPictureMenuTimer.stop();
    fSaveImageAs->setEnabled(onPicture);
    fAddImageToFaces->setEnabled(onPicture);
    // Copy is enabled exactly when the page's own copy action is, so it follows the current
    // selection.
    fCopyAction->setEnabled(fDisplay->page()->action(QWebEnginePage::Copy)->isEnabled());
    fDisplayMenu->popup(QCursor::pos());
}

void TTalkingForm::miSaveImageAsClick()
{
    const QString source = fPictureUnderMouse;
    if (source.isEmpty())
        return;
    // The path is captured now, so a later picture menu cannot change what this save copies.
    ChooseSavePath(QFileInfo(source).fileName(), [this, source](const QString& target) {
        QFile in(source);
        QString error;
        if (!in.open(QIODevice::ReadOnly))
            error = in.errorString();
        else if (QFileInfo(target).absoluteFilePath() == QFileInfo(source).absoluteFilePath())
            return;  // already there
        else
            WriteWhole(target, in.readAll(), &error);
        if (!error.isEmpty())
            ShowMessage(QStringLiteral("错误"), QStringLiteral("图片保存失败：%1\n%2").arg(target, error));
    });
}

void TTalkingForm::miAddImageToCustomFacesClick()
{
    if (!fPictureUnderMouse.isEmpty())
        fHost->AddPictureAsCustomFace(this, fPictureUnderMouse);
}

// ---- Printing and saving ----

QString TTalkingForm::SaveAsFileName(const QString& caption, const QDate& day, const QString& extension)
{
    QString name = caption;
    // Slashes, backslashes and control characters become '_'. For example, "A/B" with ".TXT" gives
    // A_B_yyyy-MM-dd.TXT.
    for (QChar& c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20)
            c = QLatin1Char('_');
    // The locale's short date carries "/" in Chinese locales.
    return name + QLatin1Char('_') + day.toString(QStringLiteral("yyyy-MM-dd")) + extension;
}

TWebPagePrinter& TTalkingForm::Printer()
{
    // The printer and its signal connections are made once. PreparePrinter is copied again on
    // every call, so later changes to it are picked up.
    if (!fPrinter) {
        fPrinter = new TWebPagePrinter(this);
        connect(fPrinter, &TWebPagePrinter::Printed, this, [this](bool ok) {
            if (!ok)
                ShowMessage(QStringLiteral("提示"), QStringLiteral("打印失败。"));
            if (OnPrinted)
                OnPrinted(ok);
        });
        connect(fPrinter, &TWebPagePrinter::PreviewFailed, this,
                [this] { ShowMessage(QStringLiteral("提示"), QStringLiteral("打印预览失败。")); });
    }
    fPrinter->PreparePrinter = PreparePrinter;
    return *fPrinter;
}

void TTalkingForm::PageSetup()
{
    Printer().PageSetup();
}

void TTalkingForm::Print()
{
    Printer().Print(fDisplay);
}

TPrintPreviewForm* TTalkingForm::PrintPreviewWindow() const
{
    return fPrinter ? fPrinter->PreviewWindow() : nullptr;
}

void TTalkingForm::PrintPreview()
{
    if (PrintPreviewWindow()) {
        Printer().PrintPreview(fDisplay);  // brings the open one to the front
        return;
    }
    QPointer<TTalkingForm> self(this);
    // Through Evaluate, so the messages waiting to be appended are printed too.
    fDisplay->Evaluate(QStringLiteral("1"), [self](const QVariant&) {
        if (self)
            self->Printer().PrintPreview(self->fDisplay);
    });
}

void TTalkingForm::SaveAsText()
{
    // Kept blanks are no-break spaces in the page; a text file wants plain ones.
    SaveBodyAs(QStringLiteral(".TXT"), QStringLiteral("document.body.innerText.replace(/\\u00a0/g,' ')"));
}

void TTalkingForm::SaveAsHtml()
{
    SaveBodyAs(QStringLiteral(".Html"), ChatHtml::BodyHtmlScript());
}

void TTalkingForm::SaveBodyAs(const QString& extension, const QString& script)
{
    // The body is read only after a path is chosen. The text gets CRLF appended and is converted
    // to ANSI before writing, and the guard drops the result if the window has closed.
    ChooseSavePath(SaveAsFileName(windowTitle(), fHost->Today(), extension), [this, script](const QString& path) {
        QPointer<TTalkingForm> self(this);
        fDisplay->Evaluate(script, [self, path](const QVariant& value) {
            if (!self)
                return;
            QString error;
            if (!WriteWhole(path, ToAnsi(value.toString() + QStringLiteral("\r\n")), &error))
                self->ShowMessage(QStringLiteral("错误"), QStringLiteral("保存失败：%1\n%2").arg(path, error));
        });
    });
}
