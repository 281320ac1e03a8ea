/*
 * Runs the add-face dialog in three steps: the browse button's file dialog hands its selection to
 * ChooseFiles, which switches the form between single-file and multi-file mode, then 确定 builds one
 * face per file through fImporter and imports them all in one call. The single-file path checks
 * the shortcut and a duplicate before importing and keeps the dialog open when either fails; the
 * multi-file path takes whatever MakeFace returns. Finish(true) ends the dialog once the import
 * has run.
 */
#include "chat/faces/AddFaceForm.h"

#include "chat/faces/FaceRules.h"
#include "chat/notices/MessageBoxes.h"
#include "ui/controls/QuorvixButton.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TAddFaceForm::TAddFaceForm(INoticeHost* host, TFacesConfig& config, QWidget* owner)
    : TFaceDialog(host, QStringLiteral("添加表情"), owner), fConfig(config), fImporter(config)
{

    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("请提供下列必须信息以创建并添加您的自定义表情"), this);
    heading->setStyleSheet(QStringLiteral("color:#0000FF"));
    layout->addWidget(heading);
    layout->addWidget(new QLabel(QStringLiteral("1.  指定计算机上的图片文件(可多选)"), this));
    layout->addWidget(new QLabel(QStringLiteral("(可选择的格式为JPG、GIF和BMP的图片文件,大小不能超过500KB)"), this));
    auto* fileRow = new QHBoxLayout();
    edFileNames = new QLineEdit(this);
    edFileNames->setReadOnly(true);
    btBrowse = new TQuorvixButton(this);
    btBrowse->setText(QStringLiteral("查找图片..."));
    fileRow->addWidget(edFileNames, 1);
    fileRow->addWidget(btBrowse);
    layout->addLayout(fileRow);
    layout->addWidget(new QLabel(QStringLiteral("2.  为您的表情键入快捷方式，最多可输入8个字符(可选项)"), this));
    layout->addWidget(new QLabel(QStringLiteral("例如: ^O^,不可与已存表情的快捷方式重复"), this));
    auto* shortRow = new QHBoxLayout();
    edShortCut = new QLineEdit(this);
    edShortCut->setMaxLength(FaceRules::MaxShortCut);
    cbAutoShortCut = new QCheckBox(QStringLiteral("使用文件名做为快捷方式"), this);
    // Both checkboxes stay hidden until ChooseFiles receives several files.
    cbAutoShortCut->hide();
    shortRow->addWidget(edShortCut, 1);
    shortRow->addWidget(cbAutoShortCut);
    layout->addLayout(shortRow);
    layout->addWidget(new QLabel(QStringLiteral("3.  为您的表情命名(可选项)"), this));
    auto* nameRow = new QHBoxLayout();
    edName = new QLineEdit(this);
    edName->setMaxLength(32);
    cbAutoName = new QCheckBox(QStringLiteral("使用文件名做为表情名称"), this);
    // File names serve as names by default, but not as shortcuts.
    cbAutoName->setChecked(true);
    cbAutoName->hide();
    nameRow->addWidget(edName, 1);
    nameRow->addWidget(cbAutoName);
    layout->addLayout(nameRow);
    auto* bottom = new QHBoxLayout();
    lblState = new QLabel(this);
    lblState->setTextFormat(Qt::PlainText);
    btOK = new TQuorvixButton(this);
    btOK->setText(QStringLiteral("确定"));
    btOK->setEnabled(false);
    btCancel = new TQuorvixButton(this);
    btCancel->setText(QStringLiteral("取消"));
    bottom->addWidget(lblState, 1);
    bottom->addWidget(btOK);
    bottom->addWidget(btCancel);
    layout->addLayout(bottom);

    // 确定 is usable only once a file is chosen, since ChooseFiles fills this field for every
    // non-empty choice.
    connect(edFileNames, &QLineEdit::textChanged, this, [this](const QString& t) { btOK->setEnabled(!t.isEmpty()); });
    // textEdited fires only for typing, not for setText, so putting back the cut name does not
    // trigger this again.
    connect(edName, &QLineEdit::textEdited, this, [this](const QString& t) {
        const QString cut = FaceRules::CutName(t);
        if (cut != t)
            edName->setText(cut);
    });
    connect(btBrowse, &QPushButton::clicked, this, [this] {
        // Opened without blocking and deleted on close; the chosen files arrive at ChooseFiles.
        auto* dialog = new QFileDialog(
            this, QString(), QString(),
            QStringLiteral("All (*.jpg *.jpeg *.bmp *.gif);;JPEG Image File (*.jpg);;JPEG Image File (*.jpeg);;"
                           "Bitmaps (*.bmp);;GIF Image File (*.gif)"));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setFileMode(QFileDialog::ExistingFiles);
        connect(dialog, &QFileDialog::filesSelected, this, &TAddFaceForm::ChooseFiles);
        dialog->open();
    });
    connect(btOK, &QPushButton::clicked, this, &TAddFaceForm::btOKClick);
    connect(btCancel, &QPushButton::clicked, this, [this] { Finish(false); });
    resize(416 + contentsMargins().left() + contentsMargins().right(),
           256 + contentsMargins().top() + contentsMargins().bottom());
    ChangeColor(host->UIColor());
}

void TAddFaceForm::ChooseFiles(const QStringList& files)
{
    // A cancelled or empty selection keeps the previous choice.
    if (files.isEmpty())
        return;
    fFiles = files;
    const bool one = files.size() == 1;
    edShortCut->setEnabled(one);
    edName->setEnabled(one);
    cbAutoShortCut->setVisible(!one);
    cbAutoName->setVisible(!one);
    if (one) {
        edFileNames->setText(files.first());
        const QString name = QFileInfo(files.first()).completeBaseName();
        edName->setText(FaceRules::CutName(name));
        // The shortcut is the first MaxShortCut characters of the uncut base name; "smile.big.gif"
        // gives the base name "smile.big".
        edShortCut->setText(name.left(FaceRules::MaxShortCut));
    } else {
        edFileNames->setText(QStringLiteral("选择了 %1 个文件").arg(files.size()));
        edName->clear();
        edShortCut->clear();
    }
}

void TAddFaceForm::btOKClick()
{
    if (fFiles.isEmpty())
        return;
    Faces.clear();
    if (fFiles.size() == 1) {
        const QString shortCut = edShortCut->text().trimmed();
        // An empty shortcut is never checked, and with several files no shortcut is checked here.
        if (!shortCut.isEmpty() && fImporter.ShortCutTaken(shortCut)) {
            ShowInfoBox(this, QStringLiteral("指定的表情快捷方式已存在"));
            return;
        }
        auto face = fImporter.MakeFace(fFiles.first(), shortCut, edName->text().trimmed());
        // The dialog stays open with its fields so the user can change them.
        if (!face) {
            ShowInfoBox(this, QStringLiteral("此表情已存在"));
            return;
        }
        Faces.push_back(std::move(face));
    } else {
        for (const QString& file : fFiles) {
            const QString name = cbAutoName->isChecked() ? QFileInfo(file).completeBaseName() : QString();
            // The shortcut comes from the name, so with 使用文件名做为表情名称 unchecked the shortcut is
            // empty even when its own box is checked.
            const QString shortCut = cbAutoShortCut->isChecked() ? name.left(FaceRules::MaxShortCut) : QString();
            // Refused faces are pushed too, keeping one entry per file.
            Faces.push_back(fImporter.MakeFace(file, shortCut, FaceRules::CutName(name)));
        }
    }
    // ImportFaces returns only when done, so the label is repainted at once for each step instead
    // of waiting for the event loop; i of n is the progress.
    fCounts = fImporter.ImportFaces(Faces, [this](int i, int n) {
        lblState->setText(QStringLiteral("保存表情图片... %1/%2").arg(i).arg(n));
        lblState->repaint();
    });
    lblState->clear();
    const QString summary = fCounts.Summary();
    // Shown over the parent, because this dialog finishes right after.
    if (!summary.isEmpty())
        ShowInfoBox(parentWidget(), summary);
    Finish(true);
}

TAddFaceForm* ShowAddFaceForPicture(INoticeHost* host, TFacesConfig& config, QWidget* owner, const QString& file)
{
    auto* form = new TAddFaceForm(host, config, owner);
    form->ChooseFiles({file});
    // The file is fixed, so browsing is turned off.
    form->btBrowse->setEnabled(false);
    form->show();
    return form;
}
