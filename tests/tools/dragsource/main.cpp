// qxdragsource: a window that drags the files named on its command line, as
// a file manager does, for tests that drop files on another program under X.
// The drag starts when the mouse is pressed in the window; "accepted" is
// printed when the window under the pointer accepts the files, then the
// outcome ("dropped" or "cancelled") when the button is released.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>
#include <cstdio>

namespace {

class TDragSource : public QWidget {
public:
    explicit TDragSource(QList<QUrl> urls) : fUrls(std::move(urls))
    {
        setWindowTitle(QStringLiteral("qxdragsource"));
        setGeometry(0, 0, 120, 120);
    }

protected:
    void mousePressEvent(QMouseEvent*) override
    {
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        data->setUrls(fUrls);
        drag->setMimeData(data);
        connect(drag, &QDrag::actionChanged, this, [](Qt::DropAction action) {
            if (action != Qt::IgnoreAction) {
                std::printf("accepted\n");
                std::fflush(stdout);
            }
        });
        const Qt::DropAction result = drag->exec(Qt::CopyAction);
        std::printf("%s\n", result == Qt::IgnoreAction ? "cancelled" : "dropped");
        std::fflush(stdout);
    }

private:
    QList<QUrl> fUrls;
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QList<QUrl> urls;
    for (int i = 1; i < argc; ++i)
        urls << QUrl::fromLocalFile(QString::fromLocal8Bit(argv[i]));
    TDragSource window(urls);
    window.show();
    std::printf("shown\n");
    std::fflush(stdout);
    return app.exec();
}
