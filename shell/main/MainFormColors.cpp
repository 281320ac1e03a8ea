// The main colour: the colour menu with the installation's colours, the
// default colour and the colour dialog, the hidden skin submenu, saving the
// choice and telling the browser; and the painting of the popup menus.
#include "MainForm.h"

#include "chat/ChatWindows.h"
#include "engine/core/QuorvixClient.h"
#include "engine/model/QuorvixLoginState.h"
#include "engine/settings/ClientSettings.h"
#include "engine/settings/SettingsError.h"
#include "platform/Logs.h"
#include "shell/config/ColorConfig.h"
#include "suite/config/StyleConfig.h"
#include "suite/config/UserSettings.h"
#include "suite/links/GXProcessMessages.h"
#include "shell/main/MainFormAdvert.h"
#include "shell/main/MainFormChatHost.h"
#include "ui/controls/QuorvixNavigater.h"
#include "ui/skin/PopupMenuStyle.h"
#include "ui/skin/QuorvixSkin.h"
#include "ui/tray/QuorvixTrayIcon.h"
#include "ui/graphics/QuorvixUIColor.h"

#include <QAction>
#include <QColorDialog>
#include <QDir>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QToolButton>

namespace {

// The colour button's face: the colour inside a dark and a light ring on a
// small raised plate, with the menu's arrow, so that it reads as a button on a
// title bar of any colour, its own too.
QIcon ColorButtonFace(TColor color)
{
    QPixmap pixmap(18, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QColor(0x40, 0x40, 0x40));
    p.setBrush(QColor(0xF4, 0xF4, 0xF4));
    p.drawRect(0, 0, 17, 15);
    p.setPen(Qt::white);
    p.setBrush(ToQColor(color));
    p.drawRect(2, 2, 9, 11);
    p.setPen(QColor(0x40, 0x40, 0x40));
    p.drawRect(1, 1, 11, 13);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x30, 0x30, 0x30));
    const QPoint arrow[] = {QPoint(13, 6), QPoint(17, 6), QPoint(15, 9)};
    p.drawPolygon(arrow, 3);
    return QIcon(pixmap);
}

// A 16 x 16 swatch with a grey line along its top and left edges.
QIcon Swatch(TColor color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(ToQColor(color));
    QPainter p(&pixmap);
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.drawLine(0, 0, 15, 0);
    p.drawLine(0, 0, 0, 15);
    return QIcon(pixmap);
}

}  // namespace

void TMainForm::BuildColorMenu()
{
    spbSelUIColor = new QToolButton(this);
    spbSelUIColor->setObjectName(QStringLiteral("spbSelUIColor"));
    spbSelUIColor->setToolTip(QStringLiteral("更改外观"));
    spbSelUIColor->setAutoRaise(true);
    spbSelUIColor->setIcon(ColorButtonFace(UIMainColor));
    spbSelUIColor->setIconSize(QSize(18, 16));
    spbSelUIColor->setFocusPolicy(Qt::NoFocus);
    spbSelUIColor->setFixedSize(20, 18);
    ppColors = new QMenu(this);
    ppColors->setObjectName(QStringLiteral("ppColors"));
    ppColors->addSeparator();
    miMoreColors = ppColors->addAction(QStringLiteral("更多颜色(&O)..."));
    miMoreColors->setObjectName(QStringLiteral("miMoreColors"));
    ppColors->addSeparator();
    miDefaultColor = ppColors->addAction(QStringLiteral("默认颜色(&D)"));
    miDefaultColor->setObjectName(QStringLiteral("miDefaultColor"));
    miDefaultColor->setCheckable(true);
    miSkins = ppColors->addMenu(QStringLiteral("更改窗体样式(&W)"));
    miSkins->setObjectName(QStringLiteral("miSkins"));
    miSkins->menuAction()->setVisible(false);
    connect(ppColors, &QMenu::aboutToShow, this, &TMainForm::ppColorsPopup);
    connect(miMoreColors, &QAction::triggered, this, &TMainForm::miMoreColorsClick);
    connect(miDefaultColor, &QAction::triggered, this, &TMainForm::miDefaultColorClick);
    connect(spbSelUIColor, &QToolButton::clicked, this, [this] {
        ppColors->popup(spbSelUIColor->mapToGlobal(QPoint(0, spbSelUIColor->height() + 1)));
    });
    PlaceColorButton();
}

void TMainForm::resizeEvent(QResizeEvent* event)
{
    TQuorvixSkinForm::resizeEvent(event);
    if (spbSelUIColor)
        PlaceColorButton();
}

void TMainForm::PlaceColorButton()
{
    // The caption buttons move with the right edge, so the colour button follows them.
    const TSkinHitGeometry g = HitGeometry();
    QRect leftmost = g.CloseRect;
    for (const QRect& r : {g.MaxRect, g.MinRect})
        if (!r.isEmpty() && (leftmost.isEmpty() || r.left() < leftmost.left()))
            leftmost = r;
    const QSize size = spbSelUIColor->size();
    if (leftmost.isEmpty()) {
        spbSelUIColor->move(qMax(0, width() - size.width() - 60), 4);
    } else {
        const int top = leftmost.top() + (leftmost.height() - size.height()) / 2;
        spbSelUIColor->move(qMax(0, leftmost.left() - size.width() - 4), qMax(0, top));
    }
    spbSelUIColor->raise();
}

void TMainForm::ppColorsPopup()
{
    // The tick goes to the colour in use: a listed colour, the default colour,
    // or the colour dialog's entry for a colour of one's own.
    TColor defaultColor = clNone;
    try {
        defaultColor = TColor(TStyleConfig(TConfigFolders{fProgramFolder, QString()}).DefaultUIMainColor());
    } catch (const ESettingsError& e) {
        AppendLog(QStringLiteral("default colour: %1").arg(e.Message()), fProgramFolder);
    }
    miDefaultColor->setChecked(UIMainColor == defaultColor);
    miMoreColors->setCheckable(true);
    bool listed = false;
    // The items of the previous opening go; the five fixed ones stay.
    const QList<QAction*> items = ppColors->actions();
    const int fixedStart = items.size() - 5;
    for (int i = 0; i < fixedStart; ++i)
        delete items[i];
    QList<TColorEntry> entries;
    QString error;
    const bool ok = ReadColorConfig(SkinsFolderPath() + QStringLiteral("ColorConfig.xml"), entries, &error);
    QAction* first = ppColors->actions().value(0);
    for (const TColorEntry& entry : entries) {
        auto* item = new QAction(entry.Name, ppColors);
        item->setData(uint(entry.Color));
        const bool current = entry.Color == UIMainColor;
        item->setCheckable(true);
        item->setChecked(current);
        item->setEnabled(!current);
        if (current) {
            listed = true;
            miDefaultColor->setChecked(false);
        } else {
            item->setIcon(Swatch(entry.Color));
        }
        connect(item, &QAction::triggered, this, [this, item] { ColorMenuItemClick(item); });
        ppColors->insertAction(first, item);
    }
    miMoreColors->setChecked(!listed && !miDefaultColor->isChecked());
    if (!ok)
        AppendLog(QStringLiteral("colour menu: %1").arg(error), fProgramFolder);
    FillSkinsMenu();
}

QString TMainForm::SkinsFolderPath() const
{
    QString folder = TQuorvixSkinForm::SkinsFolder();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

void TMainForm::FillSkinsMenu()
{
    miSkins->clear();
    const QStringList folders = QDir(SkinsFolderPath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : folders) {
        QAction* item = new QAction(name, miSkins);
        // The folder name is kept apart: a "&" in the caption reads as a mnemonic.
        item->setData(name);
        item->setCheckable(true);
        item->setChecked(name == SkinName());
        item->setEnabled(name != SkinName());
        connect(item, &QAction::triggered, this, [this, item] { SkinMenuItemClick(item); });
        miSkins->insertAction(miSkins->actions().value(0), item);
    }
}

void TMainForm::ChangeColor(TColor color)
{
    fContactPictures->Clear();
    TQuorvixSkinForm::ChangeColor(color);
    // Every recolourable control of this window (bars, the contact pages and
    // their lists) takes the colour; dialogs and chat windows that are
    // children of it are windows of their own and recolour themselves.
    ChangeControlsColor(color);
    if (fAdvert)
        fAdvert->Recolour(color);
    setWindowIcon(TrayStateIcon(stOnline, color));
    if (TrayIcon)
        ShowTrayState(color);
    // A new skin may place its caption buttons elsewhere.
    if (spbSelUIColor) {
        spbSelUIColor->setIcon(ColorButtonFace(color));
        PlaceColorButton();
    }
}

void TMainForm::ColorMenuItemClick(QAction* item)
{
    ApplyUIColor(TColor(item->data().toUInt()));
}

void TMainForm::miDefaultColorClick()
{
    TStyleConfig style(TConfigFolders{fProgramFolder, QString()});
    try {
        ApplyUIColor(TColor(style.DefaultUIMainColor()));
    } catch (const ESettingsError& e) {
        AppendLog(QStringLiteral("default colour: %1").arg(e.Message()), fProgramFolder);
        miDefaultColor->setChecked(false);
    }
}

void TMainForm::miMoreColorsClick()
{
    if (fColorDialog) {
        fColorDialog->raise();
        return;
    }
    auto* dialog = new QColorDialog(ToQColor(UIMainColor), this);
    dialog->setObjectName(QStringLiteral("ColorDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QColorDialog::colorSelected, this, [this](const QColor& c) { ApplyUIColor(FromQColor(c)); });
    fColorDialog = dialog;
    dialog->open();
}

void TMainForm::ApplyUIColor(TColor color)
{
    ChangeColor(color);
    UIMainColor = color;
    ApplyLooksToOpenWindows();
    for (QMenu* menu : findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
        StylePopupMenu(menu);
    ShowLoginStateChoice();
    RefreshMyInfo();
    QString error;
    if (QuorvixClient->LoggedIn() && QuorvixClient->Connected() && !SaveStyleConfig(&error))
        AppendLog(error, fProgramFolder);
    if (!SaveDefaultConfig(&error))
        AppendLog(error, fProgramFolder);
    SendCopyData(FindBrowserWindow(), CopyDataUIColor, QString::number(color));
}

bool TMainForm::SaveStyleConfig(QString* error)
{
    if (!UserConfig)
        return false;
    UserConfig->Style.UIMainColor = int(UIMainColor);
    UserConfig->Style.SkinName = SkinName();
    try {
        UserConfig->Style.SaveStyleConfig();
        return true;
    } catch (const ESettingsError& e) {
        if (error)
            *error = e.Message();
        return false;
    }
}

void TMainForm::ApplyUserSkin(const QString& name)
{
    if (name.isEmpty() || name == SkinName())
        return;
    const QString previous = SkinName();
    try {
        SetSkin(name);
        QString error;
        if (!SaveDefaultConfig(&error))
            AppendLog(error, fProgramFolder);
        ChangeColor(UIMainColor);
        navForContacters->SetActiveGroupIndex(navForContacters->ActiveGroupIndex());
    } catch (const std::exception& e) {
        AppendLog(QStringLiteral("skin %1: %2").arg(name, QString::fromUtf8(e.what())), fProgramFolder);
        if (SkinName() != previous) {
            try {
                SetSkin(previous);
            } catch (const std::exception&) {
                // The previous skin was loaded a moment ago; SetSkin keeps it on failure.
            }
        }
    }
}

void TMainForm::SkinMenuItemClick(QAction* item)
{
    const QString old = SkinName();
    const QString name = item->data().toString();
    try {
        SetSkin(name);
    } catch (const std::exception& e) {
        AppendLog(QStringLiteral("skin %1: %2").arg(name, QString::fromUtf8(e.what())), fProgramFolder);
        auto* box = new QMessageBox(QMessageBox::Critical, QStringLiteral("错误"), QStringLiteral("加载界面时出错！"),
                                    QMessageBox::Ok, this);
        box->setObjectName(QStringLiteral("SkinErrorBox"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
        if (SkinName() != old) {
            try {
                SetSkin(old);
            } catch (const std::exception&) {
                // The old skin was loaded a moment ago; SetSkin keeps it on failure.
            }
        }
    }
    ChangeColor(UIMainColor);
    // Each open window tries the skin itself and keeps its own when that fails.
    ApplyLooksToOpenWindows();
    QString error;
    if (QuorvixClient->LoggedIn() && QuorvixClient->Connected() && !SaveStyleConfig(&error))
        AppendLog(error, fProgramFolder);
    if (!SaveDefaultConfig(&error))
        AppendLog(error, fProgramFolder);
}

void TMainForm::ApplyLooksToOpenWindows()
{
    fChatWindows.ApplySkinAndColor(SkinName(), UIMainColor);
    if (fChatHost)
        fChatHost->RecolourFaceWindows(UIMainColor);
}

void TMainForm::StylePopupMenusOnShow()
{
    for (QMenu* menu : findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { StylePopupMenu(menu); });
}

void TMainForm::StylePopupMenu(QMenu* menu) { ApplyPopupMenuColors(menu, FormColor(), UIMainColor, font()); }
