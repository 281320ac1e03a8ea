/*
 * Tests for the skinned window form: loading skins from a skins folder, rejecting damaged skins,
 * the window mask, caption hit-testing and buttons, caption elision, recolouring, dragging, hover
 * and inactive looks, and skinned push buttons. SkinFormTest copies the shipped skins into a
 * temporary directory and points the form's skins folder there, so each test may damage or edit
 * its own copy. EditConfig rewrites one skin's SkinConfig.XML by plain text replacement. Most
 * tests build a form, then size and show it so the mask and layout exist. They then read the
 * loaded TQuorvixSkin values to aim points at its buttons and edges.
 */
#include "ToolkitFixture.h"
#include "platform/AnsiText.h"
#include "platform/graphics/BitmapHelpers.h"
#include "ui/controls/QuorvixButton.h"
#include "ui/skin/QuorvixSkinForm.h"

#include <QMouseEvent>
#include <gtest/gtest.h>

using namespace qxtoolkit;

namespace {

class SkinFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PinFonts();
        ASSERT_TRUE(dir.isValid());
        skins = CopySkins(dir);
        // The skins folder is set on TQuorvixSkinForm itself rather than on a form, so every form
        // made in the test reads from this copy until TearDown resets it.
        TQuorvixSkinForm::SetSkinsFolder(skins);
    }
    void TearDown() override { TQuorvixSkinForm::SetSkinsFolder(QString()); }

    void EditConfig(const QString& skin, const QString& from, const QString& to)
    {
        // The text is read and written back through the ANSI conversions, so non-ASCII text in the
        // file keeps its encoding on the round trip.
        QFile f(skins + "/" + skin + "/SkinConfig.XML");
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QString text = FromAnsi(f.readAll());
        f.close();
        // Asserting the fragment is present makes a changed shipped config fail here, rather than
        // leaving the damage undone and letting the test pass for the wrong reason.
        ASSERT_TRUE(text.contains(from)) << from.toStdString();
        text.replace(from, to);
        // Truncate drops the old tail when the replacement is shorter, as when an element is
        // replaced by an empty string.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(ToAnsi(text));
    }

    QTemporaryDir dir;
    QString skins;
};

}  // namespace

TEST_F(SkinFormTest, LoadsTheDefaultSkin)
{
    TQuorvixSkinForm form;
    ASSERT_TRUE(form.HasSkin()) << form.SkinError().toStdString();
    const TQuorvixSkin& s = form.Skin();
    EXPECT_EQ(s.L, 4);
    EXPECT_EQ(s.T, 26);
    EXPECT_EQ(s.CloseFrame, QSize(16, 16));
    EXPECT_EQ(s.TransparentColor, 0xFF00FFu);
    EXPECT_EQ(s.CaptionActiveColor, 0xFFFFFFu);
    EXPECT_EQ(s.CaptionFont, QStringLiteral("宋体"));
    EXPECT_TRUE(s.AllowChangeSkinColor);
    // The client area sits inside the frame: the margins equal the skin's left, top, right and
    // bottom border sizes.
    EXPECT_EQ(form.contentsMargins(), QMargins(s.L, s.T, s.R, s.B));
}

TEST_F(SkinFormTest, BrokenSkinsFailWithTheirTextsAndKeepThePreviousSkin)
{
    struct Case {
        const char* what;
        std::function<void()> damage;
        QString expected;
    };
    // Each case names the damage, applies it to the green skin, and gives a text the thrown
    // TSkinError message must contain: the missing-config text, the damaged text, or the name of
    // the bad element.
    const std::vector<Case> cases = {
        {"no XML", [&] { QFile::remove(skins + "/green/SkinConfig.XML"); }, TQuorvixSkin::NoConfigText()},
        {"missing bitmap element", [&] { EditConfig("green", "<BmpClose>Close.bmp</BmpClose>", ""); },
         TQuorvixSkin::DamagedText()},
        {"missing bitmap file", [&] { QFile::remove(skins + "/green/Max.bmp"); }, TQuorvixSkin::DamagedText()},
        {"non-integer value", [&] { EditConfig("green", "<CaptionTop>0</CaptionTop>", "<CaptionTop>x1</CaptionTop>"); },
         QStringLiteral("CaptionTop")},
        {"missing flag value", [&] { EditConfig("green", "<AllowDeactivateSkin Value=\"True\"/>", "<AllowDeactivateSkin/>"); },
         QStringLiteral("AllowDeactivateSkin")},
    };
    for (const Case& c : cases) {
        // A fresh copy per case keeps one case's damage from leaking into the next.
        QTemporaryDir fresh;
        skins = CopySkins(fresh);
        TQuorvixSkinForm::SetSkinsFolder(skins);
        TQuorvixSkinForm form;
        ASSERT_TRUE(form.HasSkin());
        form.resize(300, 200);
        form.show();
        // The mask and caption height are captured before the failed switch, so the checks below
        // can show the old skin was left untouched.
        const QRegion before = form.mask();
        const int beforeT = form.Skin().T;
        c.damage();
        try {
            form.SetSkin("green");
            ADD_FAILURE() << c.what << ": no error";
        } catch (const TSkinError& e) {
            EXPECT_TRUE(e.Message().contains(c.expected)) << c.what << ": " << e.Message().toStdString();
        }
        // After the failed SetSkin the form still reports the default skin qx, with its top border
        // and its mask unchanged.
        EXPECT_EQ(form.SkinName(), QStringLiteral("qx")) << c.what;
        EXPECT_EQ(form.Skin().T, beforeT) << c.what;
        EXPECT_EQ(form.mask(), before) << c.what;
    }
    // A colour that is not a number takes its default, without an error.
    skins = dir.filePath("Skins");
    // Back to the fixture's copy, where an unparsable TextColor falls back to the system
    // window-text colour instead of throwing.
    TQuorvixSkinForm::SetSkinsFolder(skins);
    EditConfig("qx", "<TextColor>0</TextColor>", "<TextColor>black</TextColor>");
    TQuorvixSkinForm form;
    EXPECT_EQ(form.Skin().TextColor, SystemColor(COLOR_WINDOWTEXT));
}

TEST_F(SkinFormTest, MissingDefaultSkinNamesTheFolderAndTheWindowStillOpens)
{
    QDir(skins + "/qx").removeRecursively();
    TQuorvixSkinForm form;
    EXPECT_FALSE(form.HasSkin());
    // With the default skin gone the form is still built, and SkinError carries the missing-config
    // text plus the skin folder's path in native separators.
    EXPECT_TRUE(form.SkinError().contains(TQuorvixSkin::NoConfigText()));
    EXPECT_TRUE(form.SkinError().contains(QDir::toNativeSeparators(skins + "/qx"))) << form.SkinError().toStdString();
    form.SetSkin("green");  // another skin can still be chosen
    EXPECT_TRUE(form.HasSkin());
    // A later successful SetSkin clears the stored error.
    EXPECT_TRUE(form.SkinError().isEmpty());
}

TEST_F(SkinFormTest, MaskFollowsTheSkin)
{
    TQuorvixSkinForm form;
    form.resize(200, 150);
    form.show();
    const QRegion mask = form.mask();
    // The rounded top corners of the frame images are cut away; the inside is whole.
    EXPECT_FALSE(mask.contains(QPoint(0, 0)));
    EXPECT_FALSE(mask.contains(QPoint(199, 0)));
    EXPECT_FALSE(mask.contains(QPoint(0, 149)));
    EXPECT_TRUE(mask.contains(QPoint(2, 2)));
    EXPECT_TRUE(mask.contains(QPoint(100, 75)));
    EXPECT_TRUE(mask.contains(QPoint(100, 0)));
    // Every pixel of the left image that is not the key colour is in the mask.
    const TQuorvixSkin& s = form.Skin();
    // The left frame image, turned into a region with its key colour left out, must lie wholly
    // inside the mask, so subtracting the mask leaves nothing.
    EXPECT_TRUE(CreateRegionFromBitmap(0, 0, s.ActiveLeft, s.TransparentColor).subtracted(mask).isEmpty());
    form.resize(320, 240);
    // Resizing rebuilds the mask: (300,200) is inside the larger window, and the new top-right
    // corner (319,0) is cut away.
    EXPECT_TRUE(form.mask().contains(QPoint(300, 200)));
    EXPECT_FALSE(form.mask().contains(QPoint(319, 0)));
    // Recolouring keeps the shape.
    form.ChangeColor(RGBColor(200, 30, 30));
    // BuildWindowRegion recomputes the region from the current skin, so equality shows ChangeColor
    // left the shape alone.
    EXPECT_EQ(form.BuildWindowRegion(), form.mask());
}

TEST_F(SkinFormTest, CaptionHitTestRegions)
{
    TQuorvixSkinForm form;
    form.resize(300, 200);
    form.show();
    const TQuorvixSkin& s = form.Skin();
    const int W = 300, H = 200;
    // Each point lies 8 pixels in from where the button's Right and Top values anchor it against
    // the right and top edges.
    const QPoint closeAt(W - s.CloseBtnRight - 8, s.CloseBtnTop + 8);
    const QPoint maxAt(W - s.MaxAndRestoreBtnRight - 8, s.MaxAndRestoreBtnTop + 8);
    const QPoint minAt(W - s.MinBtnRight - 8, s.MinBtnTop + 8);
    struct Row { QPoint p; TSkinHit hit; };
    // The icon counts as caption. Points one pixel in from each side or corner give the sizing
    // codes, and the middle is client.
    const Row rows[] = {
        {QPoint(s.ImageIconLeft + 2, s.ImageIconTop + 2), TSkinHit::Caption},
        {closeAt, TSkinHit::CloseButton}, {maxAt, TSkinHit::MaxButton}, {minAt, TSkinHit::MinButton},
        {QPoint(120, 10), TSkinHit::Caption},
        {QPoint(1, 1), TSkinHit::TopLeft}, {QPoint(W - 2, 1), TSkinHit::TopRight},
        {QPoint(1, H - 2), TSkinHit::BottomLeft}, {QPoint(W - 2, H - 2), TSkinHit::BottomRight},
        {QPoint(1, 100), TSkinHit::Left}, {QPoint(W - 3, 100), TSkinHit::Right},
        {QPoint(150, H - 2), TSkinHit::Bottom}, {QPoint(150, 100), TSkinHit::Client},
    };
    for (const Row& r : rows)
        EXPECT_EQ(form.HitTest(r.p), r.hit) << r.p.x() << "," << r.p.y();
    // Fixed-size dialogs: no sizing codes and no min/max buttons; close stays.
    form.SetSizeable(false);
    EXPECT_EQ(form.HitTest(QPoint(1, 100)), TSkinHit::Client);
    EXPECT_EQ(form.HitTest(QPoint(W - 2, H - 2)), TSkinHit::Client);
    EXPECT_NE(form.HitTest(minAt), TSkinHit::MinButton);
    EXPECT_EQ(form.HitTest(closeAt), TSkinHit::CloseButton);
    // Tool windows have no close button.
    TQuorvixSkinForm tool;
    tool.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    tool.resize(300, 200);
    tool.show();
    EXPECT_NE(tool.HitTest(closeAt), TSkinHit::CloseButton);
}

TEST_F(SkinFormTest, CaptionButtonsActOnlyOnALeftPressAndReleaseOnThem)
{
    TQuorvixSkinForm form;
    form.resize(300, 200);
    form.show();
    const TQuorvixSkin& s = form.Skin();
    const QPoint closeAt(300 - s.CloseBtnRight - 8, s.CloseBtnTop + 8);
    // Release without a press on it: nothing.
    Press(&form, Qt::LeftButton, QPoint(150, 100));
    Release(&form, Qt::LeftButton, closeAt);
    EXPECT_TRUE(form.isVisible());
    // Right button: nothing.
    Press(&form, Qt::RightButton, closeAt);
    Release(&form, Qt::RightButton, closeAt);
    EXPECT_TRUE(form.isVisible());
    // Pressed shows frame 1; moving off before the release cancels.
    Press(&form, Qt::LeftButton, closeAt);
    // Frame numbers run in groups of three per activation state, so the value modulo 3 gives the
    // pressed frame 1 whether or not the window is active.
    EXPECT_EQ(form.ButtonFrame(TSkinHit::CloseButton) % 3, 1);
    Release(&form, Qt::LeftButton, QPoint(150, 100));
    EXPECT_TRUE(form.isVisible());
    Press(&form, Qt::LeftButton, closeAt);
    Release(&form, Qt::LeftButton, closeAt);
    // Only a left press and a left release both on close hide the form.
    EXPECT_FALSE(form.isVisible());
}

TEST_F(SkinFormTest, LongCaptionEndsInDotsBeforeTheMinimiseButton)
{
    TQuorvixSkinForm form;
    form.resize(160, 120);
    form.show();
    form.setWindowTitle(QStringLiteral("一个非常非常非常长的窗口标题，放不下"));
    // The shown caption is cut to fit and ends in a single "...", not a second set of dots.
    const QString shown = form.ShownCaption();
    EXPECT_TRUE(shown.endsWith("...")) << shown.toStdString();
    EXPECT_FALSE(shown.endsWith("......"));
    QFont f = form.font();
    f.setPointSize(form.Skin().CaptionFontSize);
    // The text may use the width from CaptionTextLeft up to 2 pixels before the minimise button's
    // left side. Measured with the caption font size, the elided text must fit in it.
    const int room = 160 - form.Skin().MinBtnRight - form.Skin().MinFrame.width() - form.Skin().CaptionTextLeft - 2;
    EXPECT_LE(QFontMetrics(f).horizontalAdvance(shown), room);
    form.SetCustomCaption(QStringLiteral("短"));
    // SetCustomCaption replaces the window title as the shown text, and a one-character caption
    // needs no dots.
    EXPECT_EQ(form.ShownCaption(), QStringLiteral("短"));
}

TEST_F(SkinFormTest, ChangeColorRecoloursFrameAndForm)
{
    TQuorvixSkinForm form;
    form.resize(200, 150);
    form.show();
    const TColor before = form.FormColor();
    const QColor captionBefore = form.CaptionBand().pixelColor(100, 10);
    form.ChangeColor(RGBColor(220, 40, 40));
    // The form colour becomes ColorizeColor of the previous colour with the chosen one, and the
    // caption band at (100,10) turns redder than blue.
    EXPECT_EQ(form.FormColor(), ColorizeColor(before, RGBColor(220, 40, 40)));
    const QColor after = form.CaptionBand().pixelColor(100, 10);
    EXPECT_NE(after, captionBefore);
    EXPECT_GT(after.red(), after.blue());
    // The key colour is still the key colour in the frame images.
    EXPECT_EQ(form.Skin().BmpLeft.pixelColor(0, 0), QColor(255, 0, 255));
}

TEST_F(SkinFormTest, CaptionDragMovesAndEdgeDragSizesTheWindow)
{
    TQuorvixSkinForm form;
    form.resize(300, 200);
    form.move(100, 100);
    form.show();
    // A drag here is one left press, one move sent straight to the form, and one left release.
    auto drag = [&](QPoint from, QPoint by) {
        Press(&form, Qt::LeftButton, from);
        const QPoint to = from + by;
        // The press was taken at the old position; move events carry global positions.
        QMouseEvent moveGlobal(QEvent::MouseMove, QPointF(to), QPointF(form.mapToGlobal(from) + by), Qt::NoButton,
                               Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&form, &moveGlobal);
        Release(&form, Qt::LeftButton, to);
    };
    // Where the window system cannot move the window itself, the form follows the mouse.
    const QRect before = form.geometry();
    // A caption drag by (30,20) moves the form by exactly that amount.
    drag(QPoint(150, 10), QPoint(30, 20));
    EXPECT_EQ(form.pos(), before.topLeft() + QPoint(30, 20));
    const QPoint at = form.pos();
    // Dragging the right edge at x 299 by 40 widens the form from 300 to 340 and leaves its
    // position alone.
    drag(QPoint(299, 100), QPoint(40, 0));  // right edge
    EXPECT_EQ(form.width(), 340);
    EXPECT_EQ(form.pos(), at);
    // The mask follows the new size.
    EXPECT_TRUE(form.mask().contains(QPoint(335, 100)));
}

TEST_F(SkinFormTest, HoverShowsTheHoverFrameUntilTheMouseLeaves)
{
    TQuorvixSkinForm form;
    form.resize(300, 200);
    form.show();
    const TQuorvixSkin& s = form.Skin();
    const QPoint minAt(300 - s.MinBtnRight - 8, s.MinBtnTop + 8);
    // A plain move over the minimise button with no button held counts as hover.
    QMouseEvent over(QEvent::MouseMove, QPointF(minAt), form.mapToGlobal(QPointF(minAt)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &over);
    // Frames 0..2 while active, 3..5 while inactive: the offset within the state counts.
    EXPECT_EQ(form.ButtonFrame(TSkinHit::MinButton) % 3, 2);
    EXPECT_EQ(form.ButtonFrame(TSkinHit::CloseButton) % 3, 0);
    QMouseEvent away(QEvent::MouseMove, QPointF(150, 100), form.mapToGlobal(QPointF(150, 100)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &away);
    EXPECT_EQ(form.ButtonFrame(TSkinHit::MinButton) % 3, 0);
}

TEST_F(SkinFormTest, InactiveLookFollowsAllowDeactivateSkin)
{
    for (bool deactivate : {true, false}) {
        if (!deactivate)
            EditConfig("qx", "<AllowDeactivateSkin Value=\"True\"/>", "<AllowDeactivateSkin Value=\"False\"/>");
        TQuorvixSkinForm form;
        form.resize(300, 200);
        form.show();
        ASSERT_FALSE(form.isActiveWindow());  // nothing activates windows here
        const TQuorvixSkin& s = form.Skin();
        // With the flag on, an inactive window draws its caption from the lower half of
        // BmpCaption, T+10 rows down, and uses close frame 3, the first inactive frame. With the
        // flag off it keeps the active row 10 and frame 0.
        const int row = deactivate ? s.T + 10 : 10;  // inactive half below, active half on top
        EXPECT_EQ(form.CaptionBand().pixelColor(150, 10), s.BmpCaption.pixelColor(20, row)) << deactivate;
        EXPECT_EQ(form.ButtonFrame(TSkinHit::CloseButton), deactivate ? 3 : 0);
    }
}

// Every shipped skin loads, and no frame pixel shares its key colour's
// lightness, so recolouring can never make a frame pixel see-through.
TEST(ShippedSkins, LoadAndKeepTheKeyLightnessToTheKeyColour)
{
    const QDir root(DataDir() + QStringLiteral("/Skins"));
    const QStringList names = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_GE(names.size(), 2);
    for (const QString& name : names) {
        const TQuorvixSkin skin = TQuorvixSkin::Load(root.filePath(name));
        const TColor key = skin.TransparentColor;
        // Max plus min of the three channels is twice the HSL lightness, the quantity compared for
        // each pixel below.
        const int keySum = std::max({GetRValue(key), GetGValue(key), GetBValue(key)})
                         + std::min({GetRValue(key), GetGValue(key), GetBValue(key)});
        int pictures = 0;
        for (const QString& file : QDir(root.filePath(name)).entryList({QStringLiteral("*.bmp")})) {
            QFile bmp(root.filePath(name) + QLatin1Char('/') + file);
            ASSERT_TRUE(bmp.open(QIODevice::ReadOnly)) << file.toStdString();
            const QByteArray header = bmp.read(30);
            ASSERT_EQ(header.size(), 30);
            // Byte 28 of a BMP file is the low byte of the bits-per-pixel field in the info
            // header, and each picture must be 24-bit.
            EXPECT_EQ(header.at(28), 24) << file.toStdString() << ": bits per pixel";
            const QImage img(bmp.fileName());
            ASSERT_FALSE(img.isNull()) << file.toStdString();
            ++pictures;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x) {
                    const QRgb p = img.pixel(x, y);
                    // Pixels exactly equal to the key colour are the transparent ones and are
                    // exempt.
                    if (RGBColor(qRed(p), qGreen(p), qBlue(p)) == key)
                        continue;
                    const int sum = std::max({qRed(p), qGreen(p), qBlue(p)}) + std::min({qRed(p), qGreen(p), qBlue(p)});
                    ASSERT_NE(sum, keySum) << name.toStdString() << "/" << file.toStdString() << " at " << x << "," << y;
                }
        }
        // Each skin ships nine bitmaps.
        EXPECT_EQ(pictures, 9) << name.toStdString();
    }
}

// A skinned window's push buttons take the skin's faces (Images beside the
// skins folder), tinted by the window colour; buttons made later get them
// when the window shows; without the pictures a button stays as it was.
TEST_F(SkinFormTest, PushButtonsTakeTheSkinsFacesInTheWindowColour)
{
    const QString images = dir.filePath(QStringLiteral("Images"));
    TQuorvixSkinForm bare;
    // This button is made before any Images folder exists beside the skins, so recolouring has no
    // faces to give it.
    auto* early = new TQuorvixButton(&bare);
    bare.ChangeColor(RGBColor(200, 30, 30));
    EXPECT_FALSE(early->HasFaces());  // no pictures beside the skins yet

    ASSERT_TRUE(QDir().mkpath(images));
    // Only the Button*.bmp files are copied, into an Images folder beside the Skins folder in the
    // temporary directory.
    for (const QString& f : QDir(DataDir() + QStringLiteral("/Images")).entryList({QStringLiteral("Button*.bmp")}))
        ASSERT_TRUE(QFile::copy(DataDir() + QStringLiteral("/Images/") + f, images + QLatin1Char('/') + f));
    TQuorvixSkinForm form;
    auto* ok = new TQuorvixButton(&form);
    auto* inner = new TQuorvixSkinForm(&form);  // a window of its own inside: its buttons are its own
    auto* innerButton = new TQuorvixButton(inner);
    // ChangeColor hands faces to this form's own buttons but not to a button owned by a nested
    // skin form.
    form.ChangeColor(RGBColor(200, 30, 30));
    ASSERT_TRUE(ok->HasFaces());
    EXPECT_FALSE(innerButton->HasFaces());
    const QImage normal(images + QStringLiteral("/ButtonMiddleNormal.bmp"));
    // Each of the five states and three slices must match the size of the file named
    // Button<slice><state>.bmp.
    for (int state = 0; state < 5; ++state)
        for (int slice = 0; slice < 3; ++slice) {
            const QImage& face = ok->Picture(TQuorvixButton::TButtonState(state), TQuorvixButton::TSlice(slice));
            EXPECT_EQ(face.size(), QImage(images + QStringLiteral("/Button%1%2.bmp")
                                                   .arg(QStringList{"Left", "Middle", "Right"}[slice],
                                                        QStringList{"Normal", "Hover", "Down", "Disabled", "Focused"}[state]))
                                       .size());
        }
    const QImage& middle = ok->Picture(TQuorvixButton::bsNormal, TQuorvixButton::slMiddle);
    // Face pixel (1,10) is the file's pixel put through ColorizeColor with the chosen colour.
    EXPECT_EQ(FromQColor(middle.pixelColor(1, 10)),
              ColorizeColor(FromQColor(normal.pixelColor(1, 10)), RGBColor(200, 30, 30)));
    // A second colour starts from the skin's faces again, not from the first tint.
    form.ChangeColor(RGBColor(30, 160, 60));
    EXPECT_EQ(FromQColor(ok->Picture(TQuorvixButton::bsNormal, TQuorvixButton::slMiddle).pixelColor(1, 10)),
              ColorizeColor(FromQColor(normal.pixelColor(1, 10)), RGBColor(30, 160, 60)));

    // Made after the colour change: faces in the window's colour once shown.
    auto* late = new TQuorvixButton(&form);
    // A button made after ChangeColor has no faces until the form shows. It then gets the same
    // tinted face as the earlier button.
    EXPECT_FALSE(late->HasFaces());
    form.show();
    ASSERT_TRUE(late->HasFaces());
    EXPECT_EQ(late->Picture(TQuorvixButton::bsNormal, TQuorvixButton::slMiddle),
              ok->Picture(TQuorvixButton::bsNormal, TQuorvixButton::slMiddle));
    // Drawn as a button: the face fills the button's whole height.
    late->resize(80, 30);
    const QImage shot = late->grab().toImage();
    // Row 28 of a 30-pixel-high button still shows the face rather than the window background, so
    // the face is stretched over the full height.
    EXPECT_NE(shot.pixelColor(40, 28), form.palette().color(QPalette::Window));
}
