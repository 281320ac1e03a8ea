// The message manager over a 45-message conversation, as a user clicks it.
#include "NoticeFixture.h"

#include "chat/manager/ManagerHtml.h"
#include "chat/manager/MessagesManagerForm.h"
#include "chat/notices/MessageBoxes.h"
#include "suite/text/FontText.h"
#include "platform/DayTime.h"
#include "platform/QtLanguage.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTreeView>
#include <QTreeWidget>
#include <QTranslator>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

const QString Picture = QStringLiteral("[IMG:0123456789abcdef0123456789abcdef]");

// The program's language for one test; the locale before comes back after it.
class TChineseLanguage {
public:
    // fBefore is declared before fTranslator, so it is initialized first and holds the default
    // locale from before UseChineseLanguage changes it. A null translator means the translations
    // could not be installed.
    TChineseLanguage() : fTranslator(UseChineseLanguage(*qApp)) {}
    // Puts the locale back first, then removes the translator only if one was installed. Deleting
    // a null pointer does nothing, so a failed install needs no special case.
    ~TChineseLanguage()
    {
        QLocale::setDefault(fBefore);
        if (fTranslator)
            qApp->removeTranslator(fTranslator);
        delete fTranslator;
    }
    bool Installed() const { return fTranslator != nullptr; }

private:
    // A default-constructed QLocale, which is the default locale at the moment the object is
    // built.
    QLocale fBefore;
    QTranslator* fTranslator;
};

}  // namespace

class ManagerTest : public NoticeTest {
protected:
    // Alice's history is filled before the form is created, so the form's first load sees every
    // message.
    void SetUp() override
    {
        NoticeTest::SetUp();
        OpenHistory(QStringLiteral("alice"));
        fClient->Settings().LoginName = QStringLiteral("alice");
        // Both users are strangers to alice. The tree and the scope box show each one as display
        // name plus login, for example B<bob>.
        AddUser(fClient->Model().Strangers, QStringLiteral("bob"), QStringLiteral("B"));
        AddUser(fClient->Model().Strangers, QStringLiteral("carol"), QStringLiteral("C"));
        // Times are counted in days, so i / 1440.0 puts the 45 messages one minute apart, starting
        // at 09:00.
        const double start = DateTimeToDays(QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
        TFontRec font;
        font.Name = QStringLiteral("黑体");
        font.Size = 12;
        // Even i are alice to bob and odd i are bob to alice, so all 45 form one conversation. i
        // == 44 is the 45th and newest message, and it carries the picture tag and a link.
        for (int i = 0; i < 45; ++i) {
            const bool mine = i % 2 == 0;
            QString text = QStringLiteral("消息 %1").arg(i + 1);
            if (i == 44)
                text = QStringLiteral("看图 ") + Picture + QStringLiteral(" http://example.test/link");
            fHistory->AddMessage(-1, mine ? QStringLiteral("alice") : QStringLiteral("bob"),
                                 mine ? QStringLiteral("bob") : QStringLiteral("alice"), start + i / 1440.0,
                                 FontToString(font), text);
        }
        // One message with carol at the same start time, so the test can check that deleting bob's
        // history leaves it alone.
        fHistory->AddMessage(-1, QStringLiteral("carol"), QStringLiteral("alice"), start, FontToString(font),
                             QStringLiteral("carol 的消息"));
        fForm = new TMessagesManagerForm(&fHost);
        // The form is shown so that isVisible on the pager panel reports real visibility.
        fForm->show();
    }
    void TearDown() override
    {
        // The form is deleted first, then the system-message windows that double-clicked rows may
        // have opened.
        delete fForm;
        FreeAllSystemMessageForms();
    }

    // Matches the exact caption anywhere in the sender tree and returns the first hit, or null if
    // there is none.
    QTreeWidgetItem* Node(const QString& caption)
    {
        const auto found = fForm->tvSenders->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    // Counts in the store rather than in the form, so a delete is checked where it lands. Only
    // TotalCount of the returned page is used.
    int StoredCount(const QString& a, const QString& b)
    {
        return fHistory->GetMessagesPage(-1, a, b, 2.0, 0, 1, 20).TotalCount;
    }
    // Sets the current index with whole-row selection, as a click would. This drives the preview
    // and the delete button.
    void SelectRow(int row)
    {
        fForm->lvContents->selectionModel()->setCurrentIndex(
            fForm->Rows()->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // Polls for up to 3 seconds for a box with this text, because the box appears after the
    // triggering click returns. It then answers OK.
    void Confirm(const QString& text)
    {
        QMessageBox* box = nullptr;
        ASSERT_TRUE(qxtest::WaitFor([&] { return (box = FindMessageBox(text)) != nullptr; }, 3000)) << text.toStdString();
        box->button(QMessageBox::Ok)->click();
    }

    TMessagesManagerForm* fForm = nullptr;
};

// At 20 per page, 45 messages make pages of 20, 20 and 5, and the form opens on the newest page,
// page 3.
TEST_F(ManagerTest, PagingTable)
{
    fForm->SelectUserNode(QStringLiteral("BOB"));  // letter case does not matter
    // Each step performs an action, then states the pager label, the row count and whether the
    // first, previous, next and last buttons are enabled.
    struct Step {
        const char* what;
        std::function<void()> act;
        QString pages;
        int rows;
        bool first, prev, next, last;
    };
    // For size 50: after 尾页 the form is on page 3, but all 45 messages fit on one page, so it
    // drops to page 1 with 45 rows. For size 40: the split is 40 + 5, so page 1 of 2 shows 40 rows
    // with only next and last enabled.
    const Step steps[] = {
        {"opens on the newest page", [] {}, QStringLiteral("45 条记录。第 3 页，共 3 页"), 5, true, true, false, false},
        {"上页", [&] { fForm->btPrev->click(); }, QStringLiteral("45 条记录。第 2 页，共 3 页"), 20, true, true, true, true},
        {"首页", [&] { fForm->btFirst->click(); }, QStringLiteral("45 条记录。第 1 页，共 3 页"), 20, false, false, true, true},
        {"尾页", [&] { fForm->btLast->click(); }, QStringLiteral("45 条记录。第 3 页，共 3 页"), 5, true, true, false, false},
        {"page size 50 clamps page 3", [&] { fForm->cbPageSize->setCurrentText(QStringLiteral("50")); },
         QStringLiteral("45 条记录。第 1 页，共 1 页"), 45, false, false, false, false},
        {"page size 40 keeps page 1", [&] { fForm->cbPageSize->setCurrentText(QStringLiteral("40")); },
         QStringLiteral("45 条记录。第 1 页，共 2 页"), 40, false, false, true, true},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(fForm->lblPages->text(), s.pages) << s.what;
        EXPECT_EQ(fForm->Rows()->rowCount(), s.rows) << s.what;
        EXPECT_EQ(fForm->btFirst->isEnabled(), s.first) << s.what;
        EXPECT_EQ(fForm->btPrev->isEnabled(), s.prev) << s.what;
        EXPECT_EQ(fForm->btNext->isEnabled(), s.next) << s.what;
        EXPECT_EQ(fForm->btLast->isEnabled(), s.last) << s.what;
        // The pager panel must stay visible on every step, because a user node is selected
        // throughout.
        EXPECT_TRUE(fForm->pnlPageSet->isVisible()) << s.what;
    }
    // The search scope follows the selected user and is written as display name plus login.
    EXPECT_EQ(fForm->cbSearchRange->currentText(), QStringLiteral("B<bob>"));

    // A folder: no pager, no rows.
    fForm->tvSenders->setCurrentItem(Node(QStringLiteral("陌生人")));
    EXPECT_FALSE(fForm->pnlPageSet->isVisible());
    EXPECT_EQ(fForm->Rows()->rowCount(), 0);
    // Selecting a folder also resets the search scope to all records.
    EXPECT_EQ(fForm->cbSearchRange->currentText(), QStringLiteral("全部记录"));
}

TEST_F(ManagerTest, PictureRowsAndPreviewInTheSendersFont)
{
    fForm->SelectUserNode(QStringLiteral("bob"));
    // Page 3 of bob's conversation holds messages 41 to 45, so row 4 is the picture message, which
    // alice sent.
    ASSERT_EQ(fForm->Rows()->rowCount(), 5);
    // The row text turns the image tag into [图片] and keeps the link as plain text.
    EXPECT_EQ(fForm->Rows()->Content(4), QStringLiteral("看图 [图片] http://example.test/link"));
    EXPECT_EQ(fForm->Rows()->Caption(4), QStringLiteral("alice"));  // no record while logged out
    SelectRow(4);
    EXPECT_FALSE(fForm->btDel->isHidden());
    EXPECT_TRUE(fForm->lblSender->text().startsWith(QStringLiteral("发信人: ")));
    EXPECT_TRUE(fForm->lblDate->text().startsWith(QStringLiteral("日期: ")));
    // The web view loads asynchronously. Exactly one div means the selected message's preview has
    // rendered.
    ASSERT_TRUE(qxtest::WaitFor(
        [&] { return RunScript(fForm->WebBrowser, QStringLiteral("document.querySelectorAll('div').length")).toInt() == 1; },
        20000));
    // The font name and size come from the font stored with the message in SetUp: 黑体 at 12.
    EXPECT_EQ(RunScript(fForm->WebBrowser, QStringLiteral("document.querySelector('div').style.fontFamily")).toString(),
              QStringLiteral("黑体"));
    EXPECT_EQ(RunScript(fForm->WebBrowser, QStringLiteral("document.querySelector('div').style.fontSize")).toString(),
              QStringLiteral("12pt"));

    // A link clicked in the preview goes to the companion browser.
    RunScript(fForm->WebBrowser, QStringLiteral("document.querySelector('a').click(); 1"));
    // fHost records each URL handed to the companion browser. The click is handled asynchronously,
    // hence the wait.
    EXPECT_TRUE(qxtest::WaitFor([&] { return fHost.BrowserUrls.contains(QStringLiteral("http://example.test/link")); }, 10000));
}

TEST_F(ManagerTest, DatesAndQtsOwnTextsAreChineseWithTheProgramsLanguage)
{
    const TChineseLanguage chinese;
    ASSERT_TRUE(chinese.Installed()) << "Qt's Chinese translations (qt6-translations-l10n) are not installed";
    fForm->SelectUserNode(QStringLiteral("bob"));
    ASSERT_GT(fForm->Rows()->rowCount(), 0);
    // Under the Chinese locale, 1 March 2026 is written 2026/3/1, with no leading zeros.
    EXPECT_EQ(fForm->Rows()->data(fForm->Rows()->index(0, TMessageRowsModel::ColDate), Qt::DisplayRole).toString(),
              QStringLiteral("2026/3/1"));
    // The standard button texts of QMessageBox come from Qt's own translations, which
    // TChineseLanguage installs.
    QMessageBox box(QMessageBox::Question, QStringLiteral("提示"), QString(), QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("取消"));
}

TEST_F(ManagerTest, TheDateColumnFitsTheLongestDateOfTheProgramsLanguage)
{
    const TChineseLanguage chinese;
    ASSERT_TRUE(chinese.Installed()) << "Qt's Chinese translations (qt6-translations-l10n) are not installed";
    // 28 December at 23:58:58 has a two-digit month and day and a late hour, making it the widest
    // date and time here. It is stored with an empty font string.
    fHistory->AddMessage(-1, QStringLiteral("carol"), QStringLiteral("alice"),
                         DateTimeToDays(QDateTime(QDate(2026, 12, 28), QTime(23, 58, 58))), QString(),
                         QStringLiteral("年底"));
    fForm->SelectUserNode(QStringLiteral("carol"));
    // Carol has her March message from SetUp plus this one. Rows run oldest first, so this message
    // is row 1.
    ASSERT_EQ(fForm->Rows()->rowCount(), 2);
    QHeaderView* header = fForm->lvContents->header();
    for (const int column : {int(TMessageRowsModel::ColDate), int(TMessageRowsModel::ColTime)}) {
        SCOPED_TRACE(column);
        // Each section must be at least as wide as both its widest cell and its header text, so no
        // date or time is cut off.
        EXPECT_GE(header->sectionSize(column), static_cast<QAbstractItemView*>(fForm->lvContents)->sizeHintForColumn(column));
        EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column));
    }
    EXPECT_EQ(fForm->Rows()->data(fForm->Rows()->index(1, TMessageRowsModel::ColDate), Qt::DisplayRole).toString(),
              QStringLiteral("2026/12/28"));
}

TEST_F(ManagerTest, HostileFontNameStaysInsideTheStyle)
{
    TFontRec font;
    // The name closes the quote of the style attribute and opens an img tag with an onerror
    // handler. MessageToHTMLDiv must keep all of it inside the font-family value.
    font.Name = QStringLiteral("x\"><img id=evil src=x onerror=\"window.pwned=1\"><div style=\"");
    const QString html = ManagerHtml::MessageToHTMLDiv(QStringLiteral("正文"), FontToString(font));
    fForm->WebBrowser->setHtml(QStringLiteral("<html><body>") + html + QStringLiteral("</body></html>"));
    // The page counts as loaded once the body text contains the message text.
    ASSERT_TRUE(qxtest::WaitFor(
        [&] { return RunScript(fForm->WebBrowser, QStringLiteral("document.body ? document.body.innerText : ''")).toString().contains(QStringLiteral("正文")); },
        20000));
    // Only the message's own div may exist: no injected img and no second div.
    EXPECT_EQ(RunScript(fForm->WebBrowser, QStringLiteral("document.querySelectorAll('img,div').length")).toInt(), 1);
    // The injected handler would set window.pwned if it had run.
    EXPECT_FALSE(RunScript(fForm->WebBrowser, QStringLiteral("window.pwned === 1")).toBool());
    // The markup survives only as text inside the font-family string.
    EXPECT_TRUE(RunScript(fForm->WebBrowser, QStringLiteral("document.querySelector('div').style.fontFamily"))
                    .toString()
                    .contains(QStringLiteral("img id=evil")));
}

TEST_F(ManagerTest, SearchFindsTagTextShowsPictureAndDeletes)
{
    fForm->SelectUserNode(QStringLiteral("bob"));
    // The surrounding spaces are ignored. The keyword matches only the raw image-tag text of
    // message 45, not the [图片] that its row displays.
    fForm->edKeyword->setText(QStringLiteral("  89abcdef01  "));
    fForm->btSearchClick();
    // The search runs asynchronously, and Searching() turns false when it ends.
    ASSERT_TRUE(qxtest::WaitFor([&] { return !fForm->Searching(); }, 10000));
    // The results go under the search node, whose scope is all records and which shows no pager.
    EXPECT_EQ(fForm->SelectedNode(), fForm->SearchNode());
    EXPECT_EQ(fForm->cbSearchRange->currentText(), QStringLiteral("全部记录"));
    EXPECT_FALSE(fForm->pnlPageSet->isVisible());
    ASSERT_EQ(fForm->Rows()->rowCount(), 1);
    EXPECT_TRUE(fForm->Rows()->Content(0).contains(QStringLiteral("[图片]")));

    // Deleting the result row deletes the message from the store.
    SelectRow(0);
    fForm->btDel->click();
    // After confirmation the row leaves the results, and 45 - 1 = 44 messages remain in alice and
    // bob's conversation.
    Confirm(QStringLiteral("确定要删除选中的消息记录吗？"));
    EXPECT_EQ(fForm->Rows()->rowCount(), 0);
    EXPECT_EQ(StoredCount(QStringLiteral("alice"), QStringLiteral("bob")), 44);

    // Then bob's whole history, from the tree's menu.
    fForm->SelectUserNode(QStringLiteral("bob"));
    // Deletes the selected user's whole conversation. Carol's single message with alice must
    // remain.
    fForm->miDelMessageHistoryClick();
    Confirm(QStringLiteral("确定要删除这些消息记录吗？"));
    EXPECT_EQ(StoredCount(QStringLiteral("alice"), QStringLiteral("bob")), 0);
    EXPECT_EQ(fForm->Rows()->rowCount(), 0);
    EXPECT_EQ(StoredCount(QStringLiteral("alice"), QStringLiteral("carol")), 1);
}

TEST_F(ManagerTest, EmptyKeywordAndFailedScopedSearchAreReported)
{
    // A keyword of only spaces counts as empty. The box titled 提示 is expected to exist as soon as
    // btSearchClick returns.
    fForm->edKeyword->setText(QStringLiteral("   "));
    fForm->btSearchClick();
    QMessageBox* box = FindMessageBox(QStringLiteral("请输入关键字"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("提示"));
    box->close();

    // The store fails under a scoped search: an error, not an empty result.
    fForm->cbSearchRange->setCurrentText(QStringLiteral("C<carol>"));
    // Checks that the combo box really accepted carol's entry, so the failure below happens under
    // a scoped search.
    ASSERT_EQ(fForm->cbSearchRange->currentText(), QStringLiteral("C<carol>"));
    {
        // Dropping the Messages table makes the search query fail. The query object lives in its
        // own block, so it is destroyed before the search starts.
        QSqlQuery drop(fHistory->Connection());
        ASSERT_TRUE(drop.exec(QStringLiteral("DROP TABLE Messages")));
    }
    fForm->edKeyword->setText(QStringLiteral("消息"));
    fForm->btSearchClick();
    // The failure must surface as a box titled 错误, and ProcessingForm must be cleared afterwards.
    ASSERT_TRUE(qxtest::WaitFor([&] { return !fForm->Searching(); }, 10000));
    QMessageBox* error = nullptr;
    ASSERT_TRUE(qxtest::WaitFor([&] { return (error = FindMessageBox()) != nullptr; }, 3000));
    EXPECT_EQ(error->windowTitle(), QStringLiteral("错误"));
    EXPECT_EQ(fForm->ProcessingForm, nullptr);
}

TEST_F(ManagerTest, SystemRowsReopenTheirWindow)
{
    // Two system messages, with IDs 31 and 32: one carries HTML content, the other a URL.
    fHistory->AddSystemMessage(31, 0, 1, 0, 0, 300, 120, QStringLiteral("通知"), QStringLiteral("<p>内容</p>"),
                               QString(), 0);
    fHistory->AddSystemMessage(32, 1, 0, 0, 0, 300, 200, QStringLiteral("广告页"), QString(),
                               QStringLiteral("about:blank"), 0);
    fForm->tvSenders->setCurrentItem(fForm->SystemNode());
    ASSERT_EQ(fForm->Rows()->rowCount(), 2);
    // Each row reads as its kind label plus the title, under the sender caption 系统管理员.
    EXPECT_EQ(fForm->Rows()->Content(0), QStringLiteral("系统广播：通知"));
    EXPECT_EQ(fForm->Rows()->Content(1), QStringLiteral("系统广告：广告页"));
    EXPECT_EQ(fForm->Rows()->Caption(0), QStringLiteral("系统管理员"));
    // Double-clicking row 0 opens the window for system message 31.
    emit fForm->lvContents->doubleClicked(fForm->Rows()->index(0, 0));
    ASSERT_EQ(SystemMessageForms().size(), 1u);
    EXPECT_EQ(SystemMessageForms()[0]->Data().MessageID, QStringLiteral("31"));
    // A second double-click on the same row must not open another window, so the count stays at 1.
    emit fForm->lvContents->doubleClicked(fForm->Rows()->index(0, 0));
    EXPECT_EQ(SystemMessageForms().size(), 1u);
}
