// bench_start_bare: the reference of bench_start. A bare Qt Widgets program
// that opens one window of the given size with the messenger's font (宋体,
// 9 points) and a few lines of its login panel in it.
//
//   bench_start_bare <width> <height>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setFont(QFont(QStringLiteral("宋体"), 9));
    const QStringList args = app.arguments();
    QWidget window;
    window.setWindowTitle(QStringLiteral("翠鸣聊聊"));
    auto* column = new QVBoxLayout(&window);
    column->addWidget(new QLabel(QStringLiteral("翠鸣聊聊"), &window));
    column->addWidget(new QLabel(QStringLiteral("账号:"), &window));
    column->addWidget(new QLineEdit(&window));
    column->addWidget(new QLabel(QStringLiteral("密码:"), &window));
    column->addWidget(new QLineEdit(&window));
    column->addWidget(new QCheckBox(QStringLiteral("保存密码"), &window));
    column->addWidget(new QCheckBox(QStringLiteral("自动登录"), &window));
    column->addWidget(new QPushButton(QStringLiteral("登录"), &window));
    column->addStretch();
    window.setFixedSize(args.value(1, QStringLiteral("280")).toInt(), args.value(2, QStringLiteral("616")).toInt());
    window.show();
    return app.exec();
}
