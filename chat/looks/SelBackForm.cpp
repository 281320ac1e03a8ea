#include "chat/looks/SelBackForm.h"

#include <QEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QToolButton>

namespace {
QPointer<TSelBackForm>& TheChooser()
{
    static QPointer<TSelBackForm> form;
    return form;
}
}  // namespace

TSelBackForm::TSelBackForm(QWidget* owner, const QString& programFolder)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint), fProgramFolder(programFolder)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(254, 198);
    setStyleSheet(QStringLiteral("TSelBackForm{background:#EFEFEF;border:1px solid grey}"));
    setAttribute(Qt::WA_StyledBackground);
    for (int i = 0; i < 6; ++i) {
        auto* b = new QToolButton(this);
        b->setAutoRaise(true);
        b->setGeometry(i % 2 ? 128 : 5, 4 + (i / 2) * 56, 120, 53);
        b->setIconSize(QSize(116, 49));
        // The shipped thumbnail; a scene without one is shrunk to fit.
        QImage scene(fProgramFolder + QStringLiteral("Back/Small/%1.jpg").arg(i + 1));
        if (scene.isNull())
            scene.load(fProgramFolder + QStringLiteral("Back/%1.jpg").arg(i + 1));
        if (!scene.isNull())
            b->setIcon(QPixmap::fromImage(scene.scaled(116, 49, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
        b->setToolTip(QStringLiteral("聊天场景 %1").arg(i + 1));
        connect(b, &QToolButton::clicked, this, [this, i] { Choose(i + 1); });
        fScenes[i] = b;
    }
    fCancel = new QToolButton(this);
    fCancel->setText(QStringLiteral("取消聊天场景"));
    fCancel->setGeometry(6, 172, 119, 20);
    fCancel->setAutoRaise(true);
    connect(fCancel, &QToolButton::clicked, this, [this] { Choose(0); });
    fCustom = new QToolButton(this);
    fCustom->setText(QStringLiteral("自定义聊天场景..."));
    fCustom->setGeometry(128, 172, 120, 20);
    fCustom->setAutoRaise(true);
    connect(fCustom, &QToolButton::clicked, this, [this] { Choose(-1); });
    if (TheChooser())
        TheChooser()->close();
    TheChooser() = this;
}

TSelBackForm::~TSelBackForm()
{
    if (TheChooser() == this)
        TheChooser() = nullptr;
}

TSelBackForm* TSelBackForm::Instance() { return TheChooser().data(); }

void TSelBackForm::SetTarget(QWidget* target, TChosen chosen)
{
    fTarget = target;
    fChosen = std::move(chosen);
}

QToolButton* TSelBackForm::SceneButton(int scene) const { return scene >= 1 && scene <= 6 ? fScenes[scene - 1] : nullptr; }

void TSelBackForm::ShowUnder(QWidget* button)
{
    QRect area(0, 0, 1024, 768);
    if (QScreen* s = QGuiApplication::primaryScreen())
        area = s->availableGeometry();
    const QPoint below = button->mapToGlobal(QPoint(button->width() / 2, button->height()));
    const QPoint above = button->mapToGlobal(QPoint(button->width() / 2, 0));
    int left = below.x() - width() / 2;
    left = std::max(left, area.left() + 1);
    left = std::min(left, area.left() + area.width() - 1 - width());
    const int top = above.y() - height() >= area.top() ? above.y() - height() : below.y();
    move(left, top);
    show();
    activateWindow();
}

void TSelBackForm::Choose(int scene)
{
    if (scene >= 1) {
        Deliver(fProgramFolder + QStringLiteral("Back/%1.jpg").arg(scene));
        return;
    }
    if (scene == 0) {
        Deliver(QString());
        return;
    }
    if (ChooseCustomFile) {
        const QString file = ChooseCustomFile();
        if (!file.isEmpty())
            Deliver(file);
        return;
    }
    // The dialog takes the activation; the chooser waits for it.
    fDialogOpen = true;
    auto* dialog = new QFileDialog(this, QStringLiteral("自定义聊天场景"), QString(),
                                   QStringLiteral("图片文件(*.jpg;*.jpeg;*.gif) (*.jpg *.jpeg *.gif)"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& file) { Deliver(file); });
    connect(dialog, &QDialog::rejected, this, [this] {
        fDialogOpen = false;
        close();
    });
    dialog->open();
}

void TSelBackForm::Deliver(const QString& file)
{
    fDialogOpen = false;
    // Only a chat window that is still open gets it.
    if (fTarget && fChosen)
        fChosen(file);
    if (fTarget)
        fTarget->activateWindow();
    close();
}

void TSelBackForm::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible() && !fDialogOpen)
        close();
}
