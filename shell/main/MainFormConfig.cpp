// DefaultConfig.XML: the machine-wide settings of the main window (skin,
// colour, bounds, show-on-start, always-on-top).
#include "MainForm.h"

#include "platform/Logs.h"
#include "platform/XmlFile.h"
#include "ui/skin/QuorvixSkin.h"

#include <QDomDocument>
#include <QGuiApplication>
#include <QScreen>

namespace {

QString ValueOf(const QDomElement& root, const char* name, bool* found)
{
    const QDomElement e = root.firstChildElement(QLatin1String(name));
    *found = !e.isNull() && e.hasAttribute(QStringLiteral("Value"));
    return e.attribute(QStringLiteral("Value"));
}

void ReadBool(const QDomElement& root, const char* name, bool& value)
{
    bool found = false;
    const QString text = ValueOf(root, name, &found).trimmed();
    if (found)
        value = text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1");
}

template <class Int>
void ReadInt(const QDomElement& root, const char* name, Int& value)
{
    bool found = false;
    const QString text = ValueOf(root, name, &found);
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok);
    if (found && ok)
        value = Int(v);
}

void SetValue(QDomDocument& doc, QDomElement& root, const char* name, const QString& value)
{
    QDomElement e = root.firstChildElement(QLatin1String(name));
    if (e.isNull()) {
        e = doc.createElement(QLatin1String(name));
        root.appendChild(e);
    }
    e.setAttribute(QStringLiteral("Value"), value);
}

QString BoolText(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

}  // namespace

QString TMainForm::DefaultConfigFile() const
{
    return fProgramFolder + QStringLiteral("DefaultConfig.XML");
}

void TMainForm::LoadDefaultConfig()
{
    QDomDocument doc;
    QString error;
    if (!LoadXmlFile(DefaultConfigFile(), doc, &error)) {
        // The window still opens, with the built-in values.
        AppendLog(QStringLiteral("DefaultConfig.XML: %1").arg(error), fProgramFolder);
    } else {
        const QDomElement root = doc.documentElement();
        bool found = false;
        const QString skin = ValueOf(root, "SkinName", &found).trimmed();
        if (found && !skin.isEmpty() && skin != SkinName()) {
            const QString previous = SkinName();
            try {
                SetSkin(skin);
                SkinNameSetting = skin;
            } catch (const TSkinError& e) {
                AppendLog(e.Message(), fProgramFolder);
                try {
                    SetSkin(previous);
                } catch (const TSkinError&) {
                }
            }
        }
        ReadInt(root, "UIMainColor", UIMainColor);
        ReadBool(root, "AlwaysOnTop", AlwaysOnTop);
        ReadBool(root, "ShowMainFormOnStart", ShowMainFormOnStart);
        ReadInt(root, "MainFormWidth", MainFormWidth);
        ReadInt(root, "MainFormHeight", MainFormHeight);
        bool firstRun = false;
        ReadBool(root, "FirstRun", firstRun);
        QScreen* screen = QGuiApplication::primaryScreen();
        if (firstRun && screen) {
            // First start: at the right edge of the screen, below the top.
            MainFormLeft = screen->geometry().width() - MainFormWidth - 20;
            MainFormTop = 96;
        } else {
            ReadInt(root, "MainFormLeft", MainFormLeft);
            ReadInt(root, "MainFormTop", MainFormTop);
        }
    }
    // The bounds apply at once; a window saved on a screen that is gone comes back on this one.
    QRect bounds(MainFormLeft, MainFormTop, qMax(MainFormWidth, minimumWidth()), qMax(MainFormHeight, minimumHeight()));
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        if (!area.intersects(bounds))
            bounds.moveTopLeft(area.topLeft() + QPoint(40, 40));
    }
    setGeometry(bounds);
    ApplyStayOnTop();
}

bool TMainForm::SaveDefaultConfig(QString* error)
{
    QDomDocument doc;
    // Keep what other parts of the program store in the same file.
    if (!LoadXmlFile(DefaultConfigFile(), doc) || doc.documentElement().isNull()) {
        doc = QDomDocument();
        doc.appendChild(doc.createElement(QStringLiteral("DefaultConfig")));
    }
    QDomElement root = doc.documentElement();
    SetValue(doc, root, "SkinName", SkinNameSetting);
    SetValue(doc, root, "UIMainColor", QString::number(UIMainColor));
    SetValue(doc, root, "AlwaysOnTop", BoolText(AlwaysOnTop));
    SetValue(doc, root, "ShowMainFormOnStart", BoolText(ShowMainFormOnStart));
    SetValue(doc, root, "MainFormLeft", QString::number(MainFormLeft));
    SetValue(doc, root, "MainFormTop", QString::number(MainFormTop));
    SetValue(doc, root, "MainFormWidth", QString::number(MainFormWidth));
    SetValue(doc, root, "MainFormHeight", QString::number(MainFormHeight));
    SetValue(doc, root, "FirstRun", BoolText(false));
    return SaveXmlFile(DefaultConfigFile(), doc, error);
}
