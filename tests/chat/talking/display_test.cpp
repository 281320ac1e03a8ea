// The face picker of the chat input, the display's picture menu, printing and
// saving the conversation, and the file-type pictures of transfer blocks.
#include "TalkingFixture.h"

#include "chat/faces/AddFaceForm.h"
#include "chat/faces/FaceRules.h"
#include "chat/display/ChatDisplay.h"
#include "chat/display/ChatHtml.h"
#include "chat/faces/SelFaceForm.h"
#include "ui/web/PrintPreviewForm.h"
#include "chat/notices/NoticeHost.h"
#include "chat/transfer/FileTypeIcon.h"
#include "engine/crypto/Md5.h"
#include "platform/AnsiText.h"
#include "suite/config/FacesConfig.h"
#include "ui/controls/QuorvixRichEdit.h"
#include "ui/web/BrowserHelpers.h"

#include <QAction>
#include <QBuffer>
#include <QLineEdit>
#include <QMenu>
#include <QApplication>
#include <QPointer>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

// The user's faces as the main window keeps them: the settings file of the
// user folder, the picker and the add-face dialog over it.
class TFaceKit : public INoticeHost {
public:
    // Builds the face settings from the source tree's data folder and the messenger's user folder,
    // and makes the messenger's face list a copy of the loaded faces. Two hooks tie the kit to the
    // messenger: every save of the settings copies the faces again, and the window's picture menu
    // reaches the add-face dialog through AddFace, which keeps the dialog in Added.
    TFaceKit(TTestMessenger& m)
        : fMessenger(m),
          Config(TConfigFolders{QStringLiteral(QX_SOURCE_DIR "/data/GXQM/"),
                                m.fClient.Settings().Folders().GetUserFolder()})
    {
        // Loading must come first, because Refresh copies Config.FaceList and
        // Config.DefaultFaceCount.
        Config.LoadFacesConfig();
        Refresh();
        // Installed after the first copy. Without it, a face added through the dialog would reach
        // Config but not a.fFaces, which the add-face test checks.
        Config.OnFacesSaved = [this] { Refresh(); };
        m.AddFace = [this](QWidget* window, const QString& file) {
            Added = ShowAddFaceForPicture(this, Config, window, file);
        };
    }
    // The messenger's hooks are cleared before the widgets go, so the messenger, which the fixture
    // keeps, never hands out a deleted picker or calls into a destroyed kit. A QPointer's data()
    // is null once its widget is gone, and deleting null does nothing, so each widget is deleted
    // at most once.
    ~TFaceKit() override
    {
        fMessenger.Picker = nullptr;
        fMessenger.AddFace = nullptr;
        delete Added.data();
        delete Picker.data();
    }
    // Until this is called, FacePicker() answers nullptr. The same pointer goes to the messenger
    // and to the QPointer, so the destructor can both clear and delete it.
    void MakePicker() { fMessenger.Picker = Picker = new TSelFaceForm(this, Config); }
    void Refresh()
    {
        // The list is cleared first so that each save replaces the copy rather than appending the
        // same faces again.
        fMessenger.fFaces.Faces.clear();
        for (const TFaceEntry& e : Config.FaceList)
            fMessenger.fFaces.Faces.push_back(*e.Face);
        // The count of default faces is passed on with the list, taken from
        // Config.DefaultFaceCount.
        fMessenger.fFaces.SystemCount = Config.DefaultFaceCount;
    }

    // The kit is the notice host of the picker and the dialog. Its program folder is the data
    // folder that Config reads, not the messenger's program folder.
    TQuorvixClient* Client() override { return &fMessenger.fClient; }
    QString ProgramFolder() override { return QStringLiteral(QX_SOURCE_DIR "/data/GXQM/"); }
    QString SkinName() override { return QStringLiteral("qxMainForm"); }
    TColor UIColor() override { return 0xC08040; }

    TTestMessenger& fMessenger;
    TFacesConfig Config;
    // Each QPointer becomes null when its widget is destroyed, so a test can check faces.Added to
    // see whether the dialog opened.
    QPointer<TSelFaceForm> Picker;
    QPointer<TAddFaceForm> Added;
};

// Returns an empty array when the file cannot be opened, so a comparison against a missing file
// fails instead of stopping the test.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// Worked case: a button at (500,600), 24 wide, has its centre at x=512. Half the picker's width is
// 421/2=210, so x=302, and y=600-256=344 above it. At y=100 there is no room above, so the picker
// goes below the button at 100+24=124. At x=2 the left edge comes out negative and is raised to 1.
// On the right, x is limited to 1280-1-421=858. In the second work area, y=300-256=44 is above its
// top at 100, so the picker goes below at 324.
TEST(FacePickerPlaceTest, CentredOnTheButtonAboveWhenThereIsRoomInsideTheWorkArea)
{
    const QSize picker(421, 256);
    const QRect work(0, 0, 1280, 1000);
    struct Case {
        QRect button;
        QRect work;
        QPoint expected;
    } cases[] = {
        {QRect(500, 600, 24, 24), work, QPoint(500 + 12 - 210, 600 - 256)},  // centred, above
        {QRect(500, 100, 24, 24), work, QPoint(302, 124)},                   // no room above: below
        {QRect(500, 256, 24, 24), work, QPoint(302, 0)},                     // exactly fits above
        {QRect(2, 600, 24, 24), work, QPoint(1, 344)},                       // left edge at least 1
        {QRect(1270, 600, 8, 24), work, QPoint(1280 - 1 - 421, 344)},        // right edge inside
        {QRect(1500, 700, 24, 24), QRect(1280, 100, 1280, 900), QPoint(1302, 444)},  // second screen
        {QRect(1290, 300, 24, 24), QRect(1280, 100, 1280, 900), QPoint(1281, 324)},
    };
    // The button's position is printed on failure to tell the cases apart.
    for (const Case& c : cases)
        EXPECT_EQ(FaceRules::PickerPlace(c.button, picker, c.work), c.expected) << c.button.x() << "," << c.button.y();
}

TEST_F(TalkingTest, FaceChosenInThePickerIsSentAndShownByThePeer)
{
    TTestMessenger& a = Messenger(QStringLiteral("alice"));
    TTestMessenger& b = Messenger(QStringLiteral("bob"));
    TFaceKit faces(a);
    TFaceKit peerFaces(b);
    faces.MakePicker();
    // The test picks the third face (index 2), so at least three default faces are needed.
    ASSERT_GT(faces.Config.DefaultFaceCount, 2);
    ASSERT_TRUE(SeesOnline(a, {QStringLiteral("bob")}));
    TTalkingForm* toB = OpenTalkingFormById(&a, QStringLiteral("bob"), true);
    ASSERT_TRUE(WaitLoaded(toB));

    QToolButton* button = toB->FaceButton();
    ASSERT_TRUE(button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(qxtest::WaitFor([&] { return faces.Picker->isVisible(); }));
    // Global coordinates, because PickerPlace is given the screen's available area, which is in
    // screen coordinates.
    const QRect buttonRect(button->mapToGlobal(QPoint(0, 0)), button->size());
    EXPECT_EQ(faces.Picker->pos(),
              FaceRules::PickerPlace(buttonRect, faces.Picker->size(), button->screen()->availableGeometry()));

    // The third face: cell 2 of page 1.
    const QRect cell = FaceRules::CellBox(2);
    // The click lands at the centre of cell 2's box in the picker's image.
    QTest::mouseClick(faces.Picker->imgFaces(), Qt::LeftButton, {}, cell.center());
    EXPECT_TRUE(qxtest::WaitFor([&] { return !faces.Picker->isVisible(); }));
    // Choosing a face closes the picker and puts exactly one face, with index 2, into the input.
    ASSERT_EQ(toB->RichEdInputer()->GetFaces().size(), 1u);
    EXPECT_EQ(toB->RichEdInputer()->GetFaces()[0].FaceIndex, 2);

    QTest::keyClicks(toB->RichEdInputer(), QStringLiteral(" ok"));
    QTest::keyClick(toB->RichEdInputer(), Qt::Key_Return);
    // Bob has no window open, so the message is held as unread until his window opens.
    ASSERT_TRUE(qxtest::WaitFor([&] { return b.UnreadCount(QStringLiteral("alice")) == 1; }));
    TTalkingForm* toA = OpenTalkingFormById(&b, QStringLiteral("alice"), true);
    ASSERT_TRUE(BodyContains(toA, QStringLiteral("ok")));
    // The picture's src is a file URL on Bob's side. Comparing canonical paths lets two spellings
    // of the same file match.
    const QString src = Eval(toA, QStringLiteral("document.body.children[1].querySelector('img').getAttribute('src')"))
                            .toString();
    EXPECT_EQ(QFileInfo(QUrl(src).toLocalFile()).canonicalFilePath(),
              QFileInfo(faces.Config.FaceList[2].Face->FileName).canonicalFilePath());
    // The shortcut travelled, not the picture's path.
    EXPECT_FALSE(BodyText(toA).contains(faces.Config.FaceList[2].Face->ShortCut));

    // A second window takes the picker over; the first gets nothing more.
    TTalkingForm* toC = OpenTalkingFormById(&a, QStringLiteral("carol"), true);
    // The picker is a single widget, so opening it from toC moves it to that window.
    ASSERT_TRUE(WaitLoaded(toC));
    QTest::mouseClick(toC->FaceButton(), Qt::LeftButton);
    ASSERT_TRUE(qxtest::WaitFor([&] { return faces.Picker->isVisible(); }));
    // An empty cell of the last page neither inserts nor closes.
    faces.Picker->SetPage(faces.Picker->PageCount());
    // The count of faces on the last page. Cells are numbered from 0, so CellBox(used) is the
    // first empty cell; for example, with PerPage+5 faces, cell 5 is empty. A result of 0 would
    // mean a full last page with no empty cell to click, hence the assert.
    const int used = int(faces.Config.FaceList.size()) % FaceRules::PerPage;
    ASSERT_GT(used, 0);
    QTest::mouseClick(faces.Picker->imgFaces(), Qt::LeftButton, {}, FaceRules::CellBox(used).center());
    EXPECT_TRUE(faces.Picker->isVisible());
    // Cell 0 of the last page holds a face, so this click inserts it and closes the picker.
    QTest::mouseClick(faces.Picker->imgFaces(), Qt::LeftButton, {}, FaceRules::CellBox(0).center());
    EXPECT_TRUE(qxtest::WaitFor([&] { return !faces.Picker->isVisible(); }));
    // Only toC gets the face, and toB's input stays empty: the picker answers only the window that
    // opened it last.
    EXPECT_EQ(toC->RichEdInputer()->GetFaces().size(), 1u);
    EXPECT_TRUE(toB->RichEdInputer()->GetFaces().empty());
}

class DisplayMenuTest : public TalkingTest {
protected:
    // A picture of the window's picture list, as pasting stores it.
    TFace AddPicture(TTestMessenger& m)
    {
        // The picture is stored as a JPG named by the MD5 hex of its bytes. Adding it to the
        // messenger's Pictures is what lets an [IMG:md5] tag in a message show this file.
        QImage img(24, 16, QImage::Format_RGB32);
        img.fill(Qt::darkCyan);
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        img.save(&buffer, "JPG");
        TFace face;
        face.MD5Code = Md5Hex(data);
        face.FileName = fTemp.path() + QStringLiteral("/pictures/") + face.MD5Code + QStringLiteral(".JPG");
        // The pictures folder does not exist in a fresh temporary folder. EXPECT is used rather
        // than ASSERT because googletest's ASSERT macros work only in functions that return void.
        QDir().mkpath(QFileInfo(face.FileName).path());
        EXPECT_TRUE(qxtest::WriteFileBytes(face.FileName, data));
        m.fFaces.Pictures.push_back(face);
        return face;
    }
    // A right click as the page sees it: the element's own handler, then the body's.
    static void RightClick(TTalkingForm* f, const QString& selector)
    {
        // The event bubbles, so the body's handler runs after the element's own. The trailing ",1"
        // gives the script a plain result for Eval.
        Eval(f, QStringLiteral("document.querySelector(\"%1\").dispatchEvent("
                               "new MouseEvent('contextmenu',{bubbles:true,cancelable:true})),1")
                    .arg(selector));
    }
};

TEST_F(DisplayMenuTest, PictureItemsSaveThePictureAndAddItAsAFace)
{
    TTestMessenger& a = Messenger(QStringLiteral("alice"));
    TFaceKit faces(a);
    TTalkingForm* toB = OpenTalkingFormById(&a, QStringLiteral("bob"), true);
    ASSERT_TRUE(WaitLoaded(toB));
    const TFace pic = AddPicture(a);
    toB->AppendMessageHtml(QStringLiteral("A"), a.fSettings.MessageFont, false, false, 45000.5,
                           QStringLiteral("look [IMG:") + pic.MD5Code + QStringLiteral("] here"), false);
    // Waiting for the text ensures the block is in the page before the right clicks look for it.
    ASSERT_TRUE(BodyContains(toB, QStringLiteral("here")));

    // On the body: a menu without the picture items.
    RightClick(toB, QStringLiteral("body"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return toB->DisplayMenu()->isVisible(); }));
    // With no picture under the mouse, both picture items are disabled.
    EXPECT_FALSE(toB->SaveImageAsAction()->isEnabled());
    EXPECT_FALSE(toB->AddImageToCustomFacesAction()->isEnabled());
    toB->DisplayMenu()->close();

    // On the picture: both items, for its file.
    RightClick(toB, QStringLiteral("img[oncontextmenu]"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return toB->DisplayMenu()->isVisible(); }));
    EXPECT_TRUE(toB->SaveImageAsAction()->isEnabled());
    EXPECT_TRUE(toB->AddImageToCustomFacesAction()->isEnabled());
    // The picture's handler records which file was clicked, and it is the stored JPG.
    EXPECT_EQ(toB->PictureUnderMouse(), pic.FileName);
    toB->DisplayMenu()->close();

    // "图片另存为": the file name offered, an existing file overwritten.
    const QString target = fTemp.path() + QStringLiteral("/saved.jpg");
    // Writing a file there first shows that saving replaces it.
    ASSERT_TRUE(qxtest::WriteFileBytes(target, "old"));
    QString offered;
    // ChooseSaveFile stands in for the save dialog. It receives the suggested name and returns the
    // path to write.
    toB->ChooseSaveFile = [&](const QString& suggested) {
        offered = suggested;
        return target;
    };
    toB->SaveImageAsAction()->trigger();
    // The suggested name is the picture's own file name, its MD5 hex plus ".JPG".
    EXPECT_EQ(offered, pic.MD5Code + QStringLiteral(".JPG"));
    EXPECT_EQ(ReadAll(target), ReadAll(pic.FileName));
    // A folder that cannot be written says so.
    QStringList boxes;
    // OnMessage stands in for the message box; only the titles are recorded.
    toB->OnMessage = [&](const QString& title, const QString&) { boxes << title; };
    toB->ChooseSaveFile = [&](const QString&) { return fTemp.path() + QStringLiteral("/no/such/folder/x.jpg"); };
    toB->SaveImageAsAction()->trigger();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("错误")});

    // "添加为自定义表情": the add dialog prefilled, browse disabled; OK makes the face.
    const int before = int(faces.Config.FaceList.size());
    // The action goes through a.AddFace, so the dialog is kept in faces.Added.
    toB->AddImageToCustomFacesAction()->trigger();
    ASSERT_TRUE(faces.Added);
    // Browsing is disabled because the picture is already given.
    EXPECT_FALSE(faces.Added->btBrowse->isEnabled());
    EXPECT_EQ(faces.Added->edName->text(), FaceRules::CutName(pic.MD5Code));
    // The shortcut is the first eight characters of the MD5 hex, and the name is what
    // FaceRules::CutName makes of it.
    EXPECT_EQ(faces.Added->edShortCut->text(), pic.MD5Code.left(8));
    faces.Added->btOK->click();
    // OK saves exactly one new face, at the end of the list, with the picture's MD5.
    ASSERT_EQ(int(faces.Config.FaceList.size()), before + 1);
    EXPECT_EQ(faces.Config.FaceList.back().Face->MD5Code, pic.MD5Code);
    EXPECT_EQ(faces.Config.FaceList.back().Face->ShortCut, pic.MD5Code.left(8));
    // The window's list follows the saved faces.
    EXPECT_EQ(int(a.fFaces.Faces.size()), before + 1);
}

TEST_F(DisplayMenuTest, ConversationPrintsToPdfAndSavesAsTextAndHtml)
{
    TTestMessenger& a = Messenger(QStringLiteral("alice"));
    // A fixed day makes the suggested file names predictable: "_2026-03-04".
    a.TodayValue = QDate(2026, 3, 4);
    TTalkingForm* toB = OpenTalkingFormById(&a, QStringLiteral("bob"), true);
    ASSERT_TRUE(WaitLoaded(toB));
    toB->AppendMessageHtml(QStringLiteral("A"), a.fSettings.MessageFont, false, false, 45000.5,
                           QStringLiteral("你好 <b> & 再见"), false);
    ASSERT_TRUE(BodyContains(toB, QStringLiteral("再见")));

    // Ctrl+P with the printer set to a PDF file.
    const QString pdf = fTemp.path() + QStringLiteral("/chat.pdf");
    // Left empty until OnPrinted runs, which tells "not yet reported" apart from a failed print.
    std::optional<bool> printed;
    // PreparePrinter stands in for the print dialog. Returning true goes on to print into the PDF
    // file.
    toB->PreparePrinter = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    toB->OnPrinted = [&](bool ok) { printed = ok; };
    // The window must be active for Ctrl+P to reach its shortcut.
    toB->activateWindow();
    QTest::keyClick(toB, Qt::Key_P, Qt::ControlModifier);
    ASSERT_TRUE(qxtest::WaitFor([&] { return printed.has_value(); }, 30000));
    EXPECT_TRUE(*printed);
    // Every PDF file begins with "%PDF-".
    EXPECT_TRUE(ReadAll(pdf).startsWith("%PDF-"));

    QString offered;
    const QString text = fTemp.path() + QStringLiteral("/chat.txt");
    toB->ChooseSaveFile = [&](const QString& suggested) {
        offered = suggested;
        return text;
    };
    toB->SaveAsText();
    // The suggested name is the window title, an underscore, the date and ".TXT", the same rule
    // SaveAsFileName is tested with below.
    EXPECT_EQ(offered, toB->windowTitle() + QStringLiteral("_2026-03-04.TXT"));
    // The file may appear only after SaveAsText returns, hence the wait.
    ASSERT_TRUE(qxtest::WaitFor([&] { return QFileInfo::exists(text); }));
    const QString saved = FromAnsi(ReadAll(text));
    // In the text file the characters of the markup appear as typed, and the text ends with CR LF.
    EXPECT_TRUE(saved.contains(QStringLiteral("你好 <b> & 再见"))) << saved.toStdString();
    EXPECT_TRUE(saved.endsWith(QStringLiteral("\r\n")));

    const QString html = fTemp.path() + QStringLiteral("/chat.html");
    toB->ChooseSaveFile = [&](const QString& suggested) {
        offered = suggested;
        return html;
    };
    toB->SaveAsHtml();
    EXPECT_TRUE(offered.endsWith(QStringLiteral("_2026-03-04.Html")));
    ASSERT_TRUE(qxtest::WaitFor([&] { return QFileInfo::exists(html); }));
    const QString markup = FromAnsi(ReadAll(html));
    // In the HTML file, < and & from the message are escaped, and no raw <b> appears, so the
    // message text never became markup.
    EXPECT_TRUE(markup.contains(QStringLiteral("&lt;b&gt;")) && markup.contains(QStringLiteral("&amp;")) &&
                markup.contains(QStringLiteral("再见")))
        << markup.toStdString();
    EXPECT_FALSE(markup.contains(QStringLiteral("<b>")));
}

TEST_F(DisplayMenuTest, PrintPreviewShowsThePrintedPagesInAWindowThatLeavesNothingBehind)
{
    TTestMessenger& a = Messenger(QStringLiteral("alice"));
    TTalkingForm* toB = OpenTalkingFormById(&a, QStringLiteral("bob"), true);
    ASSERT_TRUE(WaitLoaded(toB));
    // Long enough for more than one page; the last line is still queued for
    // the display when the preview is asked for.
    for (int i = 0; i < 60; ++i)
        toB->AppendMessageHtml(QStringLiteral("A"), a.fSettings.MessageFont, false, false, 45000.5,
                               QStringLiteral("line %1 of the conversation").arg(i), false);
    ASSERT_TRUE(BodyContains(toB, QStringLiteral("line 58 ")));
    toB->AppendMessageHtml(QStringLiteral("A"), a.fSettings.MessageFont, false, false, 45000.5,
                           QStringLiteral("the very last <line>"), false);

    QAction* item = nullptr;
    // The menu item is found by its text; if several matched, the last one would be used.
    for (QAction* action : toB->DisplayMenu()->actions())
        if (action->text() == QStringLiteral("打印预览(&V)..."))
            item = action;
    ASSERT_TRUE(item && item->isVisible() && item->isEnabled());
    item->trigger();
    item->trigger();  // a second request while the pages are made opens no second window
    // The pages are made asynchronously, so the window appears only after a wait.
    ASSERT_TRUE(qxtest::WaitFor([&] { return toB->PrintPreviewWindow() != nullptr; }, 30000));
    // A QPointer, so that isNull later shows whether the window was deleted on close.
    QPointer<TPrintPreviewForm> preview = toB->PrintPreviewWindow();
    EXPECT_TRUE(preview->isVisible());
    // A separate top-level window that is not modal, with no modal widget active, so the chat
    // window stays usable while the preview is open.
    EXPECT_TRUE(preview->isWindow());
    EXPECT_FALSE(preview->isModal());
    EXPECT_FALSE(QApplication::activeModalWidget());
    const int pages = preview->PageCount();
    EXPECT_GE(pages, 2);
    // Blanks of messages are no-break spaces in the page.
    auto text = [&](int page) { return preview->PageText(page).replace(QChar(0xA0), QLatin1Char(' ')); };
    EXPECT_TRUE(text(0).contains(QStringLiteral("line 0 of the conversation")));
    // The last message was still queued when the preview was asked for, yet it is on the last
    // page, so the preview waits for queued lines. "<line>" appears as text, not as a tag.
    EXPECT_TRUE(text(pages - 1).contains(QStringLiteral("the very last <line>"))) << text(pages - 1).toStdString();
    // The preview widget shows the same pages, and they are drawn: the
    // coloured message headers are on screen (the preview's own frame and
    // the paper are grey and white).
    ASSERT_TRUE(qxtest::WaitFor([&] { return preview->Preview()->pageCount() == pages; }));
    // Counts the pixels whose HSV saturation is above 120. Grey and white have almost none, so
    // more than 20 such pixels show that the coloured headers were drawn.
    const QImage shot = preview->Preview()->grab().toImage();
    int coloured = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            coloured += QColor(shot.pixel(x, y)).hsvSaturation() > 120;
    EXPECT_GT(coloured, 20);

    // Asking again brings the open one to the front.
    item->trigger();
    // The same window comes back, and the loop below finds exactly one preview among the top-level
    // widgets.
    EXPECT_EQ(toB->PrintPreviewWindow(), preview.data());
    int windows = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        windows += qobject_cast<TPrintPreviewForm*>(w) != nullptr;
    EXPECT_EQ(windows, 1);

    // Closing deletes the window, and the chat form forgets it, so no preview is left among the
    // top-level widgets.
    preview->close();
    ASSERT_TRUE(qxtest::WaitFor([&] { return preview.isNull(); }));
    EXPECT_EQ(toB->PrintPreviewWindow(), nullptr);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<TPrintPreviewForm*>(w), nullptr);

}

TEST_F(TalkingTest, LongConversationsPackOldBlocksWithoutChangingTheDocument)
{
    TTestMessenger& a = Messenger(QStringLiteral("alice"));
    TTalkingForm* toB = OpenTalkingFormById(&a, QStringLiteral("bob"), true);
    ASSERT_TRUE(WaitLoaded(toB));
    // Each seventh block (i%7==0) is a notice table, and the others are divs. Each gets the id
    // m<i>. In the div, arg applies only to the first literal; the joined " a%3Db%1" keeps its
    // "%3D" and "%1" exactly as written.
    auto block = [](int i) {
        // Text like "%3D" (a percent-encoded "=") must reach the page as it is.
        return i % 7 ? QStringLiteral("<div id=\"m%1\" style=\"color:#048243\">block %1 &amp; <b>x</b>").arg(i) +
                           QStringLiteral(" a%3Db%1</div>")
                     : ChatHtml::NoticeHtml(QStringLiteral("#990000"), QStringLiteral("notice %1").arg(i), QString())
                           .replace(QStringLiteral("<table"), QStringLiteral("<table id=\"m%1\"").arg(i));
    };
    QString all;
    // Short conversations stay flat.
    for (int i = 0; i < 299; ++i) {
        toB->Display()->Append(block(i));
        all += block(i);
    }
    // Counts the packed groups, the direct children of the body that carry the PastClass class.
    const QString packedGroups = QStringLiteral("document.querySelectorAll('body>div.%1').length").arg(ChatHtml::PastClass);
    EXPECT_EQ(Eval(toB, packedGroups).toInt(), 0);
    // Below the packing size, each of the 299 blocks stays a direct child of the body.
    EXPECT_EQ(Eval(toB, QStringLiteral("document.body.childElementCount")).toInt(), 299);
    // A large batch, then small ones.
    int i = 299;
    // 451 blocks in one run, then 250 more. Every tenth one waits for an Eval answer, so those
    // blocks reach the page in small batches.
    for (; i < 750; ++i) {
        toB->Display()->Append(block(i));
        all += block(i);
    }
    for (; i < 1000; ++i) {
        toB->Display()->Append(block(i));
        all += block(i);
        if (i % 10 == 0)
            Eval(toB, QStringLiteral("1"));
    }
    const int groups = Eval(toB, packedGroups).toInt();
    // At least seven full groups, each holding exactly PastGroup blocks, and fewer than
    // 3*PastGroup children left unpacked.
    EXPECT_GE(groups, 7);
    EXPECT_LT(Eval(toB, QStringLiteral("document.body.childElementCount")).toInt() - groups, 3 * ChatHtml::PastGroup);
    EXPECT_EQ(Eval(toB, QStringLiteral("Array.from(document.querySelectorAll('body>div.%1')).every("
                                       "function(d){return d.childElementCount==%2;})")
                            .arg(ChatHtml::PastClass)
                            .arg(ChatHtml::PastGroup))
                  .toBool(),
              true);
    // Every block once, in order, found by its id, and the view at the bottom.
    QStringList ids;
    for (int k = 0; k < 1000; ++k)
        ids << QStringLiteral("m%1").arg(k);
    // querySelectorAll returns elements in document order, so the joined ids must read m0 to m999
    // even across groups.
    EXPECT_EQ(Eval(toB, QStringLiteral("Array.from(document.querySelectorAll('[id^=m]')).map(function(e){return e.id;}).join()"))
                  .toString(),
              ids.join(QLatin1Char(',')));
    EXPECT_EQ(Eval(toB, QStringLiteral("document.getElementById('m5').textContent")).toString(), QStringLiteral("block 5 & x a%3Db%1"));
    // The view is scrolled to the bottom, with one pixel of tolerance.
    EXPECT_TRUE(Eval(toB, QStringLiteral("window.scrollY+window.innerHeight>=document.documentElement.scrollHeight-1")).toBool());

    // Saved markup is what the same blocks give in a plain body.
    QWebEngineView plain;
    bool loaded = false;
    QObject::connect(plain.page(), &QWebEnginePage::loadFinished, [&] { loaded = true; });
    // A plain view with the same skeleton and base URL gets every block in one append, which gives
    // the flat markup to compare against.
    plain.setHtml(ChatHtml::Skeleton(toB->Display()->BaseUrl()), QUrl(toB->Display()->BaseUrl()));
    ASSERT_TRUE(qxtest::WaitFor([&] { return loaded; }, 30000));
    AppendBrowserHTML(&plain, all);
    QVariant flat;
    plain.page()->runJavaScript(QStringLiteral("document.body.innerHTML"), [&](const QVariant& v) { flat = v; });
    ASSERT_TRUE(qxtest::WaitFor([&] { return flat.isValid(); }, 30000));
    // Markup read for saving must hold no group wrappers and must equal the flat page exactly.
    const QString saved = Eval(toB, ChatHtml::BodyHtmlScript()).toString();
    EXPECT_FALSE(saved.contains(ChatHtml::PastClass));
    EXPECT_EQ(saved, flat.toString());

    // Clearing empties the packed groups too, and packing starts over.
    toB->Display()->Clear();
    toB->Display()->Append(block(0));
    EXPECT_EQ(Eval(toB, QStringLiteral("document.body.childElementCount")).toInt(), 1);
}

TEST_F(TalkingTest, FileEventsFlashAndSoundOnlyWindowsNotInFront)
{
    TTestMessenger& a = Messenger(QStringLiteral("alice"));
    TTalkingForm* toB = OpenTalkingFormById(&a, QStringLiteral("bob"), true);
    TTalkingForm* toC = OpenTalkingFormById(&a, QStringLiteral("carol"), true);
    toB->activateWindow();
    // toB must be the active window before its flash, so the first check shows that a window in
    // front stays silent.
    ASSERT_TRUE(qxtest::WaitFor([&] { return toB->isActiveWindow(); }));
    a.fSettings.PlaySoundOnGetMessage = true;
    a.fSettings.MessageSoundFile = QStringLiteral("/sounds/Message.wav");
    toB->FlashWindow();
    EXPECT_TRUE(a.Sounds.isEmpty());
    toC->FlashWindow();
    // The inactive window plays the configured file once.
    EXPECT_EQ(a.Sounds, QStringList{QStringLiteral("/sounds/Message.wav")});
    a.fSettings.PlaySoundOnGetMessage = false;
    // With the sound setting off, flashing again adds nothing.
    toC->FlashWindow();
    EXPECT_EQ(a.Sounds.size(), 1);
}

// A name is the title, an underscore, the yyyy-MM-dd date and the extension. Slashes and
// backslashes become underscores, so "../a/b\c" gives ".._a_b_c" and cannot point into another
// folder.
TEST(SaveAsFileNameTest, NamesMakeNoFolders)
{
    const QDate day(2026, 12, 1);
    EXPECT_EQ(TTalkingForm::SaveAsFileName(QStringLiteral("与 B 对话中"), day, QStringLiteral(".TXT")),
              QStringLiteral("与 B 对话中_2026-12-01.TXT"));
    EXPECT_EQ(TTalkingForm::SaveAsFileName(QStringLiteral("../a/b\\c"), day, QStringLiteral(".Html")),
              QStringLiteral(".._a_b_c_2026-12-01.Html"));
}

TEST(FileTypeIconTest, OnePicturePerExtensionMadeOnceAndNoneForOddNames)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/FileExtImages/");
    const struct {
        const char* name;
        const char* key;
    } keys[] = {{"report.PDF", "pdf"},  {"a.tar.gz", "gz"}, {"noext", ""},
                {"x.t\"x", ""},         {"a.", ""},         {"b.abcdefghijklmnopq", ""},
                {"../../etc.d/x.sh", "sh"}, {"文件.文本", ""}};
    // The key is the last extension, lower-cased; folders in the path are ignored, so "etc.d" does
    // not count. It is empty when there is no extension, when nothing follows the dot, for a
    // quote, for the 17-letter extension and for a non-ASCII one.
    for (const auto& k : keys)
        EXPECT_EQ(FileTypeIcon::ExtensionKey(QString::fromUtf8(k.name)), QString::fromUtf8(k.key)) << k.name;

    // The FileExtImages folder does not exist yet, but the picture can be read afterwards, so
    // IconFile creates the folder and draws the missing key.ICO file.
    const QString pdf = FileTypeIcon::IconFile(folder, QStringLiteral("report.PDF"));
    EXPECT_EQ(pdf, folder + QStringLiteral("pdf.ICO"));
    const QImage picture(pdf);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(FileTypeIcon::Size, FileTypeIcon::Size));
    // Kept: the second file of the kind takes the same picture without redrawing.
    ASSERT_TRUE(qxtest::WriteFileBytes(pdf, ReadAll(pdf) + QByteArray("kept")));
    EXPECT_EQ(FileTypeIcon::IconFile(folder, QStringLiteral("other.pdf")), pdf);
    EXPECT_TRUE(ReadAll(pdf).endsWith("kept"));
    // An odd name gives an empty path and writes no file, so the folder still holds only the PDF
    // picture.
    EXPECT_TRUE(FileTypeIcon::IconFile(folder, QStringLiteral("x.t\"x")).isEmpty());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 1);
    // Kinds differ in colour.
    EXPECT_NE(FileTypeIcon::Draw(QStringLiteral("doc")), FileTypeIcon::Draw(QStringLiteral("zip")));
}
