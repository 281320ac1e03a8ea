// Sending, the send keys, pasted pictures, the typing notice and the nudge.
#include "chat/talking/TalkingForm.h"

#include "chat/display/ChatWindowParts.h"
#include "chat/display/ChatDisplay.h"
#include "chat/display/InputText.h"
#include "chat/talking/TalkingTiming.h"
#include "engine/core/QuorvixClient.h"
#include "engine/crypto/Md5.h"
#include "engine/settings/ClientSettings.h"
#include "engine/p2p/QuorvixPtoPBox.h"
#include "engine/model/QuorvixUser.h"
#include "platform/AnsiText.h"
#include "platform/TickCount.h"
#include "ui/controls/QuorvixRichEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QTextDocument>

namespace {

// kInputMaxLength is the limit typing can reach, and btSendClick refuses a message only above
// kLongestMessage, 800 + 64 = 864, so a message typed up to the typing limit still passes the send
// check.
constexpr int kInputMaxLength = 800;
constexpr int kLongestMessage = kInputMaxLength + 64;

// Saves the picture in folder as "SC" + tick count, then renames it to its
// MD5; returns the final name, empty on failure.
QString SaveUnderMd5(const QString& folder, const QString& extension,
                     const std::function<bool(const QString&)>& write)
{
    // The picture is first written under a temporary name because its MD5, and so its final name,
    // is known only once its bytes are on disk.
    const QString temp = folder + QStringLiteral("SC%1.").arg(TickCount()) + extension;
    if (!write(temp))
        return {};
    QFile file(temp);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString md5 = Md5Hex(file.readAll());
    file.close();
    const QString final = folder + md5 + QLatin1Char('.') + extension;
    // Any file already under the MD5 name is removed first so the rename can succeed; that file
    // has the same bytes, so the same picture saved twice leaves one file.
    QFile::remove(final);
    // On a failed rename the temporary file is removed as well, so a failure leaves no SC file
    // behind and the caller only sees the empty name.
    if (!QFile::rename(temp, final)) {
        QFile::remove(temp);
        return {};
    }
    return final;
}

}  // namespace

// The length counts the plain text together with the input's faces, measured against the host's
// face lists; btSendClick and RichEdInputerChange compare this same number with their limits.
int TTalkingForm::ComputeMessageLength() const
{
    return InputText::MessageLength(fInput->toPlainText(), fInput->GetFaces(), fHost->Faces());
}

void TTalkingForm::btSendClick()
{
    const TTalkingTiming& timing = TalkingTiming();
    const uint32_t now = timing.Now();
    // fSentAny lets the very first send skip the interval check, because fLastSendTime holds no
    // earlier send to measure from.
    if (fSentAny && TickElapsed(fLastSendTime, now) < timing.SendInterval) {
        ShowSendTooFastNotice();
        return;
    }
    TQuorvixClient* c = fHost->Client();
    if (!c)
        return;
    // Team mode leaves peer null; every later use of peer is either guarded by !fTeamMode or in
    // the one-to-one branch of the send.
    std::shared_ptr<TQuorvixUser> peer;
    if (!fTeamMode) {
        peer = c->FindUser(fPeerLogin);
        if (!peer)
            return;
    }
    if (ComputeMessageLength() > kLongestMessage) {
        ShowNotice(QStringLiteral("发送消息内容超长，请分条发送！"));
        fInput->setFocus();
        return;
    }

    // Encode from a copy: the input keeps its faces until the message is sent.
    bool hasPicture = false;
    // EncodeFaces works on the plain text and face list and sets hasPicture when a picture is
    // among the faces; the input itself is not changed here.
    QString text = InputText::TrimmedMessage(
        InputText::EncodeFaces(fInput->toPlainText(), fInput->GetFaces(), fHost->Faces(), &hasPicture));
    if (text.isEmpty()) {
        fInput->setFocus();
        return;
    }
    // Line breaks travel as the rich edit of the peers writes them.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));

    // In a one-to-one window a message with a picture goes only when the peer's State is exactly
    // 1; any other State stops here with the input untouched.
    if (!fTeamMode && hasPicture && peer->State != 1) {
        // The input keeps the message with its faces, as other refusals do.
        ShowNotice(QStringLiteral("对方不在线，不支持发送图片或自定义表情。"));
        fInput->setFocus();
        return;
    }
    const QString fontText = FontToString(InputFont(), true);
    try {
        if (fTeamMode)
            c->SendTeamMessage(fTeamID, fontText, text);
        else
            peer->GetPtoPBox()->SendChatMessage(fontText, text);
    } catch (const std::exception& e) {
        ShowNotice(QString::fromUtf8(e.what()));
        fInput->setFocus();
        return;
    }
    {
        // The input's signals are blocked while it is cleared, so the emptying reaches none of the
        // handlers connected to it.
        const QSignalBlocker quiet(fInput);
        fInput->clear();
    }
    // RichEdInputerChange may have lowered fMaxLength while faces filled the message; an empty
    // input gets the full typing limit back.
    fMaxLength = kInputMaxLength;
    fInput->setFocus();
    // The time is read again after sending rather than reusing now, so the send interval counts
    // from the moment the send finished.
    fLastSendTime = TalkingTiming().Now();
    fSentAny = true;
}

// *handled is set only when the key is consumed here; Ctrl+V leaves it untouched after
// PastePicture, so the edit still receives the key.
void TTalkingForm::SendKey(QKeyEvent* key, bool* handled)
{
    if (key->key() == Qt::Key_V && (key->modifiers() & Qt::ControlModifier)) {
        PastePicture();
        return;
    }
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        const bool ctrl = key->modifiers() & Qt::ControlModifier;
        const bool shift = key->modifiers() & Qt::ShiftModifier;
        // With CtrlEnterSendMessage on, only Ctrl+Enter sends; with it off, only Enter with
        // neither Ctrl nor Shift sends. Example: setting off and Shift+Enter gives sends false and
        // ctrl false, so handled stays unset and the edit inserts its own line break.
        const bool sends = fHost->Settings().CtrlEnterSendMessage ? ctrl : (!ctrl && !shift);
        if (sends) {
            btSendClick();
            *handled = true;
        } else if (ctrl) {
            // The edit ignores Ctrl+Enter: it is a line break here, as Shift+Enter is.
            fInput->textCursor().insertBlock();
            *handled = true;
        }
        return;
    }
    // No more characters once the input holds as much as a message may.
    if (!key->text().isEmpty() && key->text().at(0).isPrint() && !fInput->textCursor().hasSelection() &&
        fInput->toPlainText().size() >= fMaxLength)
        *handled = true;
}

void TTalkingForm::PastePicture()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    // A clipboard that also carries text is left to the edit, so only a clipboard that holds an
    // image and no text becomes a picture.
    if (!data || !data->hasImage() || data->hasText())
        return;
    const QImage image = qvariant_cast<QImage>(data->imageData());
    // A null image is ignored without a word; only a picture that fails to save brings the notice.
    if (!image.isNull() && !AddPictureImage(image))
        ShowNotice(QStringLiteral("粘贴的图片无法保存，请检查用户文件夹是否可写。"));
}

bool TTalkingForm::AddPictureImage(const QImage& image)
{
    TQuorvixClient* c = fHost->Client();
    if (image.isNull() || !c)
        return false;
    try {
        // Pasted images are stored as JPG at quality 90 under their MD5 name in the received faces
        // folder, so pasting the same picture twice yields one file.
        const QString folder = c->Settings().Folders().GetReceivedFacesFolder();
        const QString saved = SaveUnderMd5(folder, QStringLiteral("JPG"),
                                           [&](const QString& to) { return image.save(to, "JPG", 90); });
        if (saved.isEmpty())
            return false;
        InsertPictureIntoInput(saved);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void TTalkingForm::spbSendImageClick()
{
    // The dialog is opened without blocking and deletes itself on close; the QPointer keeps the
    // selection from reaching a form that is already gone.
    auto* dialog = new QFileDialog(this, QStringLiteral("发送图片"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilters({QStringLiteral("图片文件 (*.gif *.jpg *.jpeg *.bmp)"), QStringLiteral("GIF Image (*.gif)"),
                            QStringLiteral("JPEG Image File (*.jpg)"), QStringLiteral("JPEG Image File (*.jpeg)"),
                            QStringLiteral("Bitmaps (*.bmp)")});
    QPointer<TTalkingForm> self(this);
    connect(dialog, &QFileDialog::fileSelected, this, [self](const QString& file) {
        if (self)
            self->AddChosenPicture(file);
    });
    dialog->open();
}

bool TTalkingForm::AddChosenPicture(const QString& fileName)
{
    TQuorvixClient* c = fHost->Client();
    QString saved;
    try {
        if (!c)
            throw std::runtime_error("no engine");
        const QString folder = c->Settings().Folders().GetReceivedFacesFolder();
        const QString suffix = QFileInfo(fileName).suffix().toUpper();
        // GIF files are copied byte for byte; every other file is loaded and re-encoded as JPG,
        // BMP at quality 80 and the rest at 100.
        if (suffix == QLatin1String("GIF")) {
            saved = SaveUnderMd5(folder, QStringLiteral("GIF"), [&](const QString& to) { return QFile::copy(fileName, to); });
        } else {
            const QImage image(fileName);
            const int quality = suffix == QLatin1String("BMP") ? 80 : 100;
            if (!image.isNull())
                saved = SaveUnderMd5(folder, QStringLiteral("JPG"),
                                     [&](const QString& to) { return image.save(to, "JPG", quality); });
        }
        // Every failure, from a missing client to an unreadable or unsavable image, ends in the
        // same error box and a false result.
        if (saved.isEmpty())
            throw std::runtime_error("save");
        InsertPictureIntoInput(saved);
        return true;
    } catch (const std::exception&) {
        auto* box = new QMessageBox(QMessageBox::Critical, QStringLiteral("错误"), QStringLiteral("发送图片时出错！"),
                                    QMessageBox::Ok, this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
        return false;
    }
}

void TTalkingForm::InsertPictureIntoInput(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // The MD5 is read from the saved file to look the picture up in the host's shared picture
    // list.
    const QString md5 = Md5Hex(file.readAll());
    TFaceLists& lists = fHost->Faces();
    int index = -1;
    // The loop keeps the last match; a new entry is appended only when none matches. Example:
    // three listed pictures and no match give index 3, and the input gets PictureIndexBase + 3.
    for (std::size_t i = 0; i < lists.Pictures.size(); ++i)
        if (lists.Pictures[i].MD5Code == md5)
            index = int(i);
    if (index < 0) {
        TFace face;
        face.FileName = fileName;
        face.MD5Code = md5;
        lists.Pictures.push_back(face);
        index = int(lists.Pictures.size()) - 1;
    }
    fInput->InsertFace(fileName, InputText::PictureIndexBase + index);
}

void TTalkingForm::InsertFaceIntoInput(int faceIndex)
{
    // An empty fault string means the face went in; anything else is shown as a notice.
    const QString fault = ChatWindowParts::InsertListedFace(*fInput, fHost->Faces(), faceIndex);
    if (!fault.isEmpty())
        ShowNotice(fault);
}

void TTalkingForm::RichEdInputerChange()
{
    // Typing notices and shortcut replacement run only in a one-to-one window with a known peer.
    if (fTeamMode || fPeerLogin.isEmpty())
        return;
    const int length = fInput->toPlainText().size();
    const uint32_t now = TalkingTiming().Now();
    TQuorvixClient* c = fHost->Client();
    // A notice goes when the input has just become empty, on the first change, or once
    // InputtingInterval has passed since the last notice; changes in between send nothing.
    if (c && (length == 0 || !fInputtedAny || TickElapsed(fLastInputtingTime, now) > TalkingTiming().InputtingInterval)) {
        const auto me = c->Myself();
        const auto peer = c->FindUser(fPeerLogin);
        // No notice goes while the user's own State is 3 or the peer is unknown.
        if (me && me->State != 3 && peer) {
            try {
                peer->GetPtoPBox()->SendInputting(length > 0);
                // The time is recorded only after a notice went out, so a failed one is tried
                // again on the next change.
                fLastInputtingTime = now;
                fInputtedAny = true;
            } catch (const std::exception&) {
                // A typing notice that cannot go is not worth a word.
            }
        }
    }
    if (length == 0)
        return;

    // Shortcuts typed into the input become their faces.
    {
        // Replacing shortcuts with faces edits the input, and the blocker keeps those edits from
        // emitting the input's signals.
        const QSignalBlocker quiet(fInput);
        const TFaceLists& lists = fHost->Faces();
        for (std::size_t i = 0; i < lists.Faces.size(); ++i) {
            const QString& shortcut = lists.Faces[i].ShortCut;
            if (shortcut.isEmpty())
                continue;
            // Each new search starts at the cursor after the face just inserted, so a shortcut
            // typed three times becomes three faces; a failed insert stops only the current
            // shortcut, and later ones are still replaced.
            QTextCursor found = fInput->document()->find(shortcut, 0);
            while (!found.isNull()) {
                fInput->setTextCursor(found);
                try {
                    fInput->InsertFace(lists.Faces[i].FileName, int(i));
                } catch (const std::exception&) {
                    break;  // a missing face file leaves the shortcut as text
                }
                found = fInput->document()->find(shortcut, fInput->textCursor().position());
            }
        }
    }
    QString trimmed = InputText::TrimmedMessage(fInput->toPlainText());
    // fMaxLength is the trimmed text length plus the room left, capped at 800. Example: 100
    // trimmed characters that count as 300 give r = 500 and a limit of 600; a count over 800 makes
    // r 0, so the limit is the present length and typing stops.
    const int r = kInputMaxLength - ComputeMessageLength();
    fMaxLength = int(trimmed.size()) + std::max(r, 0);
    fMaxLength = std::min(fMaxLength, kInputMaxLength);
}

void TTalkingForm::ShowInputting(bool inputting)
{
    // Hiding clears the state text and stops fClearInputting; showing restarts that timer, so
    // repeated notices keep the text up for InputtingShown after the latest one.
    if (!inputting) {
        fState->clear();
        fClearInputting.stop();
        return;
    }
    TQuorvixClient* c = fHost->Client();
    const auto peer = c ? c->FindUser(fPeerLogin) : nullptr;
    const QString name = peer && !peer->GetShowName().isEmpty() ? peer->GetShowName() : fPeerLogin;
    fState->setText(name + QStringLiteral(" 正在输入消息..."));
    fClearInputting.start(TalkingTiming().InputtingShown);
}

void TTalkingForm::spbShakeWindowClick()
{
    const uint32_t now = TalkingTiming().Now();
    // As with sending, the first nudge skips the interval check.
    if (fShakenAny && TickElapsed(fLastShakeTime, now) < TalkingTiming().ShakeInterval) {
        ShowNotice(QStringLiteral("不支持频繁地给对方发送闪屏震动。"));
        return;
    }
    TQuorvixClient* c = fHost->Client();
    const auto peer = c ? c->FindUser(fPeerLogin) : nullptr;
    if (!peer)
        return;
    // A nudge is refused for a peer whose State is 0 or 3, the two states the notice names.
    if (peer->State == 0 || peer->State == 3) {
        ShowNotice(QStringLiteral("不支持给状态为离线或隐身的联系人发送闪屏震动。"));
        return;
    }
    // The time is recorded and the window shakes before sending, so a nudge that fails to go still
    // counts toward the interval.
    fLastShakeTime = now;
    fShakenAny = true;
    ShakeWindow(true);
    try {
        peer->GetPtoPBox()->SendShakeWindow();
    } catch (const std::exception& e) {
        ShowNotice(QString::fromUtf8(e.what()));
    }
}

void TTalkingForm::ShakeWindow(bool own)
{
    TQuorvixClient* c = fHost->Client();
    const auto peer = c ? c->FindUser(fPeerLogin) : nullptr;
    const QString name = peer && !peer->GetShowName().isEmpty() ? peer->GetShowName() : fPeerLogin;
    ShowColoredNotice(ChatHtml::ShakeColor, own ? QStringLiteral("您给 ") + name + QStringLiteral(" 发送了一个闪屏震动。")
                                                : name + QStringLiteral(" 给您") + QStringLiteral(" 发送了一个闪屏震动。"));
    // A nudge during a running one adds only its notice.
    if (fShakeStepsLeft > 0)
        return;
    // The sound and animation start only when no shake is running; fShakeLeft is the position
    // every step is measured from.
    fHost->PlaySoundFile(fHost->ProgramFolder() + QStringLiteral("Sound/nudge.wav"));
    fShakeLeft = x();
    fShakeRounds = 2;
    fShakeStepsLeft = 13;
    fShakeTimer.start(TalkingTiming().ShakeStep);
}

void TTalkingForm::ShakeAnimationStep()
{
    if (fShakeStepsLeft <= 0) {
        fShakeTimer.stop();
        return;
    }
    // n counts down from 12 to 0; odd n moves left by n and even n moves right by n, giving
    // offsets +12, -11, +10, and so on down to 0.
    const int n = --fShakeStepsLeft;
    move(n % 2 ? fShakeLeft - n : fShakeLeft + n, y());
    if (n > 0)
        return;
    move(fShakeLeft, y());
    // fShakeRounds starts at 2, so the first round ends with 1 left and restarts after ShakePause;
    // the second ends at 0 and stops the timer.
    if (--fShakeRounds > 0) {
        // The second shake after a pause.
        fShakeTimer.stop();
        fShakeStepsLeft = 13;
        // With this as the context object the delayed restart is dropped if the form is destroyed
        // during the pause.
        QTimer::singleShot(TalkingTiming().ShakePause, this, [this] { fShakeTimer.start(TalkingTiming().ShakeStep); });
        return;
    }
    fShakeTimer.stop();
}

void TTalkingForm::SetInputFont(const TFontRec& font)
{
    // The colour is kept apart because the QFont set on the input holds none; InputFont rebuilds
    // the record from the input's font and fInputColor.
    fInputColor = font.Color;
    ChatWindowParts::SetInputFont(*fInput, font);
}

TFontRec TTalkingForm::InputFont() const { return FromQFont(fInput->font(), fInputColor); }

void TTalkingForm::EditFontSetExecute()
{
    ChatWindowParts::AskInputFont(this, *fInput, &fInputColor, [this](const TFontRec& font) {
        SetInputFont(font);
        // The chosen font also becomes the host's message font, in the same string form
        // btSendClick sends with each message.
        fHost->SetMessageFont(FontToString(InputFont(), true));
    });
}
