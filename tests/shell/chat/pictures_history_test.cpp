// Pictures in messages that failed and in the message manager, as the user
// of the messenger sees them: a failed message names its pictures and still
// draws its faces; the manager's preview draws pictures sent and received
// and the faces, and its columns fit what they show.
#include "ChatFixture.h"

#include "chat/display/ChatDisplay.h"
#include "chat/manager/MessagesManagerForm.h"
#include "engine/core/QuorvixClient.h"
#include "engine/settings/ClientSettings.h"
#include "standin/handlers/RelayService.h"
#include "support/PageScript.h"
#include "ui/controls/QuorvixRichEdit.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QWebEngineView>

namespace {

// A picture bob sent earlier, kept under its code among alice's received faces.
const QString kReceivedCode = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");

QString ImageSources(TTalkingForm* w)
{
    bool answered = false;
    return qxtest::AwaitScript(
               [&](const auto& done) {
                   w->Display()->Evaluate(
                       QStringLiteral("Array.from(document.images).map(function(i){return i.src;}).join('|')"), done);
               },
               &answered)
        .toString();
}

}  // namespace

TEST_F(ChatTest, FailedMessagesNameTheirPicturesAndTheManagerDrawsThemAsPictures)
{
    Alice();
    TQuorvixClient& bob = Engine(kBob);
    ASSERT_TRUE(AliceSeesOnline(kBob));
    TTalkingForm* w = OpenChatWith(kBob);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(qxtest::WaitFor([&] { return w->IsDisplayLoaded(); }, 30000));
    const QString faces = w->Host()->Client()->Settings().Folders().GetReceivedFacesFolder();
    QImage picture(24, 24, QImage::Format_RGB32);
    picture.fill(Qt::green);
    ASSERT_TRUE(QDir().mkpath(faces));
    ASSERT_TRUE(picture.save(QDir(faces).filePath(kReceivedCode + QStringLiteral(".JPG")), "JPG"));

    // A message with a chosen picture and a face that the server drops.
    const QString chosen = fTemp.path() + QStringLiteral("/chosen.png");
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(chosen, "PNG"));
    ASSERT_TRUE(w->AddChosenPicture(chosen));
    QTest::keyClicks(w->RichEdInputer(), QStringLiteral(" /:wx "));
    QInputMethodEvent typed;  // Chinese comes from the input method, not from key codes
    typed.setCommitString(QStringLiteral("丢了"));
    QApplication::sendEvent(w->RichEdInputer(), &typed);
    fChat->Relay().SetFault(0x3A, TRelayFault::Drop);
    QTest::keyClick(w->RichEdInputer(), Qt::Key_Return);
    ASSERT_TRUE(DisplayShows(w, QStringLiteral("(消息发送超时)")));
    const QString failed = DisplayText(w);
    EXPECT_TRUE(failed.contains(QStringLiteral("[图片]"))) << qPrintable(failed);
    EXPECT_FALSE(failed.contains(QStringLiteral("[IMG:"), Qt::CaseInsensitive)) << qPrintable(failed);
    EXPECT_FALSE(failed.contains(QStringLiteral("/:wx"))) << qPrintable(failed);
    EXPECT_TRUE(ImageSources(w).contains(QStringLiteral("Faces/00.gif")));
    fChat->Relay().ClearFaults();

    // Bob's message with his picture and a face.
    Send(bob, QStringLiteral("10001"), QStringLiteral("看 [IMG:") + kReceivedCode + QStringLiteral("] /:wx"));
    ASSERT_TRUE(DisplayShows(w, QStringLiteral("看")));

    // "消息记录" opens the manager on bob.
    QTest::mouseClick(w->HistoryButton(), Qt::LeftButton);
    TMessagesManagerForm* manager = nullptr;
    ASSERT_TRUE(qxtest::WaitFor([&] { return (manager = Shown<TMessagesManagerForm>()) != nullptr; }));
    ASSERT_TRUE(qxtest::WaitFor([&] { return manager->Rows()->rowCount() == 2; }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(manager));
    struct {
        const char* Content;
        QStringList Pictures;  // ends of the preview's image addresses
    } rows[] = {
        {"[图片] /:wx 丢了", {QStringLiteral(".JPG"), QStringLiteral("Faces/00.gif")}},
        {"看 [图片] /:wx", {kReceivedCode + QStringLiteral(".JPG"), QStringLiteral("Faces/00.gif")}},
    };
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        // The list names pictures and keeps faces as typed.
        EXPECT_EQ(manager->Rows()->Content(row).trimmed(), QString::fromUtf8(rows[row].Content));
        const QModelIndex cell = manager->Rows()->index(row, TMessageRowsModel::ColContent);
        QTest::mouseClick(manager->lvContents->viewport(), Qt::LeftButton, {},
                          manager->lvContents->visualRect(cell).center());
        QStringList sources;
        const bool drawn = qxtest::WaitFor([&] {
            sources = qxtest::RunScript(manager->WebBrowser->page(),
                                        QStringLiteral("Array.from(document.images).map(function(i){"
                                                       "return i.complete&&i.naturalWidth>0?i.src:'broken:'+i.src;})"
                                                       ".join('|')"),
                                        nullptr, 10000)
                          .toString()
                          .split(QLatin1Char('|'), Qt::SkipEmptyParts);
            return sources.size() == rows[row].Pictures.size() &&
                   std::all_of(sources.begin(), sources.end(), [](const QString& s) { return !s.startsWith(QStringLiteral("broken:")); });
        }, 20000);
        EXPECT_TRUE(drawn) << qPrintable(sources.join(QLatin1Char('|')));
        for (int i = 0; i < rows[row].Pictures.size() && i < sources.size(); ++i)
            EXPECT_TRUE(sources[i].endsWith(rows[row].Pictures[i], Qt::CaseInsensitive)) << qPrintable(sources[i]);
        const QString text =
            qxtest::RunScript(manager->WebBrowser->page(), QStringLiteral("document.body.innerText"), nullptr, 10000).toString();
        EXPECT_FALSE(text.contains(QStringLiteral("[IMG:"), Qt::CaseInsensitive)) << qPrintable(text);
    }
    // The date and time columns are wide enough for what they show.
    for (const int column : {int(TMessageRowsModel::ColDate), int(TMessageRowsModel::ColTime)})
        EXPECT_GE(manager->lvContents->header()->sectionSize(column), static_cast<QAbstractItemView*>(manager->lvContents)->sizeHintForColumn(column))
            << column;
    manager->close();
}
