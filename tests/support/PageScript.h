#pragma once
// Runs a script in a web page and waits for its value. The answer may come
// after the deadline (a slow renderer under load) or when the page goes: it
// lands in state the callback owns, never on a stack frame that is gone.
#include "support/TestSupport.h"

#include <QVariant>
#include <QWebEnginePage>
#include <functional>
#include <memory>

namespace qxtest {

// run(done) starts the script and has done called with its value; the value,
// invalid with *answered false when none came within timeoutMs.
inline QVariant AwaitScript(const std::function<void(const std::function<void(const QVariant&)>&)>& run,
                            bool* answered = nullptr, int timeoutMs = 30000)
{
    struct TAnswer {
        bool Done = false;
        QVariant Value;
    };
    const auto answer = std::make_shared<TAnswer>();
    run([answer](const QVariant& v) {
        answer->Value = v;
        answer->Done = true;
    });
    const bool done = WaitFor([&answer] { return answer->Done; }, timeoutMs);
    if (answered)
        *answered = done;
    return answer->Value;
}

inline QVariant RunScript(QWebEnginePage* page, const QString& script, bool* answered = nullptr,
                          int timeoutMs = 30000)
{
    return AwaitScript([&](const auto& done) { page->runJavaScript(script, done); }, answered, timeoutMs);
}

// A script that clicks the last link whose target starts with prefix; its
// value tells whether there was one.
inline QString ClickLastLinkScript(const QString& prefix)
{
    return QStringLiteral("(function(){var a=Array.from(document.querySelectorAll('a')).filter(function(x){"
                          "return (x.getAttribute('href')||'').indexOf('%1')==0;});"
                          "if(!a.length)return false;a[a.length-1].click();return true;})()")
        .arg(prefix);
}

// A script whose value is the texts of a chat display's transfer blocks'
// progress spans, one line each, in block order.
inline QString PercentTextsScript()
{
    return QStringLiteral("Array.from(document.querySelectorAll('span[id^=Percent_]')).map(function(s){"
                          "return s.innerText;}).join('\\n')");
}

}  // namespace qxtest
