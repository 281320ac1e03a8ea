// Custom face import, the face pickers and the custom face manager.
#include "NoticeFixture.h"

#include "chat/faces/AddFaceForm.h"
#include "chat/faces/CustomFacesManagerForm.h"
#include "chat/faces/FaceRules.h"
#include "chat/faces/SelFaceForm.h"
#include "chat/notices/MessageBoxes.h"
#include "platform/AnsiText.h"

#include <QBuffer>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

// A JPEG of the given colour padded to exactly `size` bytes (bytes after the
// end marker are ignored by readers); size 0 leaves it as encoded.
QByteArray Jpeg(QColor colour, qint64 size = 0, QSize dims = QSize(40, 30))
{
    // Encodes a plain colour as a JPEG at quality 90; zero bytes are added only when size is
    // larger than the encoded length, otherwise the bytes stay as encoded.
    QImage image(dims, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 90);
    if (size > bytes.size())
        bytes.append(QByteArray(int(size - bytes.size()), '\0'));
    return bytes;
}

// Same as Jpeg for any format the image writer knows, with no padding.
QByteArray Encoded(QColor colour, const char* format, QSize dims = QSize(40, 30))
{
    QImage image(dims, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

}  // namespace

class FacesTest : public NoticeTest {
protected:
    void SetUp() override
    {
        NoticeTest::SetUp();
        fUser = fTemp.path() + QStringLiteral("/user/");
        QDir().mkpath(fUser);
        // System faces come from the source tree's data folder and custom faces go to the
        // temporary user folder, so the test never touches a real face list.
        fConfig = std::make_unique<TFacesConfig>(
            TConfigFolders{QStringLiteral(QX_SOURCE_DIR "/data/GXQM/"), fUser});
        fConfig->LoadFacesConfig();
        // Counts below subtract DefaultFaceCount, so the system faces must load for those counts
        // to mean anything.
        ASSERT_GT(fConfig->DefaultFaceCount, 0);
        fHost.Faces = fConfig.get();
        fPictures = fTemp.path() + QStringLiteral("/pictures/");
        QDir().mkpath(fPictures);
    }
    void TearDown() override
    {
        // Refusal paths can leave message boxes and skinned dialogs open; closing them keeps them
        // from reaching the next test.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QMessageBox*>(w) || qobject_cast<TQuorvixSkinForm*>(w))
                w->close();
    }

    QString Picture(const QString& name, const QByteArray& bytes)
    {
        const QString path = fPictures + name;
        EXPECT_TRUE(qxtest::WriteFileBytes(path, bytes));
        return path;
    }
    // Custom faces follow the system faces in FaceList, so the count is the total minus the
    // defaults.
    int CustomCount() const { return int(fConfig->FaceList.size()) - fConfig->DefaultFaceCount; }
    QStringList MyFacesFiles() const
    {
        return QDir(fConfig->MyFacesFolder()).entryList(QDir::Files, QDir::Name);
    }
    // The add dialog run on files: returns whether it closed with OK.
    std::optional<bool> Add(const QStringList& files, bool autoShortCut = false, bool noShortCut = false)
    {
        auto* form = new TAddFaceForm(&fHost, *fConfig);
        auto result = std::make_shared<std::optional<bool>>();
        form->OnDone = [result](bool ok) { *result = ok; };
        form->show();
        form->ChooseFiles(files);
        form->cbAutoShortCut->setChecked(autoShortCut);
        if (noShortCut)
            form->edShortCut->clear();
        form->btOK->click();
        // The form is kept only when it stayed open, and the QPointer turns null if that form is
        // later deleted.
        fLastAdd = *result ? nullptr : form;
        return *result;
    }
    // Returns the text of the shown message box and closes it; an empty string means no box was
    // shown, which is what the rows with QString() expect.
    QString SummaryShown()
    {
        QMessageBox* box = FindMessageBox();
        const QString text = box ? box->text() : QString();
        if (box)
            box->close();
        return text;
    }

    QString fUser, fPictures;
    std::unique_ptr<TFacesConfig> fConfig;
    QPointer<TAddFaceForm> fLastAdd;
};

TEST_F(FacesTest, ImportRulesTable)
{
    struct Case {
        const char* what;
        QStringList files;
        bool autoShortCut;
        int added;
        QString summary;
    };
    // 600 KB is over the 512 KB limit; 524288 bytes is exactly 512 * 1024 and must be accepted.
    const QString big = Picture(QStringLiteral("big.jpg"), Jpeg(Qt::red, 600 * 1024));
    const QString exact = Picture(QStringLiteral("exact.jpg"), Jpeg(Qt::green, 524288));
    // A 1 x 1 GIF (Qt writes no GIF).
    const QString gif = Picture(QStringLiteral("anim.gif"),
                                QByteArray::fromHex("4749463839610100010080000" "0ff000000000021f9040000000000"
                                                    "2c00000000010001000002024401003b"));
    const QString a = Picture(QStringLiteral("longname_a.jpg"), Jpeg(Qt::yellow));
    const QString b = Picture(QStringLiteral("longname_b.jpg"), Jpeg(Qt::cyan));
    const QString junk = Picture(QStringLiteral("junk.jpg"), QByteArray("not a picture at all"));
    // Rows run in order on the same face list, so later rows depend on earlier ones: the "same
    // picture again" row finds exact and gif already added by rows 2 and 3.
    const Case cases[] = {
        {"600 KB is refused", {big}, false, 0, QStringLiteral("1 个图片文件尺寸超出限定大小，最大尺寸为512K\r")},
        {"exactly 512 KB is accepted", {exact}, false, 1, QString()},
        {"GIF accepted", {gif}, false, 1, QString()},
        {"the same picture again, among several", {exact, gif}, false, 0, QStringLiteral("2 个表情已存在\r")},
        {"shared automatic shortcut", {a, b}, true, 1, QStringLiteral("1 个表情快捷方式冲突\r")},
        {"unreadable picture", {junk}, false, 0, QStringLiteral("1 个文件不是可读取的图片\r")},
    };
    for (const Case& c : cases) {
        const int before = CustomCount();
        const auto ok = Add(c.files, c.autoShortCut);
        ASSERT_TRUE(ok.has_value()) << c.what;
        EXPECT_TRUE(*ok) << c.what;
        EXPECT_EQ(CustomCount() - before, c.added) << c.what;
        EXPECT_EQ(SummaryShown(), c.summary) << c.what;
    }
    // Files: three faces, GIF without a preview; nothing of the junk file.
    const QString gifMd5 = TFaceImporter::FileMD5(gif);
    EXPECT_TRUE(QFile::exists(fConfig->MyFacesFolder() + gifMd5 + QStringLiteral(".gif")));
    EXPECT_TRUE(QFile::exists(fConfig->MyFacesFolder() + gifMd5 + QStringLiteral("_SmallBMP.BMP")));
    EXPECT_FALSE(QFile::exists(fConfig->MyFacesFolder() + gifMd5 + QStringLiteral("_PreviewBMP.BMP")));
    const QString exactMd5 = TFaceImporter::FileMD5(exact);
    EXPECT_TRUE(QFile::exists(fConfig->MyFacesFolder() + exactMd5 + QStringLiteral("_PreviewBMP.BMP")));
    // exact and the longname face each have a picture, a small bitmap and a preview (3 + 3), and
    // the GIF has only a picture and a small bitmap (2).
    EXPECT_EQ(MyFacesFiles().size(), 3 + 3 + 2) << MyFacesFiles().join(' ').toStdString();
    // a and b both get the automatic shortcut "longname", so the second one is refused as a
    // conflict and the face that was added carries it.
    EXPECT_EQ(fConfig->FaceList.back().Face->ShortCut, QStringLiteral("longname"));
}

TEST_F(FacesTest, BitmapIsStoredUnderItsJpegDigest)
{
    const QString bmp = Picture(QStringLiteral("photo.bmp"), Encoded(QColor(10, 120, 200), "BMP", QSize(300, 200)));
    ASSERT_EQ(Add({bmp}), std::optional<bool>(true));
    ASSERT_EQ(CustomCount(), 1);
    const TFace& face = *fConfig->FaceList.back().Face;
    EXPECT_TRUE(face.FileName.endsWith(QStringLiteral(".JPG")));
    // The stored name is the MD5 of the stored JPEG itself, which differs from the digest of the
    // BMP the user picked.
    EXPECT_EQ(TFaceImporter::FileMD5(face.FileName), face.MD5Code);
    EXPECT_EQ(QFileInfo(face.FileName).fileName(), face.MD5Code + QStringLiteral(".JPG"));
    EXPECT_NE(face.MD5Code, TFaceImporter::FileMD5(bmp));
    // The preview keeps the shape: 92 x 61 in a 92 x 92 bitmap.
    EXPECT_EQ(QImage(FaceRules::PreviewFile(face.FileName)).size(), QSize(92, 92));
}

TEST_F(FacesTest, OneFileRefusalsKeepTheDialogOpen)
{
    const QString pic = Picture(QStringLiteral("smile.jpg"), Jpeg(Qt::magenta));
    ASSERT_EQ(Add({pic}), std::optional<bool>(true));
    // The same picture alone: "此表情已存在", the dialog stays.
    EXPECT_FALSE(Add({pic}, false, true).has_value());
    EXPECT_NE(FindMessageBox(QStringLiteral("此表情已存在")), nullptr);
    SummaryShown();
    ASSERT_TRUE(fLastAdd);
    fLastAdd->close();

    // A system face's shortcut in another letter case.
    const QString other = Picture(QStringLiteral("other.jpg"), Jpeg(Qt::darkGreen));
    auto* form = new TAddFaceForm(&fHost, *fConfig);
    form->show();
    form->ChooseFiles({other});
    // Both the shortcut and the name default to the file's base name.
    EXPECT_EQ(form->edShortCut->text(), QStringLiteral("other"));
    EXPECT_EQ(form->edName->text(), QStringLiteral("other"));
    // The first system face's shortcut in upper case is still refused, because shortcuts are
    // compared without regard to letter case.
    form->edShortCut->setText(fConfig->FaceList[0].Face->ShortCut.toUpper());
    form->btOK->click();
    EXPECT_NE(FindMessageBox(QStringLiteral("指定的表情快捷方式已存在")), nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(CustomCount(), 1);
    SummaryShown();

    // The name is cut to 20 CP936 bytes while typing, on a character boundary.
    form->edName->clear();
    // Keys are sent one at a time so the length limit is applied while typing.
    for (const QChar c : QStringLiteral("a一二三四五六七八九十"))
        QTest::sendKeyEvent(QTest::Click, form->edName, Qt::Key_unknown, QString(c), Qt::NoModifier);
    // "a" is 1 byte and each of the nine characters is 2 bytes, 19 in all; the tenth character
    // would make 21, so it is dropped whole.
    EXPECT_EQ(form->edName->text(), QStringLiteral("a一二三四五六七八九"));
    EXPECT_LE(AnsiLength(form->edName->text()), 20);
    form->close();
}

TEST_F(FacesTest, ManagerRenamesMovesAndDeletesSurviveARestart)
{
    // Three custom faces are added in order one, two, three.
    for (const auto& [name, colour] : {std::pair{"one.jpg", QColor(Qt::red)}, std::pair{"two.jpg", QColor(Qt::green)},
                                       std::pair{"three.jpg", QColor(Qt::blue)}})
        ASSERT_EQ(Add({Picture(QString::fromLatin1(name), Jpeg(colour))}), std::optional<bool>(true));
    auto* manager = new TCustomFacesManagerForm(&fHost, *fConfig);
    manager->show();
    ASSERT_EQ(manager->lvMyFace->topLevelItemCount(), 3);
    EXPECT_EQ(manager->lvSystemFace->topLevelItemCount(), fConfig->DefaultFaceCount);

    // System tab: nothing to edit; back on the custom tab "添加" is on.
    manager->ToolButton1->click();
    EXPECT_FALSE(manager->btAdd->isEnabled());
    manager->ToolButton2->click();
    EXPECT_TRUE(manager->btAdd->isEnabled());
    // Nothing is selected yet, so there is nothing to delete.
    EXPECT_FALSE(manager->btDel->isEnabled());

    // The first face cannot move up; moving it down swaps it with the second.
    manager->lvMyFace->setCurrentItem(manager->lvMyFace->topLevelItem(0));
    EXPECT_FALSE(manager->btUp->isEnabled());
    EXPECT_TRUE(manager->btDown->isEnabled());
    manager->btDown->click();
    // Column 1 holds the name; after the swap the order is two, one, three.
    EXPECT_EQ(manager->lvMyFace->topLevelItem(0)->text(1), QStringLiteral("two"));

    // Renamed to a system shortcut in another case: refused; to a new one: saved at once.
    manager->lvMyFace->setCurrentItem(manager->lvMyFace->topLevelItem(2));
    manager->btRename->click();
    TModifyFaceForm* modify = manager->ModifyDialog();
    ASSERT_NE(modify, nullptr);
    modify->edShortCut->setText(fConfig->FaceList[1].Face->ShortCut.toUpper());
    modify->btOK->click();
    EXPECT_NE(FindMessageBox(QStringLiteral("指定的表情快捷方式已存在")), nullptr);
    SummaryShown();
    modify->edShortCut->setText(QStringLiteral(":3"));
    modify->edName->setText(QStringLiteral("三号"));
    modify->btOK->click();
    EXPECT_EQ(manager->lvMyFace->topLevelItem(2)->text(1), QStringLiteral("三号"));

    // Delete the middle one ("one"): its files go too.
    const QString oneFile = fConfig->FaceList[size_t(fConfig->DefaultFaceCount + 1)].Face->FileName;
    // The selection is cleared first so that only the middle item is deleted.
    manager->lvMyFace->clearSelection();
    manager->lvMyFace->setCurrentItem(manager->lvMyFace->topLevelItem(1));
    manager->btDel->click();
    EXPECT_FALSE(QFile::exists(oneFile));
    EXPECT_FALSE(QFile::exists(FaceRules::SmallFile(oneFile)));
    manager->close();

    // A fresh config reads back only what was saved, which is how the test shows the changes
    // outlive a restart.
    TFacesConfig again(TConfigFolders{QStringLiteral(QX_SOURCE_DIR "/data/GXQM/"), fUser});
    again.LoadFacesConfig();
    ASSERT_EQ(int(again.FaceList.size()) - again.DefaultFaceCount, 2);
    EXPECT_EQ(again.FaceList[size_t(again.DefaultFaceCount)].Face->Name, QStringLiteral("two"));
    EXPECT_EQ(again.FaceList[size_t(again.DefaultFaceCount + 1)].Face->Name, QStringLiteral("三号"));
    EXPECT_EQ(again.FaceList[size_t(again.DefaultFaceCount + 1)].Face->ShortCut, QStringLiteral(":3"));
    EXPECT_TRUE(QFile::exists(again.FaceList.back().Face->FileName));
}

class PickerTest : public FacesTest {
protected:
    // The face list replaced by n faces of distinct colours; face 5 has no
    // name and no shortcut.
    void MakeFaces(int n)
    {
        // With DefaultFaceCount set to 0, every face in the list counts as custom.
        fConfig->FaceList.clear();
        fConfig->DefaultFaceCount = 0;
        for (int i = 0; i < n; ++i) {
            const QString file = fPictures + QStringLiteral("f%1.png").arg(i);
            // Face 7 is 200 x 100 so the preview test can check how a wide picture is scaled.
            QImage image(i == 7 ? QSize(200, 100) : QSize(40, 40), QImage::Format_RGB32);
            image.fill(QColor::fromHsv((i * 37) % 360, 200, 200));
            image.save(file);
            const QString name = i == 5 ? QString() : QStringLiteral("脸%1").arg(i);
            const QString shortCut = i == 5 ? QString() : QStringLiteral("/:%1").arg(i);
            fConfig->FaceList.push_back({shortCut, std::make_shared<TFace>(file, shortCut, name, QString())});
        }
    }
    QPoint CellCentre(int c) const { return FaceRules::CellBox(c).center(); }
};

TEST_F(PickerTest, PagesAndTheirCache)
{
    MakeFaces(100);
    TSelFaceForm picker(&fHost, *fConfig);
    // A page holds 91 cells, so 100 faces make 2 pages and the second page holds 9 faces.
    EXPECT_EQ(picker.PageCount(), 2);
    EXPECT_EQ(picker.lblPage->text(), QStringLiteral("1/2"));
    EXPECT_EQ(picker.CellsDrawn(), 91);
    // Drawing page 1 writes its cache file.
    EXPECT_TRUE(QFile::exists(FaceRules::PageCacheFile(fConfig->CacheFacesFolder(), 1)));
    picker.spbLast->click();
    EXPECT_EQ(picker.lblPage->text(), QStringLiteral("2/2"));
    EXPECT_TRUE(picker.spbPrev->isEnabled() && picker.spbFirst->isEnabled());
    EXPECT_FALSE(picker.spbNext->isEnabled() || picker.spbLast->isEnabled());
    // Page 2: faces 92..100 in the first nine cells, white boxes after.
    const QImage page = picker.PageImage();
    // Cells are counted from 0 here, so cells 0 to 8 hold the 9 faces of page 2 and cell 9 is the
    // first empty white box.
    EXPECT_NE(page.pixelColor(CellCentre(8)), QColor(Qt::white));
    EXPECT_EQ(page.pixelColor(CellCentre(9)), QColor(Qt::white));
    const int drawn = picker.CellsDrawn();
    // Both pages come from their cache now.
    picker.spbFirst->click();
    picker.spbNext->click();
    // The count does not grow, because both pages were read from their cache files.
    EXPECT_EQ(picker.CellsDrawn(), drawn);
    // Saving the faces empties the cache: the page is drawn afresh.
    fConfig->SaveFacesConfig();
    EXPECT_FALSE(QFile::exists(FaceRules::PageCacheFile(fConfig->CacheFacesFolder(), 1)));
    picker.ResetPages();
    EXPECT_EQ(picker.CurrentPage(), 1);
    // Exactly one more page of 91 cells was drawn.
    EXPECT_EQ(picker.CellsDrawn(), drawn + 91);

    // 91 faces fill one page exactly, so no second page appears.
    MakeFaces(91);
    fConfig->SaveFacesConfig();
    picker.ResetPages();
    EXPECT_EQ(picker.lblPage->text(), QStringLiteral("1/1"));
}

TEST_F(PickerTest, HoverPreviewSideHintAndClicks)
{
    MakeFaces(100);
    TSelFaceForm picker(&fHost, *fConfig);
    std::vector<int> inserted;
    // The target records each position it is given; the picker closes after a face is inserted.
    picker.SetTarget([&](const TFace&, int position) { inserted.push_back(position); });
    picker.show();
    QWidget* grid = picker.imgFaces();

    QTest::mouseMove(grid, CellCentre(1));
    EXPECT_TRUE(picker.pnlPreview->isVisible());
    EXPECT_TRUE(picker.PreviewAtRight());        // a left column: preview on the right
    QTest::mouseMove(grid, CellCentre(6));
    EXPECT_TRUE(picker.PreviewAtRight());        // middle: stays
    QTest::mouseMove(grid, CellCentre(7));       // 200 x 100 picture: 92 x 46, centred vertically
    EXPECT_EQ(picker.imgPreview->geometry(), QRect(2, 25, 92, 46));
    QTest::mouseMove(grid, CellCentre(12));
    EXPECT_FALSE(picker.PreviewAtRight());       // a right column: preview on the left
    EXPECT_EQ(picker.imgPreview->geometry(), QRect(28, 28, 40, 40));  // natural size, centred
    EXPECT_TRUE(qxtest::WaitFor([&] { return picker.HintWindow->isVisible(); }, 3000));
    // The hint shows the face's name, a space, then its shortcut.
    EXPECT_EQ(picker.HintWindow->text(), QStringLiteral("脸12 /:12"));

    // No name and no shortcut: a preview but no hint.
    QTest::mouseMove(grid, CellCentre(5));
    EXPECT_TRUE(picker.pnlPreview->isVisible());
    // Face 5 has neither a name nor a shortcut, so the hint timer is not started.
    EXPECT_TRUE(picker.HitTimer.isActive() == false);

    // An empty box on the last page neither inserts nor closes.
    picker.spbLast->click();
    // Cell 50 on page 2 is past its 9 faces, so the box is empty.
    QTest::mousePress(grid, Qt::LeftButton, {}, CellCentre(50));
    EXPECT_TRUE(inserted.empty());
    EXPECT_TRUE(picker.isVisible());
    QTest::mousePress(grid, Qt::LeftButton, {}, CellCentre(2));
    // Cell 2 on page 2 is face index 91 + 2 = 93.
    EXPECT_EQ(inserted, std::vector<int>{93});
    EXPECT_FALSE(picker.isVisible());
}

TEST_F(PickerTest, RoomPickerDifferences)
{
    MakeFaces(20);
    // A room picker made with no room window.
    TRoomFaceForm room(&fHost, *fConfig, nullptr);
    // Unlike the main picker, it has no face manager button and does not stay on top.
    EXPECT_EQ(room.spbFaceManager, nullptr);
    EXPECT_FALSE(room.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Without a room window a click inserts nothing but still closes.
    room.show();
    QTest::mousePress(room.imgFaces(), Qt::LeftButton, {}, CellCentre(1));
    EXPECT_FALSE(room.isVisible());
    // An empty box closes it too.
    std::vector<int> inserted;
    room.SetTarget([&](const TFace&, int position) { inserted.push_back(position); });
    room.show();
    // Only 20 faces, so cell 60 is empty; unlike the main picker, the room picker closes anyway.
    QTest::mousePress(room.imgFaces(), Qt::LeftButton, {}, CellCentre(60));
    EXPECT_FALSE(room.isVisible());
    EXPECT_TRUE(inserted.empty());
    room.show();
    QTest::mousePress(room.imgFaces(), Qt::LeftButton, {}, CellCentre(3));
    // A single page, so cell 3 is face index 3.
    EXPECT_EQ(inserted, std::vector<int>{3});
}
