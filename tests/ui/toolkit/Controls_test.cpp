/*
 * Tests of the toolkit controls: applying language files to forms, image and speed buttons and
 * their recolouring, the peak meter and track bar, the master and microphone volume controls over
 * a fake mixer, face images in the rich edit, the user card, and the hint window. Language files
 * are written by WriteAnsi through ToAnsi. The mixer tests run in FakeMixerTest, which installs a
 * factory for fake mixers before each test and removes it afterwards. Every control made in such a
 * test reads and writes the one fake state the test can inspect and change.
 */
#include "ToolkitFixture.h"
#include "support/TestSupport.h"
#include "platform/AnsiText.h"
#include "platform/IniFile.h"
#include "ui/audio/FakeAudioMixer.h"
#include "ui/controls/QuorvixButton.h"
#include "ui/controls/QuorvixMasterVolumeControl.h"
#include "ui/controls/QuorvixMicrophoneVolumeControl.h"
#include "ui/controls/QuorvixNavigater.h"
#include "ui/controls/QuorvixPeakControl.h"
#include "ui/controls/QuorvixRichEdit.h"
#include "ui/controls/QuorvixSingleImageButton.h"
#include "ui/controls/QuorvixSpeedButton.h"
#include "ui/controls/QuorvixUserCard.h"
#include "platform/graphics/BitmapHelpers.h"
#include "ui/lang/QuorvixMultiLanguage.h"
#include "ui/skin/QuorvixSkinForm.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

using namespace qxtoolkit;

namespace {

// An ASSERT in a void helper only ends this helper on failure; the calling test carries on with
// the file missing.
void WriteAnsi(const QString& path, const QString& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ToAnsi(text));
}

}  // namespace

TEST(Language, UnescapesOnlyLowerCaseEscapes)
{
    // "\\n" becomes CR LF and "\\s" a space; the upper-case forms stay as written.
    EXPECT_EQ(UnescapeLanguageText("a\\nb\\sc"), QStringLiteral("a\r\nb c"));
    EXPECT_EQ(UnescapeLanguageText("a\\Nb\\Sc"), QStringLiteral("a\\Nb\\Sc"));
}

TEST(Language, AppliedToAFormSetsCaptionsTextsHintsAndFont)
{
    PinFonts();
    QTemporaryDir dir;
    // The skins folder points into the temporary directory and is set back to empty at the end.
    TQuorvixSkinForm::SetSkinsFolder(CopySkins(dir));
    // The file's base name, without ".ini", becomes the form's Language.
    const QString file = dir.filePath(QStringLiteral("简体中文.ini"));
    TQuorvixSkinForm form;
    form.setObjectName("form");
    auto* ok = new TQuorvixButton(&form);
    ok->setObjectName("btOK");
    auto* label = new QLabel("old", &form);
    label->setObjectName("lbInfo");
    auto* edit = new QLineEdit(&form);
    edit->setObjectName("edName");
    auto* check = new QCheckBox("保存", &form);
    check->setObjectName("cbSave");
    // A child of the button rather than of the form, with no object name; the test expects its
    // text untouched.
    auto* inner = new QLabel("internal", ok);
    // The section is the form's class name.
    const QString section = QString::fromLatin1(form.metaObject()->className());
    // ".Caption" with nothing before the dot sets the form's own title, and "\\s" puts the space
    // into it.
    WriteAnsi(file, QStringLiteral("[Font]\r\nCharset=134\r\nName=宋体\r\nSize=12\r\n[%1]\r\n.Caption=关于\\s本程序\r\n"
                                   "btOK.Caption=确定\r\nbtOK.Hint=   \r\n"
                                   "lbInfo.Caption=第一行\\n第二行\r\nlbInfo.Hint=提示\r\n"
                                   "edName.Text=名字\r\n").arg(section));
    form.ApplyLanguage(file);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("关于 本程序"));
    EXPECT_EQ(form.Language(), QStringLiteral("简体中文"));
    EXPECT_EQ(ok->text(), QStringLiteral("确定"));
    EXPECT_FALSE(ok->property("ShowHint").toBool());  // a blank hint shows nothing
    EXPECT_EQ(label->text(), QStringLiteral("第一行\r\n第二行"));
    EXPECT_EQ(label->toolTip(), QStringLiteral("提示"));
    EXPECT_EQ(edit->text(), QStringLiteral("名字"));
    EXPECT_EQ(check->text(), QStringLiteral("保存"));  // missing key keeps the current text
    EXPECT_EQ(inner->text(), QStringLiteral("internal"));
    // Size=12 from the Font section reaches child widgets too. Name and Charset set the form's
    // font family and its MultiLanguage charset.
    EXPECT_EQ(label->font().pointSize(), 12);
    EXPECT_EQ(form.font().family(), QStringLiteral("宋体"));
    EXPECT_EQ(form.MultiLanguage()->Charset(), 134);
    // Loading twice gives the same result.
    form.ApplyLanguage(file);
    EXPECT_EQ(label->text(), QStringLiteral("第一行\r\n第二行"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("关于 本程序"));
    // Cleared so later tests do not look in the temporary folder, which dir deletes.
    TQuorvixSkinForm::SetSkinsFolder(QString());
}

// New texts that drop helpers of the component listed after it (a memo's
// text frame, a rich label's text control): the rest of the form still
// gets its texts. Under AddressSanitizer this read freed objects before.
TEST(Language, TextsThatReplaceAComponentsHelpersLeaveTheRestApplied)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("lang.ini"));
    QWidget form;
    auto* memo = new QPlainTextEdit(QStringLiteral("old"), &form);
    memo->setObjectName("Memo1");
    auto* label = new QLabel(QStringLiteral("<b>rich</b>"), &form);
    label->setObjectName("lbRich");
    label->setTextInteractionFlags(Qt::TextBrowserInteraction);
    auto* after = new QLabel(QStringLiteral("after"), &form);
    after->setObjectName("lbAfter");
    WriteAnsi(file, QStringLiteral("[QWidget]\r\nMemo1.Text=新的\r\nlbRich.Caption=plain\r\nlbAfter.Caption=已改\r\n"));
    TQuorvixMultiLanguage language(&form);
    // A second load must again reach lbAfter, after the first load has already replaced the texts
    // of the memo and the rich label.
    for (int i = 0; i < 2; ++i) {
        language.LoadFromFile(file);
        EXPECT_EQ(memo->toPlainText(), QStringLiteral("新的"));
        EXPECT_EQ(label->text(), QStringLiteral("plain"));
        EXPECT_EQ(after->text(), QStringLiteral("已改"));
    }
}

TEST(Language, TheShippedFileHoldsTheFontAndTheSectionsThatAreRead)
{
    // Reads the shipped language file from the data folder, not a written copy.
    const QString file = DataDir() + QStringLiteral("/Languages/简体中文.ini");
    const TIniFile ini(file);
    EXPECT_EQ(ini.ReadString("Font", "Name", QString()), QStringLiteral("宋体"));
    EXPECT_EQ(ini.ReadInteger("Font", "Charset", 0), 134);
    // The engine refuses a file with fewer than four states or three sexes.
    EXPECT_EQ(UnescapeLanguageText(ini.ReadString("QuorvixClient", "StateValues", QString())).split(','),
              QStringList({"离线", "在线", "离开", "隐身"}));
    EXPECT_EQ(UnescapeLanguageText(ini.ReadString("QuorvixClient", "SexValues", QString())).split(','),
              QStringList({"男", "女", "保密"}));
    // Each user card caption key must be present and non-empty.
    for (const char* key : {"TrueName", "Branch", "Duty", "Company", "Tel", "Mobile", "Email"})
        EXPECT_FALSE(ini.ReadString("QuorvixUserCard", key, QString()).isEmpty()) << key;
}

TEST(ImageButtons, QuorvixButtonStatesAndClicks)
{
    TQuorvixButton b;
    b.resize(80, 22);
    for (int s = 0; s < 5; ++s) {
        // Five states, each with a left slice 4 wide, a middle slice and a right slice 5 wide.
        // Only the left slice's red channel differs between states.
        b.SetPicture(TQuorvixButton::TButtonState(s), TQuorvixButton::slLeft, qxtest::Solid(4, 22, QColor(10 * s, 0, 0)));
        b.SetPicture(TQuorvixButton::TButtonState(s), TQuorvixButton::slMiddle, qxtest::Solid(4, 22, Qt::gray));
        b.SetPicture(TQuorvixButton::TButtonState(s), TQuorvixButton::slRight, qxtest::Solid(5, 22, Qt::gray));
    }
    b.show();
    EXPECT_EQ(b.ShownState(), TQuorvixButton::bsNormal);
    // The middle starts at the left slice's edge and is 80 - 4 - 5 + 2 = 73 wide, 2 pixels more
    // than the gap between the side slices.
    EXPECT_EQ(b.MiddleRect(), QRect(4, 0, 80 - 4 - 5 + 2, 22));
    int clickCount = 0;
    QObject::connect(&b, &QPushButton::clicked, [&] { ++clickCount; });
    // A right-button press and release does not click.
    Press(&b, Qt::RightButton, QPoint(10, 10));
    Release(&b, Qt::RightButton, QPoint(10, 10));
    EXPECT_EQ(clickCount, 0);
    Press(&b, Qt::LeftButton, QPoint(10, 10));
    EXPECT_EQ(b.ShownState(), TQuorvixButton::bsDown);
    // While pressed, the caption is drawn one pixel right and one pixel down.
    EXPECT_EQ(b.CaptionOffset(), QPoint(1, 1));
    Release(&b, Qt::LeftButton, QPoint(10, 10));
    EXPECT_EQ(clickCount, 1);
    b.setDefault(true);
    b.setEnabled(false);
    // A default button shows the focused state even when disabled. Once default is cleared,
    // RefreshButton shows the disabled state.
    EXPECT_EQ(b.ShownState(), TQuorvixButton::bsFocused);
    b.setDefault(false);
    b.RefreshButton();
    EXPECT_EQ(b.ShownState(), TQuorvixButton::bsDisabled);
    // A width of 6 is less than the two side slices together (9), leaving no room for the middle.
    b.resize(6, 22);
    EXPECT_LE(b.MiddleRect().width(), 0);
}

TEST(ImageButtons, SingleImageButton)
{
    TQuorvixSingleImageButton b;
    b.resize(40, 30);
    b.SetPicture(TQuorvixSingleImageButton::bsNormal, qxtest::Solid(40, 30, Qt::gray));
    b.SetPicture(TQuorvixSingleImageButton::bsHover, qxtest::Solid(40, 30, Qt::white));
    // The 10 x 8 red bitmap is the icon drawn over the hover background set by SetPicture.
    b.SetBitmap(TQuorvixSingleImageButton::bsHover, qxtest::Solid(10, 8, Qt::red));
    b.SetDisabledColor(RGBColor(1, 2, 3));
    b.show();
    int clickCount = 0;
    QObject::connect(&b, &TQuorvixSingleImageButton::clicked, [&] { ++clickCount; });
    // A release without a press does not click.
    Release(&b, Qt::LeftButton, QPoint(5, 5));
    EXPECT_EQ(clickCount, 0);
    Press(&b, Qt::MiddleButton, QPoint(5, 5));
    Release(&b, Qt::MiddleButton, QPoint(5, 5));
    EXPECT_EQ(clickCount, 0);
    Press(&b, Qt::LeftButton, QPoint(5, 5));
    EXPECT_EQ(b.ShownState(), TQuorvixSingleImageButton::bsDown);
    EXPECT_EQ(b.CaptionColor(), RGBColor(1, 2, 3));
    Release(&b, Qt::LeftButton, QPoint(5, 5));
    EXPECT_EQ(clickCount, 1);
    // The pointer is still over the button after release, so it shows hover and the caption offset
    // is back to (0, 0).
    EXPECT_EQ(b.ShownState(), TQuorvixSingleImageButton::bsHover);
    EXPECT_EQ(b.CaptionOffset(), QPoint(0, 0));
    // The icon is centred: (40 - 10) / 2 = 15 and (30 - 8) / 2 = 11.
    EXPECT_EQ(b.IconPos(), QPoint(15, 11));
    // A disabled button ignores presses and releases, so the count stays at 1.
    b.setEnabled(false);
    Press(&b, Qt::LeftButton, QPoint(5, 5));
    Release(&b, Qt::LeftButton, QPoint(5, 5));
    EXPECT_EQ(clickCount, 1);
    EXPECT_EQ(b.CaptionColor(), RGBColor(1, 2, 3));
    // Recolouring touches the backgrounds, not the icons.
    b.ChangeColor(RGBColor(0, 0, 255));
    EXPECT_EQ(b.Bitmap(TQuorvixSingleImageButton::bsHover).pixelColor(0, 0), QColor(Qt::red));
}

TEST(ImageButtons, RecolouringKeepsTheSeeThroughAreaOfTransparentPictures)
{
    // Magenta key in the corner, and a green pixel of the same lightness: one
    // hue turns both into the same colour unless the key is kept.
    QImage picture = qxtest::Solid(6, 4, QColor(128, 128, 128));
    picture.setPixelColor(0, 0, QColor(255, 0, 255));
    picture.setPixelColor(2, 2, QColor(0, 255, 0));
    // Counts the pixels WithoutKeyColor makes fully transparent, using the top-left colour as the
    // key. The original picture has exactly one.
    auto seeThrough = [](const QImage& img) {
        const QImage drawn = WithoutKeyColor(img);
        int n = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                n += qAlpha(drawn.pixel(x, y)) == 0;
        return n;
    };
    ASSERT_EQ(seeThrough(picture), 1);
    const TColor hue = RGBColor(0, 0, 255);

    TQuorvixButton button;
    // With transparency on, recolouring keeps the key. The see-through pixel and the magenta
    // corner both survive, while the grey becomes the colourized grey.
    button.SetTransparent(true);
    button.SetPicture(TQuorvixButton::bsNormal, TQuorvixButton::slLeft, picture);
    button.ChangeColor(hue);
    const QImage& side = button.Picture(TQuorvixButton::bsNormal, TQuorvixButton::slLeft);
    EXPECT_EQ(seeThrough(side), 1);
    EXPECT_EQ(TopLeftColor(side), RGBColor(255, 0, 255));
    EXPECT_EQ(FromQColor(side.pixelColor(3, 3)), ColorizeColor(RGBColor(128, 128, 128), hue));

    TQuorvixSingleImageButton single;
    single.SetTransparent(true);
    single.SetPicture(TQuorvixSingleImageButton::bsNormal, picture);
    single.ChangeColor(hue);
    EXPECT_EQ(seeThrough(single.Picture(TQuorvixSingleImageButton::bsNormal)), 1);

    TQuorvixNavigater nav;
    // Navigater picture 0: the right slice is recoloured with the key kept, the middle slice
    // without it.
    nav.SetPicture(0, TQuorvixNavigater::slRight, picture);
    nav.SetPicture(0, TQuorvixNavigater::slMiddle, picture);
    nav.ChangeColor(hue);
    EXPECT_EQ(seeThrough(nav.Picture(0, TQuorvixNavigater::slRight)), 1);
    // The middle slice is drawn opaque: every pixel follows the colour.
    EXPECT_EQ(TopLeftColor(nav.Picture(0, TQuorvixNavigater::slMiddle)), ColorizeColor(RGBColor(255, 0, 255), hue));
}

TEST(ImageButtons, SpeedButtonLayoutAndFrame)
{
    PinFonts();
    TQuorvixSpeedButton b;
    b.setFont(QFont(QStringLiteral("宋体"), 9));
    b.SetCaption(QStringLiteral("发送"));
    b.SetIconSize(16, 16);
    b.SetLayout(TQuorvixSpeedButton::blGlyphTop);
    b.SetAutoSize(true);
    // tw is the caption's width in the font set just above.
    const int tw = QFontMetrics(b.font()).horizontalAdvance(QStringLiteral("发送"));
    // With the glyph on top, the width is the text plus a 5-pixel margin. With the glyph on the
    // left, the 16-pixel icon is added.
    EXPECT_EQ(b.width(), tw + 5);
    b.SetLayout(TQuorvixSpeedButton::blGlyphLeft);
    EXPECT_EQ(b.width(), tw + 16 + 5);
    b.resize(b.width(), 24);
    // The icon is centred vertically, (24 - 16) / 2 = 4, after a 2-pixel left margin.
    EXPECT_EQ(b.IconPos(), QPoint(2, 4));
    b.ChangeColor(RGBColor(255, 0, 0));
    // The hover colour is the 0x808080 grey recoloured by the hue.
    EXPECT_EQ(b.HoverColor(), ColorizeColor(0x808080, RGBColor(255, 0, 0)));
}

TEST(ImageButtons, SpeedButtonFrameOnlyWhileEnabled)
{
    TQuorvixSpeedButton b;
    b.resize(40, 20);
    b.show();
    // The enter event makes the button hovered without moving the real pointer.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), b.mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(&b, &enter);
    ASSERT_TRUE(b.Hovered());
    QImage img = b.grab().toImage();
    // While hovered, the edges use the hover colour but the corner pixels are left out. Pressing
    // switches the frame to the down colour, and a disabled button gets no hover frame.
    EXPECT_EQ(FromQColor(img.pixelColor(0, 5)), b.HoverColor());  // left edge
    EXPECT_EQ(FromQColor(img.pixelColor(5, 5)), b.FillColor());
    EXPECT_NE(FromQColor(img.pixelColor(0, 0)), b.HoverColor());  // corner left out
    Press(&b, Qt::LeftButton, QPoint(5, 5));
    img = b.grab().toImage();
    EXPECT_EQ(FromQColor(img.pixelColor(0, 5)), b.DownColor());
    Release(&b, Qt::LeftButton, QPoint(5, 5));
    b.setEnabled(false);
    img = b.grab().toImage();
    EXPECT_NE(FromQColor(img.pixelColor(0, 5)), b.HoverColor());
    EXPECT_NE(FromQColor(img.pixelColor(5, 0)), b.HoverColor());
}

TEST(Meters, PaintAtTheWorkedValues)
{
    TQuorvixPeakControl meter;
    meter.resize(118, 18);
    meter.SetPeakValue(65535);
    // The bar runs from x = 2 at level 0 to 116 = 118 - 2 at full level.
    EXPECT_EQ(meter.BarEnd(), 116);
    QImage img = meter.grab().toImage();
    // t = 18 / 6 = 3 is the outline row checked, and mid is the middle row.
    const int t = 18 / 6, mid = 9;
    EXPECT_EQ(img.pixelColor(0, t), QColor(0xBB, 0xBB, 0xBB));  // outline
    EXPECT_EQ(img.pixelColor(3, mid), QColor(0, 255, 0));        // lime
    EXPECT_EQ(img.pixelColor(4, mid), QColor(255, 255, 255));    // grid line at 4
    EXPECT_EQ(img.pixelColor(57, mid), QColor(0, 255, 0));
    // At width 118 the colour changes at 59 and at 94. The width-69 case below moves them to 34
    // and 55, so the thresholds scale with the width.
    EXPECT_EQ(img.pixelColor(60, mid), QColor(255, 255, 0));  // yellow from 59
    EXPECT_EQ(img.pixelColor(93, mid), QColor(255, 255, 0));
    EXPECT_EQ(img.pixelColor(95, mid), QColor(255, 0, 0));    // red from 94
    EXPECT_EQ(img.pixelColor(115, mid), QColor(255, 255, 255));  // last grid line
    // Width 69: the middle colour begins at 34, the high colour at 55.
    meter.resize(69, 18);
    img = meter.grab().toImage();
    EXPECT_EQ(img.pixelColor(35, mid), QColor(255, 255, 0));
    EXPECT_EQ(img.pixelColor(33, mid), QColor(0, 255, 0));
    EXPECT_EQ(img.pixelColor(56, mid), QColor(255, 0, 0));
    // Level 0: no bar, only the outline; a disabled meter shows 0 and ignores levels.
    meter.SetPeakValue(0);
    EXPECT_EQ(meter.BarEnd(), 2);
    meter.SetPeakValue(30000);
    // A disabled meter reads 0 and ignores later SetPeakValue calls.
    meter.setEnabled(false);
    EXPECT_EQ(meter.PeakValue(), 0);
    meter.SetPeakValue(30000);
    EXPECT_EQ(meter.PeakValue(), 0);
}

TEST(Meters, TrackBarStoresThePositionBeforeOnChange)
{
    TQuorvixTrackBar bar;
    bar.resize(118, 20);
    int seen = -1, calls = 0;
    bar.OnChange = [&](QObject*) { seen = bar.Position(); ++calls; };
    bar.SetPosition(65535);
    EXPECT_EQ(seen, 65535);
    // At 65535 the thumb's left edge is at 110 in the 118-wide bar.
    EXPECT_EQ(bar.ThumbLeft(), 110);
    // Setting the same value again does not call OnChange.
    bar.SetPosition(65535);
    EXPECT_EQ(calls, 1);
    bar.ChangeColor(RGBColor(255, 0, 0));
    // The border is the 0xBBBBBB grey recoloured by the hue.
    EXPECT_EQ(bar.BorderColor(), ColorizeColor(0xBBBBBB, RGBColor(255, 0, 0)));
}

TEST(Meters, TrackBarDrag)
{
    TQuorvixTrackBar bar;
    bar.resize(118, 20);
    bar.show();
    int calls = 0;
    bar.OnChange = [&](QObject*) { ++calls; };
    QWidget* thumb = bar.Thumb();
    // The press at x 4 in the thumb is the grab point; moving to 59 drags it 55 of its 110 pixels
    // of travel.
    Press(thumb, Qt::LeftButton, QPoint(4, 5));
    QMouseEvent move(QEvent::MouseMove, QPointF(59, 5), thumb->mapToGlobal(QPointF(59, 5)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(thumb, &move);
    // p = round((0 + 59 - 4) / 110 * 65535) = 32768 (half, to even)
    EXPECT_EQ(bar.Position(), RoundEven(55.0 / 110 * 65535));
    EXPECT_EQ(calls, 1);
    Release(thumb, Qt::LeftButton, QPoint(59, 5));
    // Once disabled, a drag changes nothing, so OnChange is still at one call.
    bar.setEnabled(false);
    Press(thumb, Qt::LeftButton, QPoint(4, 5));
    QMouseEvent move2(QEvent::MouseMove, QPointF(80, 5), thumb->mapToGlobal(QPointF(80, 5)), Qt::NoButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(thumb, &move2);
    EXPECT_EQ(calls, 1);
}

namespace {

// Each test gets a fresh TFakeMixerState. The factory lambda holds its own shared_ptr copy, so
// every fake mixer it makes works on that state. TearDown clears the factory so tests outside the
// fixture do not use it.
class FakeMixerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        state = std::make_shared<TFakeMixerState>();
        SetAudioMixerFactory([s = state] { return std::make_unique<TFakeAudioMixer>(s); });
    }
    void TearDown() override { SetAudioMixerFactory(nullptr); }

    // Builds a device with two destinations: speakers at index 0, whose master is at 40000 on both
    // sides, and wave-in at index 1, with a selector and the given sources. The returned reference
    // points into state->Devices and stays valid only until another device is pushed.
    TFakeMixerDestination& AddDevice(std::vector<TFakeMixerLine> sources)
    {
        TFakeMixerDevice dev;
        TFakeMixerDestination speakers;
        speakers.ComponentType = AudioMixer::ctSpeakers;
        speakers.Own = {"Master", 40000, 40000, 0};
        TFakeMixerDestination waveIn;
        waveIn.ComponentType = AudioMixer::ctWaveIn;
        waveIn.HasSelector = true;
        waveIn.Connections = std::move(sources);
        dev.Destinations = {speakers, waveIn};
        state->Devices.push_back(dev);
        return state->Devices.back().Destinations[1];
    }

    std::shared_ptr<TFakeMixerState> state;
};

}  // namespace

TEST_F(FakeMixerTest, MasterVolumeFollowsTheMixer)
{
    AddDevice({});
    TQuorvixMasterVolumeControl c;
    EXPECT_TRUE(c.isEnabled());
    // Position reads the master's Left value, 40000.
    EXPECT_EQ(c.Position(), 40000);
    c.SetPosition(1000);
    EXPECT_EQ(state->Devices[0].Destinations[0].Own.Left, 1000);
    // A change made elsewhere moves the thumb without writing back.
    const int writes = int(state->Writes.size());
    // ChangeFromOutside alters device 0's master without going through the control.
    static_cast<TFakeAudioMixer*>(c.Mixer())->ChangeFromOutside(0, -1, 2222, 2222);
    EXPECT_EQ(c.Position(), 2222);
    EXPECT_EQ(int(state->Writes.size()), writes);
    // A failing write shows 0 without writing 0.
    state->FailWrites = true;
    c.SetPosition(5000);
    EXPECT_EQ(c.Position(), 0);
    EXPECT_EQ(state->Devices[0].Destinations[0].Own.Left, 2222);
}

TEST_F(FakeMixerTest, NoMixerGivesZero)
{
    // With no device, the control reads 0 and GetMasterVolume returns 0. A master without volume
    // makes GetMasterVolume throw.
    TQuorvixMasterVolumeControl c;
    EXPECT_EQ(c.Position(), 0);
    EXPECT_EQ(GetMasterVolume(), 0u);
    AddDevice({});
    state->Devices[0].Destinations[0].Own.HasVolume = false;
    EXPECT_THROW(GetMasterVolume(), TMixerError);
}

TEST_F(FakeMixerTest, MicrophoneChoosesItsSource)
{
    // The sources in order are 0 Line In, 1 Microphone (left 30000, right 20000), and 2 a stereo
    // mix line.
    AddDevice({{"Line In", 100, 100, 0}, {"Microphone", 30000, 20000, 0}, {"Stereo 混音", 500, 500, 0}});
    TQuorvixMicrophoneVolumeControl mic;
    ASSERT_TRUE(mic.isEnabled());  // one device: works on device 0
    // Index 1 is the wave-in destination built by AddDevice. Position 100 comes from source 0,
    // Line In, which is used before a type is chosen.
    EXPECT_EQ(mic.DestinationIndex(), 1);
    EXPECT_EQ(mic.Position(), 100);
    mic.SetTypeName("mic");  // lower case chooses nothing but reads again
    EXPECT_EQ(mic.ConnectionID(), 0);
    mic.SetTypeName("MIC");  // "Microphone" in mixed case matches
    EXPECT_EQ(mic.ConnectionID(), 1);
    // Position is the mean of left and right: (30000 + 20000) / 2 = 25000. SetMute writes that
    // value to Left together with the mute flag.
    EXPECT_EQ(mic.Position(), (30000 + 20000) / 2);
    mic.SetMute(1);
    EXPECT_EQ(state->Devices[0].Destinations[1].Connections[1].Mute, 1);
    EXPECT_EQ(state->Devices[0].Destinations[1].Connections[1].Left, 25000);

    TQuorvixMicrophoneVolumeControl mix;
    mix.SetTypeName("MIX");
    EXPECT_EQ(mix.ConnectionID(), 2);
    // A failed read does not use stale values.
    state->FailReads = true;
    mix.SetTypeName("MIC");
    // A read that fails gives 0 rather than the previous source's values.
    EXPECT_EQ(mix.Position(), 0);
}

TEST_F(FakeMixerTest, MicrophoneWithNoSourcesIsDisabled)
{
    AddDevice({});  // ConnectionID 0 names no entry
    TQuorvixMicrophoneVolumeControl mic;
    EXPECT_FALSE(mic.isEnabled());
    EXPECT_EQ(mic.DestinationIndex(), -1);
    EXPECT_EQ(mic.ConnectionID(), -1);
}

TEST(RichEdit, ListsFacesInTextOrder)
{
    QTemporaryDir dir;
    const QString face = dir.filePath("f.png");
    ASSERT_TRUE(qxtest::Solid(12, 12, Qt::yellow).save(face));
    TQuorvixRichEdit edit;
    EXPECT_TRUE(edit.GetFaces().empty());
    edit.setPlainText("ab");
    QTextCursor c = edit.textCursor();
    c.setPosition(2);
    edit.setTextCursor(c);
    // Face index 5 goes in at 2, then face index 0 at 1, which pushes the first face to 3. The
    // list follows text positions, not insert order.
    edit.InsertFace(face, 5);
    c.setPosition(1);
    edit.setTextCursor(c);
    edit.InsertFace(face, 0);
    // An image inserted by other means.
    c.movePosition(QTextCursor::End);
    // An image inserted directly has no face index and is listed as -1.
    c.insertImage(face);
    const TIndexes faces = edit.GetFaces();
    ASSERT_EQ(faces.size(), 3u);
    EXPECT_EQ(faces[0].FaceIndex, 0);
    EXPECT_EQ(faces[0].Position, 1);
    EXPECT_EQ(faces[1].FaceIndex, 5);
    EXPECT_EQ(faces[1].Position, 3);
    EXPECT_EQ(faces[2].FaceIndex, -1);
    // A missing picture file throws.
    EXPECT_THROW(edit.InsertFace(dir.filePath("none.gif"), 1), std::runtime_error);
}

TEST(UserCard, FieldsLinksAndCaptions)
{
    PinFonts();
    TQuorvixUserCard card;
    // Before SetUser, the boxes show the default captions.
    EXPECT_EQ(card.TrueNameBox()->text(), QStringLiteral("姓名"));
    EXPECT_FALSE(card.CompanyLink().isValid());
    TQuorvixUserCardFields u;
    u.TrueName = "张三";
    u.URL = "https://example.org/a";
    u.Email = "z@example.org";
    card.SetUser(u);
    EXPECT_EQ(card.TrueNameBox()->text(), QStringLiteral("张三"));
    EXPECT_EQ(card.CompanyBox()->text(), QStringLiteral("公司名称"));  // blank company still a link
    EXPECT_EQ(card.CompanyLink(), QUrl("https://example.org/a"));
    EXPECT_EQ(card.EmailLink(), QUrl("mailto:z@example.org"));
    EXPECT_EQ(CompanyUrl("www.example.org"), QUrl("http://www.example.org"));
    EXPECT_EQ(CompanyUrl("HTTP://EXAMPLE.ORG"), QUrl("HTTP://EXAMPLE.ORG"));
    EXPECT_FALSE(CompanyUrl("javascript:alert(1)").isValid());
    EXPECT_FALSE(CompanyUrl("file:///etc/passwd").isValid());
    QList<QUrl> opened;
    auto saved = TQuorvixUserCard::UrlOpener();
    // UrlOpener is replaced with a recorder and restored afterwards. The third click, on a file:
    // URL, opens nothing, so only two URLs are recorded.
    TQuorvixUserCard::UrlOpener() = [&](const QUrl& url) { opened << url; return true; };
    card.show();
    Click(card.CompanyBox());
    Click(card.EmailBox());
    u.URL = "file:///etc/passwd";
    card.SetUser(u);
    Click(card.CompanyBox());
    TQuorvixUserCard::UrlOpener() = saved;
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], QUrl("https://example.org/a"));
    EXPECT_EQ(opened[1], QUrl("mailto:z@example.org"));

    // A longer telephone caption moves the box right and shortens it.
    QTemporaryDir dir;
    const QString file = dir.filePath("lang.ini");
    WriteAnsi(file, QStringLiteral("[QuorvixUserCard]\r\nTel=Telephone\\sno\r\n"));
    const QRect before = card.TelBox()->geometry();
    card.LoadCaptions(file);
    // "\\s" becomes a space and the label gets a colon after the caption.
    EXPECT_EQ(card.TelLabel()->text(), QStringLiteral("Telephone no:"));
    EXPECT_GT(card.TelBox()->x(), before.x());
    EXPECT_LT(card.TelBox()->width(), before.width());
    // Resets the shared captions so cards made later in the run do not keep the loaded ones.
    TQuorvixUserCard::SharedCaptions() = TQuorvixUserCard::Captions();
}

#include "ui/controls/SingleBorderHintWindow.h"

TEST(HintWindow, DrawsABlackOnePixelFrame)
{
    TSingleBorderHintWindow hint;
    hint.ActivateHint(QPoint(10, 10), QStringLiteral("提示文字"));
    const QImage img = hint.grab().toImage();
    const int w = img.width(), h = img.height();
    // The four corners and the middle of the top edge are black, the one-pixel frame. Pixel (1, 1)
    // inside it is the pale yellow background.
    for (QPoint p : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1), QPoint(w / 2, 0)})
        EXPECT_EQ(img.pixelColor(p), QColor(Qt::black)) << p.x() << "," << p.y();
    EXPECT_EQ(img.pixelColor(1, 1), QColor(0xFF, 0xFF, 0xE1));
}
