/*
 * Dresses contact views in skin pictures and colours through a loader callback, so tests can pass
 * their own loader while FromFolder reads real files. DressView sets what every view shares: the
 * scroll-bar pictures for each part and state, the selection and head-image colours, and the
 * selected-row background. DressListView runs DressView first and then loads the list view's
 * default head pictures, state marks, manager mark and phone icons.
 */
#include "ui/contacts/ContactViewLooks.h"

#include "ui/contacts/QuorvixContacterListView.h"

#include <QImage>

namespace ContactViewLooks {

namespace {

constexpr TColor kSelectedItemBorderColor = 0xE9CAAD;
constexpr TColor kSelectedItemBorderInnerColor = 0xF7F7F7;
constexpr TColor kSelectedItemBackColor = 0xFEE9CE;
constexpr TColor kHeadImageBorderColor = 0xE9CAAD;
constexpr TColor kHeadImageBackColor = 0xFFFFFF;

// The scroll-bar files, part by part: normal, hover, down.
const char* const kScrollFiles[spPartCount] = {"ScrollBarTopButton", "ScrollBarBottomButton", "ScrollBarTrackButtonTop",
                                               "ScrollBarTrackButtonMiddle", "ScrollBarTrackButtonBottom", nullptr};

}  // namespace

void DressView(TQuorvixContactViewBase& view, const TLoad& load)
{
    // Each part gets three states. A named part loads its base name, the name plus "Hover", and
    // the name plus "Down", for example "Images/VScrollBar/ScrollBarTopButtonHover.bmp". The null
    // entry loads "ScrollBackground" for all three states.
    for (int part = 0; part < spPartCount; ++part)
        for (int state = 0; state < 3; ++state) {
            const QString name = kScrollFiles[part]
                                     ? QString::fromLatin1(kScrollFiles[part]) +
                                           (state == 1 ? QStringLiteral("Hover") : state == 2 ? QStringLiteral("Down") : QString())
                                     : QStringLiteral("ScrollBackground");
            load(view.ScrollPictures.Get(TScrollPart(part), TScrollPictureState(state)),
                 QStringLiteral("Images/VScrollBar/%1.bmp").arg(name));
        }
    view.SelectedItemBorderColor = kSelectedItemBorderColor;
    view.SelectedItemBorderInnerColor = kSelectedItemBorderInnerColor;
    view.SelectedItemBackColor = kSelectedItemBackColor;
    view.HeadImageBorderColor = kHeadImageBorderColor;
    view.HeadImageBackColor = kHeadImageBackColor;
    // Loaded after the colours, but independent of them; a missing file leaves the image null, and
    // DrawSelection then skips it.
    load(view.SelectedItemBackgroud, QStringLiteral("Images/Small/ItemBack.bmp"));
}

void DressListView(TQuorvixContacterListView& view, const TLoad& load)
{
    DressView(view, load);
    load(view.DefaultPictureBig, QStringLiteral("Images/Small/DefaultHeadImage_60.bmp"));
    load(view.DefaultPictureMiddle, QStringLiteral("Images/Small/DefaultHeadImage_24.bmp"));
    load(view.DefaultPictureSmall, QStringLiteral("Images/Small/DefaultHeadImage_16.bmp"));
    load(view.LeavePicture, QStringLiteral("Images/Small/Leave.bmp"));
    load(view.BusyPicture, QStringLiteral("Images/Small/Busy.bmp"));
    load(view.TeamManegerPicture, QStringLiteral("Images/Small/TeamManeger.ico"));
    load(view.TelephoneIcon, QStringLiteral("Images/Small/Telephone.ico"));
    load(view.MobilePhoneIcon, QStringLiteral("Images/Small/MobilePhone.ico"));
}

TLoad FromFolder(const QString& programFolder)
{
    // The folder is captured by value and joined to the file with no separator added. "/opt/app/"
    // plus "Images/Small/Busy.bmp" works, but a folder without a trailing slash does not.
    return [programFolder](QImage& picture, const QString& file) { picture = QImage(programFolder + file); };
}

}  // namespace ContactViewLooks
