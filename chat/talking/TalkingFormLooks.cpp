// TTalkingForm: the window's background picture and colour, remembered per chat.
#include "chat/calls/VideoForm.h"
#include "chat/display/ChatDisplay.h"
#include "chat/looks/ChatLooks.h"
#include "chat/looks/SelBackForm.h"
#include "chat/talking/TalkingForm.h"
#include "chat/talking/TalkingForms.h"
#include "engine/core/QuorvixClient.h"
#include "engine/settings/ClientSettings.h"
#include "chat/talking/CallPanel.h"
#include "ui/controls/QuorvixRichEdit.h"
#include "ui/skin/PopupMenuStyle.h"

#include <QColorDialog>
#include <QFrame>
#include <QLabel>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QToolButton>

namespace {

// Gives an empty path when there is no client or it is logged out; the save methods then skip
// writing.
QString LooksFile(ITalkingHost* host, const QString& name)
{
    TQuorvixClient* c = host->Client();
    if (!c || !c->IsLoggedIn())
        return QString();
    return ChatLooks::UserFile(c->Settings().Folders().GetUserFolder(), host->ProgramFolder(), name);
}

// The tool bar's background in the skin's light blue, recoloured per window.
QImage ToolBarStrip(int height)
{
    // An 8-pixel-wide vertical gradient with a darker bottom line. RecolourToolBarAndFrames tints
    // it and uses it as the tool bar's background brush.
    QImage strip(8, height, QImage::Format_RGB888);
    QPainter p(&strip);
    QLinearGradient fade(0, 0, 0, height);
    fade.setColorAt(0, QColor(0xF4, 0xF8, 0xFD));
    fade.setColorAt(1, QColor(0xC9, 0xDB, 0xF0));
    p.fillRect(strip.rect(), fade);
    p.setPen(QColor(0x7A, 0x9C, 0xC8));
    p.drawLine(0, height - 1, strip.width() - 1, height - 1);
    return strip;
}

// Pens of the display, input and hint frames, and the member count's text.
constexpr TColor kFramePen = 0xC89C7A;
constexpr TColor kCountText = 0x993300;

}  // namespace

// Built from the team flag, peer login and team id, so each chat keeps its own background and
// colour.
QString TTalkingForm::LooksKey() const { return ChatLooks::ChatKey(fTeamMode, fPeerLogin, fTeamID); }

void TTalkingForm::BuildLooksControls(QWidget* toolBar, QHBoxLayout* tools)
{
    fBackgroundButton = new QToolButton(toolBar);
    fBackgroundButton->setText(QStringLiteral("更改场景"));
    fBackgroundButton->setAutoRaise(true);
    connect(fBackgroundButton, &QToolButton::clicked, this, [this] {
        // A single chooser is shared by all windows and created on first use.
        auto* chooser = TSelBackForm::Instance();
        if (!chooser)
            chooser = new TSelBackForm(fHost->HostWindow(), fHost->ProgramFolder());
        chooser->SetUIColor(fHost->UIColor());
        // The QPointer stops the callback from reaching a window that closed before a file was
        // chosen.
        QPointer<TTalkingForm> self(this);
        chooser->SetTarget(this, [self](const QString& file) {
            if (self) {
                self->SetBackgroundImage(file);
                self->RichEdInputer()->setFocus();
            }
        });
        chooser->ShowUnder(fBackgroundButton);
    });
    tools->addWidget(fBackgroundButton);
    fColorButton = new QToolButton(toolBar);
    fColorButton->setText(QStringLiteral("更改窗口配色方案"));
    fColorButton->setPopupMode(QToolButton::InstantPopup);
    fColorMenu = new QMenu(fColorButton);
    fMoreColors = fColorMenu->addAction(QStringLiteral("更多颜色(&O)..."), this, [this] {
        // A non-modal dialog that starts from the current window colour.
        auto* dialog = new QColorDialog(ToQColor(fWindowColor), this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        connect(dialog, &QColorDialog::colorSelected, this, [this](const QColor& c) { ChooseWindowColor(FromQColor(c)); });
        dialog->open();
    });
    // The menu now ends with the separator and "more colours"; RebuildColorMenu keeps exactly
    // these last two actions.
    fColorMenu->insertSeparator(fMoreColors);
    connect(fColorMenu, &QMenu::aboutToShow, this, &TTalkingForm::RebuildColorMenu);
    fColorButton->setMenu(fColorMenu);
    fColorButton->hide();  // present but hidden, as the window has always had it
    tools->addWidget(fColorButton);
}

void TTalkingForm::RebuildColorMenu()
{
    const QList<QAction*> items = fColorMenu->actions();
    // Deletes every action except the last two. For example, with 6 actions, indices 0 to 3 are
    // deleted.
    for (int i = 0; i + 2 < items.size(); ++i)
        delete items[i];
    QAction* first = fColorMenu->actions().value(0);
    // Inserted at the top from the last custom colour to the first, so they end in their order.
    for (int i = QColorDialog::customCount() - 1; i >= 0; --i) {
        const QColor c = QColorDialog::customColor(i);
        // Invalid or white slots are skipped.
        if (!c.isValid() || c.rgb() == qRgb(255, 255, 255))
            continue;  // an empty slot
        const TColor colour = FromQColor(c);
        auto* item = new QAction(QStringLiteral("颜色") + QString::number(i), fColorMenu);
        // The current colour appears checked and disabled. Other colours get a swatch with a grey
        // top and left edge.
        if (colour == fWindowColor) {
            item->setCheckable(true);
            item->setChecked(true);
            item->setEnabled(false);
        } else {
            QPixmap swatch(16, 16);
            swatch.fill(c);
            QPainter p(&swatch);
            p.setPen(QColor(0x80, 0x80, 0x80));
            p.drawLine(0, 0, 15, 0);
            p.drawLine(0, 0, 0, 15);
            item->setIcon(swatch);
        }
        connect(item, &QAction::triggered, this, [this, colour] { ChooseWindowColor(colour); });
        fColorMenu->insertAction(first, item);
        first = item;
    }
}

void TTalkingForm::ChooseWindowColor(TColor colour)
{
    // ChangeColor already records the colour; SaveWindowColor then writes it and updates
    // fOwnColor.
    ChangeColor(colour);
    fWindowColor = colour;
    SaveWindowColor();
}

void TTalkingForm::LoadBackground()
{
    // Any exception while reading leaves the background as it was.
    try {
        QString path;
        if (!ChatLooks::ReadValue(LooksFile(fHost, ChatLooks::BackgroundsFile), LooksKey(),
                                  QStringLiteral("BackGroundImage"), &path))
            return;
        // A picture deleted since opens as no background.
        fBackgroundImage = !path.isEmpty() && QFileInfo::exists(path) ? path : QString();
        fDisplay->Restyle(fBackgroundImage);
    } catch (...) {
    }
}

void TTalkingForm::SaveBackground()
{
    const QString file = LooksFile(fHost, ChatLooks::BackgroundsFile);
    if (!file.isEmpty())
        ChatLooks::WriteValue(file, LooksKey(), QStringLiteral("BackGroundImage"), fBackgroundImage);
}

void TTalkingForm::SetBackgroundImage(const QString& path)
{
    fBackgroundImage = path;
    fDisplay->Restyle(path);
    SaveBackground();
}

void TTalkingForm::LoadWindowColor()
{
    // Defaults to the host colour. A stored value counts only if it parses as an unsigned number,
    // and fOwnColor is set only when it differs from the host colour.
    fWindowColor = fHost->UIColor();
    fOwnColor = false;
    QString value;
    if (ChatLooks::ReadValue(LooksFile(fHost, ChatLooks::ColorsFile), LooksKey(), QStringLiteral("WindowColor"), &value)) {
        bool ok = false;
        const TColor stored = TColor(value.toUInt(&ok));
        if (ok) {
            fWindowColor = stored;
            fOwnColor = stored != fHost->UIColor();
        }
    }
    ChangeColor(fWindowColor);
}

void TTalkingForm::SaveWindowColor()
{
    const QString file = LooksFile(fHost, ChatLooks::ColorsFile);
    if (!file.isEmpty())
        ChatLooks::WriteValue(file, LooksKey(), QStringLiteral("WindowColor"), QString::number(fWindowColor));
    // Saving the host's own colour leaves fOwnColor false, so the window follows later skin
    // changes.
    fOwnColor = fWindowColor != fHost->UIColor();
}

void TTalkingForm::LoadLooks()
{
    LoadBackground();
    LoadWindowColor();
}

void TTalkingForm::ChangeColor(TColor color)
{
    // Order: base skin, then the window's controls, tool bar and frames, video form, recorded
    // colour, menu hooks, and finally images.
    TQuorvixSkinForm::ChangeColor(color);
    // The window's own controls: the member list, the call panel's pictures
    // and the rest that take a colour.
    ChangeControlsColor(color);
    RecolourToolBarAndFrames(color);
    if (TVideoForm* form = VideoForm())
        form->ChangeColor(color);
    fWindowColor = color;
    StyleMenusWhenShown();
    RecolourImages(color);
}

void TTalkingForm::RecolourToolBarAndFrames(TColor colour)
{
    // Falls back to a 44-pixel strip while the tool bar has no height yet.
    QImage strip = ToolBarStrip(fToolBar->height() > 0 ? fToolBar->height() : 44);
    ColorizeBitmap(strip, colour);
    QPalette palette = fToolBar->palette();
    palette.setBrush(QPalette::Window, QBrush(QPixmap::fromImage(strip)));
    fToolBar->setPalette(palette);
    fToolBar->setAutoFillBackground(true);

    const QString pen = ToQColor(ColorizeColor(kFramePen, colour)).name();
    fDisplayFrame->setStyleSheet(QStringLiteral("QFrame#DisplayFrame{border:1px solid %1}").arg(pen));
    fInput->setStyleSheet(QStringLiteral("QTextEdit{background:white;border:1px solid %1}").arg(pen));
    fHintBar->setStyleSheet(QStringLiteral("QWidget{background:#FFFFE1}QWidget#%2{border:1px solid %1}")
                                .arg(pen, fHintBar->objectName()));
    fMemberCount->setStyleSheet(
        QStringLiteral("color:%1").arg(ToQColor(ColorizeColor(kCountText, colour)).name()));
}

void TTalkingForm::RecolourImages(TColor colour)
{
    // The head pictures keep their own colours.
    if (fCallPanel)
        fCallPanel->SetPictureColor(colour);
}

void TTalkingForm::StylePopupMenu(QMenu* menu)
{
    ApplyPopupMenuColors(menu, FormColor(), fWindowColor, QFont(QStringLiteral("宋体"), 9));
}

void TTalkingForm::StyleMenusWhenShown()
{
    // Menus made since the last look get their hook once.
    for (QMenu* menu : findChildren<QMenu*>()) {
        // The property marks menus already hooked, so each menu gets only one connection.
        if (menu->property("qxStyledOnShow").toBool())
            continue;
        menu->setProperty("qxStyledOnShow", true);
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { StylePopupMenu(menu); });
    }
}

void ApplySkinToTalkingForms(ITalkingHost* host, const QString& skinName)
{
    QString skin = skinName;
    // Removes "MainForm" from the name, for example "BlueMainForm" becomes "Blue".
    skin.remove(QStringLiteral("MainForm"));
    for (TTalkingForm* f : TalkingFormList()) {
        if (f->Host() != host)
            continue;
        const QString previous = f->SkinName();
        // If the new skin throws, the previous one is restored, and a failure of that restore is
        // ignored.
        try {
            f->SetSkin(skin);
        } catch (...) {
            try {
                f->SetSkin(previous);
            } catch (...) {
            }
        }
        // A window with its own colour keeps it; every other window takes the host colour.
        f->ChangeColor(f->OwnColor() ? f->WindowColor() : host->UIColor());
    }
}
