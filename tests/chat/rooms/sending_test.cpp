// The send button's refusals: empty text, text over 564 counted bytes.
#include "RoomFixture.h"

#include "ui/controls/QuorvixButton.h"
#include "ui/controls/QuorvixRichEdit.h"

#include <QTest>

TEST_F(RoomTest, SendRefusesEmptyAndTooLongTexts)
{
    TRoomMessenger& A = Messenger(QStringLiteral("alice"));
    ASSERT_TRUE(OpenOwnRoom(A));
    TMeetingRoomsForm* w = A.Window();
    w->RichEdInputer()->insertPlainText(QStringLiteral("   \n "));
    QTest::mouseClick(w->btSend(), Qt::LeftButton);
    EXPECT_EQ(Boxes, QStringList{QStringLiteral("提示|对不起，不能发送空消息")});
    // 565 counted bytes (a Chinese character counts two) are refused, 564 go.
    w->RichEdInputer()->clear();
    w->RichEdInputer()->insertPlainText(QString(562, QLatin1Char('a')) + QStringLiteral("长b"));
    EXPECT_EQ(w->GetInputLength(), 564 + 1);
    QTest::mouseClick(w->btSend(), Qt::LeftButton);
    EXPECT_TRUE(Boxes.contains(QStringLiteral("提示|对不起，您输入消息太长")));
    w->RichEdInputer()->clear();
    const QString longest = QString(562, QLatin1Char('a')) + QStringLiteral("长");
    w->RichEdInputer()->insertPlainText(longest);
    EXPECT_EQ(w->GetInputLength(), 564);
    QTest::mouseClick(w->btSend(), Qt::LeftButton);
    EXPECT_TRUE(w->RichEdInputer()->toPlainText().isEmpty());
    EXPECT_TRUE(Shows(w, QStringLiteral("aaaa长")));
}
