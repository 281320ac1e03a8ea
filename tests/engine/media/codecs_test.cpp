// The GSM 6.10 and Xvid wrappers against sox and ffmpeg, and the test devices.
#include "MediaFixture.h"

#include "engine/media/GsmCodec.h"
#include "engine/media/VoiceLevel.h"

class CodecsTest : public MediaTest {};

TEST_F(CodecsTest, GsmBlocksOfOurEncoderDecodeWithSoxLikeOurs)
{
    const QString wav = fTemp.path() + QStringLiteral("/tone.wav");
    ASSERT_TRUE(Run("sox", {"-n", "-r", "8000", "-b", "16", "-c", "1", wav, "synth", "1", "sine", "300-1800"}));
    const QByteArray pcm = TTestMediaDevices::LoadWav(wav, {8000, 16});
    ASSERT_EQ(pcm.size(), 16000);
    TGsmCodec codec;
    // Fed in uneven pieces, the encoder still gives whole blocks: 8000 samples are 25 blocks.
    QByteArray blocks = codec.Encode(pcm.left(1001));
    blocks += codec.Encode(pcm.mid(1001));
    ASSERT_EQ(blocks.size(), 25 * TGsmCodec::BlockBytes);
    const QString gsmWav = fTemp.path() + QStringLiteral("/tone-gsm.wav");
    QFile f(gsmWav);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(GsmWav(blocks));
    f.close();
    QByteArray bySox;
    ASSERT_TRUE(Run("sox", {gsmWav, "-t", "raw", "-e", "signed", "-b", "16", "-"}, &bySox));
    const QByteArray ours = TGsmCodec().Decode(blocks);
    ASSERT_EQ(ours.size(), 16000);
    EXPECT_EQ(bySox, ours);  // the same library on both sides: the same samples
    EXPECT_GT(BestCorrelation(Samples16(pcm), Samples16(ours), 1000, 4000), 0.8);
    // A partial block is ignored; a block of garbage still gives 320 samples.
    EXPECT_EQ(TGsmCodec().Decode(blocks.left(64)).size(), 0);
    EXPECT_EQ(TGsmCodec().Decode(QByteArray(65, '\xff')).size(), 640);
}

TEST_F(CodecsTest, VoiceLevelFollowsTheMeterFormula)
{
    struct Case {
        QByteArray Pcm;
        int Level;
    } cases[] = {
        {QByteArray(), 0},
        {QByteArray(100, char(127)), 0},
        {QByteArray(10, char(255)), 198153},
        {QByteArray(10, char(0)), 196605},
        // sum 3, n 2: 3 div 2 = 1 -> 1 / 127 * 196605 = 1548.07
        {QByteArray("\x80\x81", 2), 1548},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CalcVoiceLevel(c.Pcm), c.Level) << c.Pcm.toHex().constData();
    const QByteArray loud = Pcm16To8(QByteArray("\x00\x80\xff\x7f", 4));
    EXPECT_EQ(uchar(loud[0]), 0);
    EXPECT_EQ(uchar(loud[1]), 255);
}
