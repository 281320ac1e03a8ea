// The send button's refusals: empty text, text over 564 counted bytes; the
// input's face and font buttons.
#include "RoomFixture.h"

#include "suite/text/FontText.h"
#include "ui/controls/QuorvixButton.h"
#include "ui/controls/QuorvixRichEdit.h"

#include <QFontDialog>
#include <QImage>
#include <QTest>
#include <QToolButton>

namespace {

QToolButton* ButtonNamed(QWidget* w, const QString& text)
{
    for (QToolButton* b : w->findChildren<QToolButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

}  // namespace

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

TEST_F(RoomTest, FaceAndFontButtonsOfTheInput)
{
    TRoomMessenger& A = Messenger(QStringLiteral("alice"));
    A.fFontText = QStringLiteral("\"宋体\", 9, [], [clRed]");
    const QString smile = fTemp.path() + QStringLiteral("/smile.png"), gone = fTemp.path() + QStringLiteral("/gone.png");
    QImage face(8, 8, QImage::Format_RGB32);
    face.fill(Qt::yellow);
    ASSERT_TRUE(face.save(smile));
    A.fFaces.Faces = {TFace(smile, QStringLiteral("/wx"), QString(), QString()), TFace(gone, QStringLiteral("/ku"), QString(), QString())};
    A.fFaces.SystemCount = 2;
    ASSERT_TRUE(OpenOwnRoom(A));
    TMeetingRoomsForm* w = A.Window();
    QToolButton* faceButton = ButtonNamed(w, QStringLiteral("表情"));
    QToolButton* fontButton = ButtonNamed(w, QStringLiteral("字体"));
    ASSERT_NE(faceButton, nullptr);
    ASSERT_NE(fontButton, nullptr);

    // A face goes into the input; a face whose file is gone says so in red;
    // a choice outside the list does nothing.
    A.ChosenFace = 0;
    faceButton->click();
    ASSERT_EQ(w->RichEdInputer()->GetFaces().size(), 1u);
    EXPECT_EQ(w->RichEdInputer()->GetFaces()[0].FaceIndex, 0);
    A.ChosenFace = 1;
    faceButton->click();
    EXPECT_EQ(w->RichEdInputer()->GetFaces().size(), 1u);
    EXPECT_TRUE(Shows(w, QStringLiteral("gone.png")));
    A.ChosenFace = 2;
    faceButton->click();
    EXPECT_EQ(w->RichEdInputer()->GetFaces().size(), 1u);

    // The font chosen in the dialog is the input's and the saved message
    // font, in the colour the input had.
    fontButton->click();
    QFontDialog* dialog = w->findChild<QFontDialog*>();
    ASSERT_NE(dialog, nullptr);
    QFont chosen = dialog->currentFont();
    chosen.setPointSize(14);
    chosen.setItalic(true);
    dialog->setCurrentFont(chosen);
    dialog->accept();
    TFontRec saved;
    StringToFont(A.fFontText, saved, true);
    EXPECT_EQ(saved.Size, 14);
    EXPECT_EQ(saved.Style, TFontStyles(fsItalic));
    EXPECT_EQ(saved.Color, TColor(0x0000FF));
    EXPECT_EQ(w->RichEdInputer()->font().pointSize(), 14);
    EXPECT_EQ(w->RichEdInputer()->textColor(), QColor(Qt::red));
}
