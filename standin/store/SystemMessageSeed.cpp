#include "standin/store/SystemMessageSeed.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

std::vector<TContactStore::SystemMessage> ReadSeedSystemMessages(const QString& seedFile, const QString& webBaseUrl)
{
    std::vector<TContactStore::SystemMessage> messages;
    QFile file(seedFile);
    if (!file.open(QIODevice::ReadOnly))
        return messages;
    const QJsonArray list = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("systemMessages")).toArray();
    for (const QJsonValue& v : list) {
        const QJsonObject o = v.toObject();
        TContactStore::SystemMessage m;
        m.MessageID = o.value(QStringLiteral("id")).toInt();
        m.ShowUrl = uint8_t(o.value(QStringLiteral("showUrl")).toInt());
        m.ShowAtOnce = o.value(QStringLiteral("atOnce")).toBool(true);
        m.DisplayMode = uint8_t(o.value(QStringLiteral("mode")).toInt(1));
        m.Left = int16_t(o.value(QStringLiteral("left")).toInt());
        m.Top = int16_t(o.value(QStringLiteral("top")).toInt());
        m.Width = int16_t(o.value(QStringLiteral("width")).toInt(300));
        m.Height = int16_t(o.value(QStringLiteral("height")).toInt(180));
        m.AutoClose = int16_t(o.value(QStringLiteral("autoClose")).toInt());
        m.Title = o.value(QStringLiteral("title")).toString();
        m.Content = o.value(QStringLiteral("content")).toString();
        m.Url = o.value(QStringLiteral("url")).toString().replace(QStringLiteral("{web}"), webBaseUrl);
        messages.push_back(m);
    }
    return messages;
}

QString WriteDemoAdvertisementPage(const QString& webFolder, const QString& webBaseUrl)
{
    const QString folder = QDir(webFolder).filePath(QStringLiteral("ads"));
    const QString page = QDir(folder).filePath(QStringLiteral("demo.html"));
    if (!QFile::exists(page) && QDir().mkpath(folder)) {
        QFile out(page);
        if (out.open(QIODevice::WriteOnly))
            out.write(QStringLiteral("<html><head><meta charset=\"utf-8\"><title>广告</title></head>"
                                     "<body style=\"font-size:9pt\"><b>欢迎使用</b><p>这是演示服务器的广告页。</p>"
                                     "</body></html>")
                          .toUtf8());
    }
    return webBaseUrl + QStringLiteral("/ads/demo.html");
}
