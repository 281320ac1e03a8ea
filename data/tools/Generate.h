#pragma once
// Parts of the installation-data generator (qx_datagen).
#include <QByteArray>
#include <QString>

constexpr int kHeadImageCount = 10;

struct TDefaultFaceData {
    const char* shortCut;  // ASCII; none contains another, none is ordinary text
    const char* name;      // UTF-8
    const char* file;      // relative to the program folder
};
constexpr int kDefaultFaceCount = 12;
extern const TDefaultFaceData kDefaultFaces[kDefaultFaceCount];

// Writes bytes to path (its folder made); ends the generator on failure.
void WriteFileOrDie(const QString& path, const QByteArray& bytes);

// Head images, default faces, the notice picture and the notice sounds.
void WriteMedia(const QString& programFolder);
// The demo server's web-tab pictures (tab-news.bmp, tab-post.bmp) beside its seed.
void WriteTabPictures(const QString& folder);
constexpr int kSceneCount = 6;
// The call panel's stills (Images/worldCam.bmp, Images/myWorldCam.bmp).
void WriteCallPictures(const QString& imagesFolder);
// The chat scenes Back/<n>.jpg and their chooser thumbnails Back/Small/<n>.jpg.
void WriteScenes(const QString& backFolder);

// The settings templates, the failed-login record and the other-messenger links.
void WriteTemplates(const QString& programFolder);

// The push buttons' faces (Images/Button*.bmp), the room's slot buttons and tool-bar pictures.
void WriteControlPictures(const QString& imagesFolder);
