// Plain pages of the service's site that the programs open in the browser
// (the messenger's menu and login panel, the browser's service links): what a
// user sees there is a title and one line.
#include "StandinWebService.h"

#include <QString>
#include <httplib.h>

void TStandinWebService::RegisterInfoPages()
{
    struct TPage {
        const char* path;
        const char* title;
        const char* line;
    };
    static const TPage pages[] = {
        {"/", "翠鸣聊天", "翠鸣聊天演示服务器的网站。"},
        {"/modifyinfo.aspx", "修改密码和个人资料", "在这里修改您的密码和个人资料。"},
        {"/feedback.aspx", "反馈问题", "请告诉我们您遇到的问题。"},
        {"/help.aspx", "使用帮助", "翠鸣聊天的使用说明。"},
        // The demo server's accounts are seeded; it takes no sign-ups.
        {"/register.aspx", "注册会员", "演示服务器不开放注册，请用演示账号登录。"},
        {"/getpassword.aspx", "找回密码", "演示服务器不能找回密码，请用演示账号登录。"},
        {"/bbs.aspx", "建议反馈", "请在这里留下您的建议。"},
    };
    for (const TPage& page : pages)
        fServer->Get(page.path, [page](const httplib::Request&, httplib::Response& response) {
            response.set_content(QStringLiteral("<html><head><meta charset=\"utf-8\"><title>%1</title></head>"
                                                "<body><h1>%1</h1><p>%2</p></body></html>")
                                     .arg(QString::fromUtf8(page.title), QString::fromUtf8(page.line))
                                     .toStdString(),
                                 "text/html; charset=utf-8");
        });
}
