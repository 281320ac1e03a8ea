// Pictures of chat messages that the receiver lacks: placeholders, one
// request, the sender's answer, and the checks on what is taken.
#include "FilesFixture.h"

#include "chat/talking/TalkingFiles.h"

#include <QBuffer>

class PicturesTest : public FilesTest {
protected:
    // A picture in A's picture list, stored under its MD5 as pasting does.
    TFace AddPicture(TTestMessenger& m, Qt::GlobalColor color)
    {
        QImage img(16, 16, QImage::Format_RGB32);
        img.fill(color);
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        img.save(&buffer, "JPG");
        TFace face;
        face.MD5Code = Md5Hex(data);
        face.FileName = fTemp.path() + QStringLiteral("/pictures/") + face.MD5Code + QStringLiteral(".JPG");
        QDir().mkpath(QFileInfo(face.FileName).path());
        QFile f(face.FileName);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        m.fFaces.Pictures.push_back(face);
        return face;
    }

    static void Say(TTestMessenger& m, const QString& text)
    {
        const auto bob = m.fClient.FindUser(QStringLiteral("bob"));
        ASSERT_TRUE(bob);
        bob->GetPtoPBox()->SendChatMessage(m.fSettings.MessageFont, text);
    }

    std::shared_ptr<TPtoPFileTransmitter> fKeep;

    static QStringList ImageSources(TTalkingForm* f)
    {
        return Eval(f, QStringLiteral("Array.from(document.querySelectorAll('img[oncontextmenu]')).map(function(i){"
                                      "return i.getAttribute('src');}).join('\\n')"))
            .toString()
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};

TEST_F(PicturesTest, MissingPictureIsAskedForOnceAndFillsEveryPlaceholder)
{
    TTestMessenger& ma = Person(QStringLiteral("alice"));
    TTestMessenger& mb = Person(QStringLiteral("bob"));
    ASSERT_TRUE(SeesOnline(ma, {QStringLiteral("bob")}));
    const TFace pic = AddPicture(ma, Qt::darkGreen);
    QStringList asked;
    const auto answer = ma.fClient.OnPleaseSendFaceToMe;
    ma.fClient.OnPleaseSendFaceToMe = [&](QObject* s, const QString& login, const QString& code) {
        asked << code;
        answer(s, login, code);
    };
    TTalkingForm* b1 = Window(mb, QStringLiteral("alice"));
    ASSERT_TRUE(b1);
    const QString tag = QStringLiteral("[IMG:") + pic.MD5Code + QLatin1Char(']');
    Say(ma, QStringLiteral("look ") + tag + QStringLiteral(" and ") + tag);
    ASSERT_TRUE(qxtest::WaitFor([&] { return ImageSources(b1).size() == 2; }));
    const QString stored = ReceivedFacesFolder(&mb) + pic.MD5Code + QStringLiteral(".JPG");
    const QString storedUrl = QUrl::fromLocalFile(stored).toString(QUrl::FullyEncoded);
    ASSERT_TRUE(qxtest::WaitFor([&] {
        const QStringList src = ImageSources(b1);
        return src.size() == 2 && src.count(storedUrl) == 2;
    }, 20000)) << ImageSources(b1).join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(asked, QStringList{pic.MD5Code});
    EXPECT_EQ(Md5HexOfFile(stored), pic.MD5Code);
    // No block for a picture, and a later message finds it on disk.
    EXPECT_TRUE(PercentTexts(b1).isEmpty());
    Say(ma, tag);
    ASSERT_TRUE(qxtest::WaitFor([&] { return ImageSources(b1).size() == 3; }));
    EXPECT_EQ(ImageSources(b1).last(), storedUrl);
    EXPECT_EQ(asked.size(), 1);

    // A custom face of A (stored under its MD5 as importing does) travels the same way.
    TFace custom = AddPicture(ma, Qt::darkMagenta);
    ma.fFaces.Pictures.pop_back();
    ma.fFaces.Faces.push_back(custom);
    Say(ma, QStringLiteral("[IMG:") + custom.MD5Code + QLatin1Char(']'));
    const QString customUrl =
        QUrl::fromLocalFile(ReceivedFacesFolder(&mb) + custom.MD5Code + QStringLiteral(".JPG")).toString(QUrl::FullyEncoded);
    ASSERT_TRUE(qxtest::WaitFor([&] { return ImageSources(b1).size() == 4 && ImageSources(b1).last() == customUrl; },
                                20000));
    EXPECT_EQ(asked, (QStringList{pic.MD5Code, custom.MD5Code}));
}

TEST_F(PicturesTest, HostileCodesAndUnwantedPicturesAreRefused)
{
    TTestMessenger& ma = Person(QStringLiteral("alice"));
    TTestMessenger& mb = Person(QStringLiteral("bob"));
    ASSERT_TRUE(SeesOnline(ma, {QStringLiteral("bob")}));
    TTalkingForm* b = Window(mb, QStringLiteral("alice"));
    ASSERT_TRUE(b);

    // A quote among the 32 characters keeps the tag text; no script runs.
    const QString quoted = QStringLiteral("[IMG:0123456789abcdef');window.x=1;//ab]");
    Say(ma, quoted);
    ASSERT_TRUE(BodyContains(b, quoted));
    EXPECT_TRUE(ImageSources(b).isEmpty());
    EXPECT_FALSE(Eval(b, QStringLiteral("window.x===1")).toBool());

    // A request for "../" reaches no file and sends nothing.
    int offers = 0;
    const auto sent = ma.fClient.OnSendedSendFileRequest;
    ma.fClient.OnSendedSendFileRequest = [&](QObject* s, const auto& t) {
        ++offers;
        sent(s, t);
    };
    const QString secret = MakeFile(QStringLiteral("x.jpg"), 100);
    QDir().mkpath(ReceivedFacesFolder(&ma));
    const QString relative = QDir(ReceivedFacesFolder(&ma)).relativeFilePath(secret);
    ma.fClient.OnPleaseSendFaceToMe(nullptr, QStringLiteral("bob"), relative.left(relative.size() - 4));
    ma.fClient.OnPleaseSendFaceToMe(nullptr, QStringLiteral("bob"), QStringLiteral("../../../../../../../tmp/*"));
    EXPECT_EQ(FindFaceFile(&ma, QStringLiteral("../source/x")), QString());
    EXPECT_EQ(offers, 0);

    // A picture nobody asked for is declined.
    const TFace unasked = AddPicture(ma, Qt::blue);
    bool refused = false;
    ma.fClient.OnSendedSendFileRequest = [&](QObject* s, const std::shared_ptr<TPtoPFileTransmitter>& t) {
        sent(s, t);
        const auto programs = t->OnRefused;
        t->OnRefused = [&, programs](TPtoPFileTransmitter* r) {
            refused = true;
            if (programs)
                programs(r);
        };
        fKeep = t;
    };
    ma.fClient.SendFile(false, QString(), QStringLiteral("bob"), unasked.FileName, 1);
    EXPECT_TRUE(qxtest::WaitFor([&] { return refused; }));
    EXPECT_FALSE(QFileInfo::exists(ReceivedFacesFolder(&mb) + unasked.MD5Code + QStringLiteral(".JPG")));

    // A picture whose content is not its code is taken (it was asked for)
    // but deleted, and the placeholder keeps waiting.
    const TFace wanted = AddPicture(ma, Qt::yellow);
    const TFace other = AddPicture(ma, Qt::cyan);
    ASSERT_TRUE(QFile::remove(wanted.FileName));
    ASSERT_TRUE(QFile::copy(other.FileName, wanted.FileName));
    ma.fClient.OnSendedSendFileRequest = sent;
    int pictureOffers = 0;
    const auto offered = mb.fClient.OnGettedSendFileRequest;
    mb.fClient.OnGettedSendFileRequest = [&](QObject* s, const auto& r) {
        ++pictureOffers;
        offered(s, r);
    };
    Say(ma, QStringLiteral("[IMG:") + wanted.MD5Code + QLatin1Char(']'));
    ASSERT_TRUE(qxtest::WaitFor([&] { return ImageSources(b).size() == 1; }));
    const QString stored = ReceivedFacesFolder(&mb) + wanted.MD5Code + QStringLiteral(".JPG");
    // The transfer ends (the mission list empties) without a picture kept.
    ASSERT_TRUE(qxtest::WaitFor([&] { return pictureOffers == 1; }));
    ASSERT_TRUE(qxtest::WaitFor([&] { return b->FileMissionList().empty(); }, 20000));
    EXPECT_FALSE(QFileInfo::exists(stored));
    EXPECT_TRUE(ImageSources(b).first().endsWith(QStringLiteral("progress.gif")));
    EXPECT_TRUE(IsWaitingFor(wanted.MD5Code, &mb.fClient));
}

// A wanted picture whose contact has no chat window open opens one for it
// and is taken there.
TEST_F(PicturesTest, AWantedPictureWithNoWindowOpenOpensOne)
{
    TTestMessenger& ma = Person(QStringLiteral("alice"));
    TTestMessenger& mb = Person(QStringLiteral("bob"));
    ASSERT_TRUE(SeesOnline(ma, {QStringLiteral("bob")}));
    const TFace pic = AddPicture(ma, Qt::darkRed);
    ASSERT_EQ(FindTalkingForm(&mb, QStringLiteral("alice")), nullptr);
    // Another window of B's (a team or room display) waits for the picture.
    AddWaitingFace(nullptr, pic.MD5Code, QStringLiteral("elsewhere"), &mb.fClient);
    ma.fClient.SendFile(false, QString(), QStringLiteral("bob"), pic.FileName, 1);
    ASSERT_TRUE(qxtest::WaitFor([&] { return FindTalkingForm(&mb, QStringLiteral("alice")) != nullptr; }));
    const QString stored = ReceivedFacesFolder(&mb) + pic.MD5Code + QStringLiteral(".JPG");
    EXPECT_TRUE(qxtest::WaitFor([&] { return QFileInfo::exists(stored); }, 20000));
    EXPECT_EQ(Md5HexOfFile(stored), pic.MD5Code);
    EXPECT_FALSE(IsWaitingFor(pic.MD5Code, &mb.fClient));
}

// In a team the server relays pictures: it asks a member who has the picture
// to upload it and pushes it to the one who asked.
TEST_F(PicturesTest, TeamPictureComesThroughTheServer)
{
    TTestMessenger& ma = Person(QStringLiteral("alice"));
    TTestMessenger& mb = Person(QStringLiteral("bob"));
    ASSERT_TRUE(qxtest::WaitFor([&] { return ma.fClient.FindTeam(kTeam) && mb.fClient.FindTeam(kTeam); }));
    const TFace pic = AddPicture(ma, Qt::darkRed);
    TTalkingForm* b = OpenTeamTalkingForm(&mb, kTeam, true);
    ASSERT_TRUE(b);
    ASSERT_TRUE(WaitLoaded(b));
    ma.fClient.SendTeamMessage(kTeam, ma.fSettings.MessageFont, QStringLiteral("[IMG:") + pic.MD5Code + QLatin1Char(']'));
    const QString storedUrl =
        QUrl::fromLocalFile(ReceivedFacesFolder(&mb) + pic.MD5Code + QStringLiteral(".JPG")).toString(QUrl::FullyEncoded);
    ASSERT_TRUE(qxtest::WaitFor([&] { return ImageSources(b).size() == 1 && ImageSources(b).first() == storedUrl; },
                                20000))
        << ImageSources(b).join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(Md5HexOfFile(ReceivedFacesFolder(&mb) + pic.MD5Code + QStringLiteral(".JPG")), pic.MD5Code);
}
