#pragma once
// Shared by the toolkit tests: the pinned CJK font, the checked-in data tree
// and a copy of a skin that a test may damage.
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QString>
#include <QTemporaryDir>

namespace qxtoolkit {

inline QString DataDir()
{
    return QStringLiteral(QX_SOURCE_DIR "/data/GXQM");
}

// "宋体" and "SimSun" resolve to WenQuanYi Zen Hei, so text widths are stable.
inline void PinFonts()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    const int id = QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc"));
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    const QString zenhei = families.isEmpty() ? QStringLiteral("WenQuanYi Zen Hei") : families.first();
    QFont::insertSubstitution(QStringLiteral("宋体"), zenhei);
    QFont::insertSubstitution(QStringLiteral("SimSun"), zenhei);
}

// Copies every skin into dir/Skins.
inline QString CopySkins(const QTemporaryDir& dir)
{
    const QString skins = dir.filePath(QStringLiteral("Skins"));
    const QDir src(DataDir() + QStringLiteral("/Skins"));
    for (const QString& skin : src.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QDir().mkpath(skins + QLatin1Char('/') + skin);
        for (const QString& f : QDir(src.filePath(skin)).entryList(QDir::Files))
            QFile::copy(src.filePath(skin) + QLatin1Char('/') + f, skins + QLatin1Char('/') + skin + QLatin1Char('/') + f);
    }
    return skins;
}

}  // namespace qxtoolkit

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace qxtoolkit {

// Mouse input sent straight to a widget, as the window system would deliver it.
inline void SendMouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, QPoint pos)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::MouseButtons();
    QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}
inline void Press(QWidget* w, Qt::MouseButton b, QPoint p) { SendMouse(w, QEvent::MouseButtonPress, b, p); }
inline void Release(QWidget* w, Qt::MouseButton b, QPoint p) { SendMouse(w, QEvent::MouseButtonRelease, b, p); }
inline void Click(QWidget* w, QPoint p = QPoint(2, 2))
{
    Press(w, Qt::LeftButton, p);
    Release(w, Qt::LeftButton, p);
}

}  // namespace qxtoolkit
