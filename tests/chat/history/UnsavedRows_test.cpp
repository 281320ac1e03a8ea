#include "chat/history/UnsavedRows.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

TSqlStatement Row(int i)
{
    return {QStringLiteral("INSERT INTO Messages (Text) VALUES (?)"), {QStringLiteral("消息 %1").arg(i)}};
}

class UnsavedRowsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString file = TUnsavedRows::FileOf(dir.filePath(QStringLiteral("MessageHistory.DAT")));

    // Writes rows 0..count-1 and closes the file; the bytes they took.
    QByteArray WriteRows(int count)
    {
        TUnsavedRows rows;
        EXPECT_TRUE(rows.Open(file));
        for (int i = 0; i < count; ++i)
            EXPECT_TRUE(rows.Append(Row(i)));
        rows.Close();
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.read(f.size());
    }
    QList<TSqlStatement> Reopened()
    {
        TUnsavedRows rows;
        EXPECT_TRUE(rows.Open(file));
        return rows.Rows();
    }
};

// What was appended comes back in order after a restart; a row cut short by a
// crash, a damaged row and a foreign file end the list at the last whole row,
// and what is appended next follows that row.
TEST_F(UnsavedRowsTest, WholeRowsComeBackAndADamagedTailIsCutOff)
{
    const QByteArray three = WriteRows(3);
    EXPECT_EQ(Reopened(), (QList<TSqlStatement>{Row(0), Row(1), Row(2)}));
    const qint64 oneRow = three.size() / 3;  // the rows are of one size here

    // Cut inside the third row.
    ASSERT_TRUE(qxtest::WriteFileBytes(file, three.left(2 * oneRow + 5)));
    {
        TUnsavedRows rows;
        ASSERT_TRUE(rows.Open(file));
        EXPECT_EQ(rows.Rows(), (QList<TSqlStatement>{Row(0), Row(1)}));
        ASSERT_TRUE(rows.Append(Row(7)));
    }
    EXPECT_EQ(Reopened(), (QList<TSqlStatement>{Row(0), Row(1), Row(7)}));

    // One byte of the second row's payload changed.
    QByteArray flipped = three;
    flipped[oneRow + 10] = char(flipped[oneRow + 10] ^ 0x40);
    ASSERT_TRUE(qxtest::WriteFileBytes(file, flipped));
    EXPECT_EQ(Reopened(), (QList<TSqlStatement>{Row(0)}));

    // A header that claims more than the file holds, or more than a row may be.
    for (const quint32 length : {quint32(1000), quint32(0xFFFFFFF0)}) {
        QByteArray foreign(6, '\0');
        qToLittleEndian<quint32>(length, foreign.data());
        ASSERT_TRUE(qxtest::WriteFileBytes(file, three.left(oneRow) + foreign + QByteArray(64, 'x')));
        EXPECT_EQ(Reopened(), (QList<TSqlStatement>{Row(0)})) << length;
    }
}

// Once the rows are in the history the file is emptied and stays usable.
TEST_F(UnsavedRowsTest, ClearedRowsDoNotComeBack)
{
    WriteRows(2);
    {
        TUnsavedRows rows;
        ASSERT_TRUE(rows.Open(file));
        ASSERT_EQ(rows.Rows().size(), 2);
        rows.Clear();
        EXPECT_TRUE(rows.IsEmpty());
        ASSERT_TRUE(rows.Append(Row(5)));
    }
    EXPECT_EQ(Reopened(), (QList<TSqlStatement>{Row(5)}));
}

}  // namespace
