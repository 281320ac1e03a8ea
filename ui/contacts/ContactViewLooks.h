#pragma once
// The skin's dress of the contact views, one place for every window that
// holds one: the scroll-bar pictures, the selection colours and the selected
// row's background, and for the list view the default head pictures and the
// state and manager marks.
#include <QString>
#include <functional>

class QImage;
class TQuorvixContactViewBase;
class TQuorvixContacterListView;

namespace ContactViewLooks {

// Fills a picture from a file of the program folder ("Images/...").
using TLoad = std::function<void(QImage& picture, const QString& file)>;

void DressView(TQuorvixContactViewBase& view, const TLoad& load);
// DressView and the list view's own pictures.
void DressListView(TQuorvixContacterListView& view, const TLoad& load);
// Loads straight from the program folder (a file that is missing stays empty).
TLoad FromFolder(const QString& programFolder);

}  // namespace ContactViewLooks
