/*
 * Shows the face configuration's FaceList as two lists: entries before DefaultFaceCount in the
 * system list and the rest in the custom list, so custom row p stands for
 * FaceList[DefaultFaceCount + p]. Rows keep raw pointers to the TFace objects the config holds in
 * shared pointers, read back for previews. Adding and changing open non-blocking dialogs that
 * report through OnDone, one of each at a time through fAdd and fModify. Deleting, moving and
 * changing write the config at once through Save, which also calls OnFacesSaved.
 */
#include "chat/faces/CustomFacesManagerForm.h"

#include "chat/faces/AddFaceForm.h"
#include "chat/faces/FaceRules.h"
#include "chat/notices/MessageBoxes.h"
#include "platform/graphics/BitmapHelpers.h"
#include "ui/controls/QuorvixButton.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Item data role of column 0 holding the row's TFace pointer.
constexpr int FaceRole = Qt::UserRole + 1;

QTreeWidget* FaceList(QWidget* parent, bool multi)
{
    auto* list = new QTreeWidget(parent);
    list->setHeaderLabels({QStringLiteral("表情"), QStringLiteral("名称"), QStringLiteral("键盘快捷方式")});
    list->header()->resizeSection(0, 40);
    list->header()->resizeSection(1, 145);
    list->header()->resizeSection(2, 100);
    list->setRootIsDecorated(false);
    list->setIconSize(QSize(22, 22));
    // The custom list allows several rows at once for deleting; the system list only one.
    list->setSelectionMode(multi ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    return list;
}

void SetSkinOf(TQuorvixSkinForm* form, INoticeHost* host)
{
    try {
        form->SetSkin(ChildSkinName(host->SkinName()));
    } catch (...) {
        // The default skin stays.
    }
}

}  // namespace

// ---- TModifyFaceForm ----

TModifyFaceForm::TModifyFaceForm(INoticeHost* host, TFacesConfig& config, std::shared_ptr<TFace> face, QWidget* owner)
    : TFaceDialog(host, QStringLiteral("修改表情"), owner), fConfig(config), fFace(std::move(face))
{
    auto* layout = new QVBoxLayout(this);
    auto* note = new QLabel(QStringLiteral("您可以通过更改下列信息修改此表情。"), this);
    note->setStyleSheet(QStringLiteral("color:#0000FF"));
    layout->addWidget(note);
    auto* form = new QFormLayout();
    auto* img = new QLabel(this);
    img->setPixmap(QPixmap::fromImage(TCustomFacesManagerForm::Thumbnail(*fFace, false)));
    edShortCut = new QLineEdit(fFace->ShortCut, this);
    edShortCut->setMaxLength(FaceRules::MaxShortCut);
    edName = new QLineEdit(fFace->Name, this);
    edName->setMaxLength(100);
    form->addRow(QStringLiteral("表情:"), img);
    form->addRow(QStringLiteral("键盘快捷方式(&K):"), edShortCut);
    form->addRow(QStringLiteral("名称(&N):"), edName);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    btOK = new TQuorvixButton(this);
    btOK->setText(QStringLiteral("保存更改(&S)"));
    btOK->setEnabled(false);
    btCancel = new TQuorvixButton(this);
    btCancel->setText(QStringLiteral("取消"));
    buttons->addWidget(btOK);
    buttons->addWidget(btCancel);
    layout->addLayout(buttons);
    // Connected after the fields were filled, so only a user change enables 保存更改; any edit enables
    // it, even one back to the old text.
    connect(edShortCut, &QLineEdit::textChanged, this, [this] { btOK->setEnabled(true); });
    connect(edName, &QLineEdit::textChanged, this, [this] { btOK->setEnabled(true); });
    connect(btOK, &QPushButton::clicked, this, &TModifyFaceForm::btOKClick);
    connect(btCancel, &QPushButton::clicked, this, [this] { Finish(false); });
    resize(377 + contentsMargins().left() + contentsMargins().right(),
           152 + contentsMargins().top() + contentsMargins().bottom());
    ChangeColor(host->UIColor());
}

void TModifyFaceForm::btOKClick()
{
    const QString shortCut = edShortCut->text().trimmed();
    // A shortcut is refused when any other FaceList entry, system faces included, already has it
    // ignoring case: "^o^" clashes with "^O^". The face being changed is skipped by pointer, so
    // keeping its own shortcut passes; an empty shortcut is never checked.
    if (!shortCut.isEmpty())
        for (const TFaceEntry& e : fConfig.FaceList)
            if (e.Face && e.Face != fFace && e.Face->ShortCut.compare(shortCut, Qt::CaseInsensitive) == 0) {
                ShowInfoBox(this, QStringLiteral("指定的表情快捷方式已存在"));
                return;
            }
    // Written straight into the shared TFace, so the config entry changes at once; the manager's
    // OnDone then saves it.
    fFace->ShortCut = shortCut;
    fFace->Name = edName->text().trimmed();
    Finish(true);
}

// ---- TCustomFacesManagerForm ----

QImage TCustomFacesManagerForm::Thumbnail(const TFace& face, bool system)
{
    const QString small = FaceRules::SmallFile(face.FileName);
    // Custom faces prefer their stored small file; system faces, or a small file that is missing
    // or unreadable, fall back to scaling the full picture to ThumbnailSize square.
    if (!system && QFileInfo::exists(small)) {
        QImage image(small);
        if (!image.isNull())
            return image;
    }
    return LoadPictureAsBitmap(face.FileName, FaceRules::ThumbnailSize, FaceRules::ThumbnailSize, false);
}

TCustomFacesManagerForm::TCustomFacesManagerForm(INoticeHost* host, TFacesConfig& config)
    : TQuorvixSkinForm(nullptr), fHost(host), fConfig(config)
{
    setAttribute(Qt::WA_DeleteOnClose);
    SetSizeable(false);
    SetSkinOf(this, host);
    SetCustomCaption(QStringLiteral("管理自定义表情"));
    setWindowTitle(QStringLiteral("管理自定义表情"));

    auto* layout = new QVBoxLayout(this);
    auto* tabs = new QHBoxLayout();
    ToolButton1 = new QPushButton(QStringLiteral(" 默认的表情 "), this);
    ToolButton2 = new QPushButton(QStringLiteral(" 自定义表情 "), this);
    for (QPushButton* b : {ToolButton1, ToolButton2}) {
        b->setCheckable(true);
        // Auto-exclusive checkable buttons act as the two tabs, and the tab functions check them
        // too when called from code.
        b->setAutoExclusive(true);
        tabs->addWidget(b);
    }
    tabs->addStretch();
    layout->addLayout(tabs);
    auto* middle = new QHBoxLayout();
    PageControl = new QStackedWidget(this);
    lvSystemFace = FaceList(PageControl, false);
    lvMyFace = FaceList(PageControl, true);
    PageControl->addWidget(lvSystemFace);
    PageControl->addWidget(lvMyFace);
    middle->addWidget(PageControl, 1);
    auto* side = new QVBoxLayout();
    auto* preview = new QWidget(this);
    preview->setFixedSize(96, 96);
    preview->setStyleSheet(QStringLiteral("background:white;border:1px solid silver"));
    imgPreview = new QLabel(preview);
    imgPreview->setScaledContents(true);
    imgPreview->setStyleSheet(QStringLiteral("border:none"));
    side->addWidget(preview);
    const auto button = [this, side](const QString& caption) {
        auto* b = new TQuorvixButton(this);
        b->setText(caption);
        side->addWidget(b);
        return b;
    };
    btAdd = button(QStringLiteral("添加自定义表情"));
    btDel = button(QStringLiteral("删除自定义表情"));
    btRename = button(QStringLiteral("修改自定义表情"));
    btUp = button(QStringLiteral("上移"));
    btDown = button(QStringLiteral("下移"));
    side->addStretch();
    btOK = button(QStringLiteral("确定"));
    middle->addLayout(side);
    layout->addLayout(middle, 1);

    // The split keeps the config's order, which btDelClick, Move and btRenameClick rely on to map
    // a row to its config index.
    for (int i = 0; i < int(fConfig.FaceList.size()); ++i) {
        const bool system = i < fConfig.DefaultFaceCount;
        AddRow(system ? lvSystemFace : lvMyFace, fConfig.FaceList[size_t(i)].Face, system);
    }

    connect(ToolButton1, &QPushButton::clicked, this, &TCustomFacesManagerForm::ShowSystemTab);
    connect(ToolButton2, &QPushButton::clicked, this, &TCustomFacesManagerForm::ShowCustomTab);
    // Only the custom list drives the buttons; the system tab turns them all off.
    connect(lvMyFace, &QTreeWidget::itemSelectionChanged, this, &TCustomFacesManagerForm::UpdateButtons);
    connect(lvMyFace, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* row) { Preview(row); });
    connect(lvSystemFace, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* row) { Preview(row); });
    connect(btAdd, &QPushButton::clicked, this, &TCustomFacesManagerForm::btAddClick);
    connect(btDel, &QPushButton::clicked, this, &TCustomFacesManagerForm::btDelClick);
    connect(btRename, &QPushButton::clicked, this, &TCustomFacesManagerForm::btRenameClick);
    connect(btUp, &QPushButton::clicked, this, [this] { Move(-1); });
    connect(btDown, &QPushButton::clicked, this, [this] { Move(1); });
    connect(btOK, &QPushButton::clicked, this, &QWidget::close);

    resize(523 + contentsMargins().left() + contentsMargins().right(),
           405 + contentsMargins().top() + contentsMargins().bottom());
    ChangeColor(host->UIColor());
    // Opens on the custom tab, which also sets the buttons' first state.
    ShowCustomTab();
}

QTreeWidgetItem* TCustomFacesManagerForm::AddRow(QTreeWidget* list, const std::shared_ptr<TFace>& face, bool system)
{
    // Column 0 shows only the thumbnail icon; a thumbnail that fails to load leaves the row
    // without one.
    auto* row = new QTreeWidgetItem(list, {QString(), face->Name, face->ShortCut});
    const QImage thumb = Thumbnail(*face, system);
    if (!thumb.isNull())
        row->setIcon(0, QIcon(QPixmap::fromImage(thumb)));
    // The pointer stays valid while the config keeps the shared TFace; Preview reads it back.
    row->setData(0, FaceRole, QVariant::fromValue(static_cast<void*>(face.get())));
    return row;
}

bool TCustomFacesManagerForm::CustomTab() const
{
    return PageControl->currentWidget() == lvMyFace;
}

void TCustomFacesManagerForm::ShowSystemTab()
{
    ToolButton1->setChecked(true);
    PageControl->setCurrentWidget(lvSystemFace);
    for (QPushButton* b : {btAdd, btDel, btRename, btUp, btDown})
        b->setEnabled(false);
}

void TCustomFacesManagerForm::ShowCustomTab()
{
    ToolButton2->setChecked(true);
    PageControl->setCurrentWidget(lvMyFace);
    btAdd->setEnabled(true);
    UpdateButtons();
}

void TCustomFacesManagerForm::UpdateButtons()
{
    // On the system tab every editing button stays off, so nothing is recomputed there.
    if (!CustomTab())
        return;
    const bool any = !lvMyFace->selectedItems().isEmpty();
    const int focused = lvMyFace->indexOfTopLevelItem(lvMyFace->currentItem());
    btDel->setEnabled(any);
    btRename->setEnabled(any);
    // Up and down follow the current row, not the whole selection: with three rows and row 2
    // current, up is on and down is off.
    btUp->setEnabled(any && focused > 0);
    btDown->setEnabled(any && focused >= 0 && focused < lvMyFace->topLevelItemCount() - 1);
}

void TCustomFacesManagerForm::Preview(QTreeWidgetItem* row)
{
    imgPreview->clear();
    if (!row)
        return;
    const auto* face = static_cast<const TFace*>(row->data(0, FaceRole).value<void*>());
    if (!face)
        return;
    const QString previewFile = FaceRules::PreviewFile(face->FileName);
    // The preview file is used when present, else the face's own file; a picture that does not
    // load leaves the preview empty.
    const QImage picture(QFileInfo::exists(previewFile) ? previewFile : face->FileName);
    if (picture.isNull())
        return;
    // FitPreview gives the label's place inside the 96 by 96 frame for this picture size.
    imgPreview->setGeometry(FaceRules::FitPreview(picture.size()));
    imgPreview->setPixmap(QPixmap::fromImage(picture));
}

void TCustomFacesManagerForm::Save()
{
    fConfig.SaveFacesConfig();
    if (OnFacesSaved)
        OnFacesSaved();
}

void TCustomFacesManagerForm::btAddClick()
{
    // Only one add dialog at a time; a second click does nothing while one is open.
    if (fAdd)
        return;
    fAdd = new TAddFaceForm(fHost, fConfig, this);
    // Faces the import adds are taken to be the FaceList entries past this count, and each becomes
    // a new custom row.
    const int before = int(fConfig.FaceList.size());
    QPointer<TAddFaceForm> dialog(fAdd);
    // The QPointer tells whether the dialog still exists when OnDone runs; fAdd is cleared either
    // way so a new dialog can open.
    fAdd->OnDone = [this, before, dialog](bool ok) {
        if (ok && dialog)
            for (int i = before; i < int(fConfig.FaceList.size()); ++i)
                AddRow(lvMyFace, fConfig.FaceList[size_t(i)].Face, false);
        fAdd = nullptr;
        if (ok && OnFacesSaved)
            OnFacesSaved();
        UpdateButtons();
    };
    fAdd->show();
}

void TCustomFacesManagerForm::btDelClick()
{
    const auto selected = lvMyFace->selectedItems();
    if (selected.isEmpty())
        return;
    // Each row's position is read again after the earlier rows were deleted, and DeleteCustomFace
    // takes that custom-list position; the face's picture, small and preview files are removed
    // with it.
    for (QTreeWidgetItem* row : selected) {
        const int p = lvMyFace->indexOfTopLevelItem(row);
        const int at = fConfig.DefaultFaceCount + p;
        if (at >= 0 && at < int(fConfig.FaceList.size())) {
            // The shared pointer is copied first so the file name stays readable after the config
            // drops the entry.
            const std::shared_ptr<TFace> face = fConfig.FaceList[size_t(at)].Face;
            fConfig.DeleteCustomFace(p);
            if (face) {
                QFile::remove(face->FileName);
                QFile::remove(FaceRules::SmallFile(face->FileName));
                QFile::remove(FaceRules::PreviewFile(face->FileName));
            }
        }
        delete row;
    }
    Save();
    UpdateButtons();
}

void TCustomFacesManagerForm::Move(int delta)
{
    QTreeWidgetItem* row = lvMyFace->currentItem();
    if (!row)
        return;
    const int p = lvMyFace->indexOfTopLevelItem(row);
    // The config decides whether the move is possible, for example not the first row upward; when
    // it refuses, the list is left untouched.
    if (!fConfig.MoveCustomFace(p, delta))
        return;
    // The row is taken out and put back at its new place, then made the only current and selected
    // row so the buttons follow it.
    lvMyFace->takeTopLevelItem(p);
    lvMyFace->insertTopLevelItem(p + delta, row);
    lvMyFace->clearSelection();
    lvMyFace->setCurrentItem(row);
    row->setSelected(true);
    UpdateButtons();
    Save();
}

void TCustomFacesManagerForm::btRenameClick()
{
    QTreeWidgetItem* row = lvMyFace->currentItem();
    if (!row || fModify)
        return;
    const int at = fConfig.DefaultFaceCount + lvMyFace->indexOfTopLevelItem(row);
    // A row not in the list gives -1 and so an index below DefaultFaceCount, which stops here.
    if (at < fConfig.DefaultFaceCount || at >= int(fConfig.FaceList.size()))
        return;
    const std::shared_ptr<TFace> face = fConfig.FaceList[size_t(at)].Face;
    fModify = new TModifyFaceForm(fHost, fConfig, face, this);
    QPointer<QTreeWidget> list(lvMyFace);
    // On success the row shows the changed name and shortcut; a cancel only frees fModify for the
    // next dialog.
    fModify->OnDone = [this, row, face](bool ok) {
        fModify = nullptr;
        if (!ok)
            return;
        row->setText(1, face->Name);
        row->setText(2, face->ShortCut);
        // A change is written at once, like every other change of the list.
        Save();
    };
    fModify->show();
}
