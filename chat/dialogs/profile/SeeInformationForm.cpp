/*
 * Shows a read-only profile of one login, in a window per login and host that stays in
 * FormRegistry from construction to destruction. ShowUserInformation reuses the window already
 * showing that login, or makes a new one cascaded from the host's last. It shows the window and
 * then calls SetLogin, which looks the login up in the friends, blacklist and strangers lists and
 * hands the result to SetUser to fill the fields. When the engine has nothing or too little about
 * the user, requests go to the client, and RefreshSeeInformationForm later passes newer user data
 * to the matching window through SetUser.
 */
#include "chat/dialogs/profile/SeeInformationForm.h"

#include "chat/dialogs/MyInputBox.h"
#include "chat/dialogs/common/DialogCommon.h"
#include "chat/dialogs/common/DialogHost.h"
#include "chat/dialogs/common/FormRegistry.h"
#include "chat/dialogs/requests/AddFriendForm.h"
#include "engine/core/QuorvixClient.h"
#include "engine/model/ContactModel.h"
#include "engine/model/ContactNames.h"
#include "engine/model/QuorvixUser.h"
#include "engine/protocol/QuorvixException.h"
#include "ui/controls/QuorvixButton.h"

#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

// Returns a reference to the registry's own list, so it changes as windows open and close.
const std::vector<TSeeInformationForm*>& SeeInformationFormList() { return FormRegistry<TSeeInformationForm>().Forms(); }

static QLineEdit* ReadOnlyEdit(QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setReadOnly(true);
    return e;
}

TSeeInformationForm::TSeeInformationForm(IDialogHost& host) : TQuorvixSkinForm(nullptr), fHost(host)
{
    // The window deletes itself on close, and the destructor takes it out of the registry.
    setAttribute(Qt::WA_DeleteOnClose);
    FormRegistry<TSeeInformationForm>().Add(this);
    setWindowTitle(QStringLiteral("用户资料"));
    SetCustomCaption(QStringLiteral("用户资料"));

    auto* layout = new QVBoxLayout(this);
    auto* panel = new QWidget(this);
    panel->setAutoFillBackground(true);
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    panel->setPalette(white);
    panel->setFixedSize(565, 419);
    layout->addWidget(panel);
    auto* grid = new QGridLayout(panel);

    ImgHeadImage = new QLabel(panel);
    ImgHeadImage->setFixedSize(96, 96);
    ImgHeadImage->setScaledContents(true);
    ImgHeadImage->setFrameShape(QFrame::Box);
    grid->addWidget(ImgHeadImage, 0, 0, 3, 1, Qt::AlignTop);
    btAddAsFirend = new TQuorvixButton(panel);
    btAddAsFirend->setText(QStringLiteral("添加为好友"));
    btAddAsFirend->setMinimumSize(86, 23);
    grid->addWidget(btAddAsFirend, 0, 3, Qt::AlignRight);

    auto* left = new QFormLayout();
    auto* right = new QFormLayout();
    edLoginName = ReadOnlyEdit(panel);
    edDisplayName = ReadOnlyEdit(panel);
    edTrueName = ReadOnlyEdit(panel);
    edRemark = ReadOnlyEdit(panel);
    spbModiRemark = new QToolButton(panel);
    spbModiRemark->setText(QStringLiteral("..."));
    spbModiRemark->setToolTip(QStringLiteral("修改备注名称"));
    auto* remarkRow = new QHBoxLayout();
    remarkRow->addWidget(edRemark);
    remarkRow->addWidget(spbModiRemark);
    edSex = ReadOnlyEdit(panel);
    edMobile = ReadOnlyEdit(panel);
    edTel = ReadOnlyEdit(panel);
    edPost = ReadOnlyEdit(panel);
    edAddress = ReadOnlyEdit(panel);
    edURL = ReadOnlyEdit(panel);
    left->addRow(QStringLiteral("账号:"), edLoginName);
    left->addRow(QStringLiteral("昵称:"), edDisplayName);
    left->addRow(QStringLiteral("姓名:"), edTrueName);
    left->addRow(QStringLiteral("备注名称:"), remarkRow);
    left->addRow(QStringLiteral("性别:"), edSex);
    right->addRow(QStringLiteral("手机:"), edMobile);
    right->addRow(QStringLiteral("固定电话:"), edTel);
    right->addRow(QStringLiteral("邮编:"), edPost);
    right->addRow(QStringLiteral("联系地址:"), edAddress);
    right->addRow(QStringLiteral("个人主页:"), edURL);
    grid->addLayout(left, 1, 1);
    grid->addLayout(right, 1, 2, 1, 2);
    mmWatchword = new QPlainTextEdit(panel);
    mmWatchword->setReadOnly(true);
    mmWatchword->setMaximumHeight(48);
    grid->addWidget(new QLabel(QStringLiteral("个性签名:"), panel), 3, 0);
    grid->addWidget(mmWatchword, 3, 1, 1, 3);
    mmIntro = new QPlainTextEdit(panel);
    mmIntro->setReadOnly(true);
    grid->addWidget(new QLabel(QStringLiteral("个人介绍:"), panel), 4, 0, Qt::AlignTop);
    grid->addWidget(mmIntro, 4, 1, 1, 3);
    // These fields are created and hidden rather than laid out, so SetUser can fill them like the
    // others. The loop writes through each member's address.
    for (QLineEdit** e : {&edCompany, &edBranch, &edDuty, &edCalling, &edCountry, &edProvince, &edCity, &edEmail}) {
        *e = ReadOnlyEdit(panel);
        (*e)->hide();
    }

    connect(spbModiRemark, &QToolButton::clicked, this, [this] { ModifyRemark(); });
    // The add-friend window opens with the display name shown at that moment and no preset group.
    connect(btAddAsFirend, &QPushButton::clicked, this,
            [this] { ShowAddFriendForm(fHost, fLoginName, edDisplayName->text(), QString(), false); });
    ApplyHostLook(this, host);
    adjustSize();
}

TSeeInformationForm::~TSeeInformationForm() { FormRegistry<TSeeInformationForm>().Remove(this); }

void TSeeInformationForm::ChangeColor(TColor color)
{
    TQuorvixSkinForm::ChangeColor(color);
    if (btAddAsFirend)
        btAddAsFirend->ChangeColor(color);
}

void TSeeInformationForm::SetLogin(const QString& login)
{
    // A repeat call for the login already shown, in any letter case, does nothing and sends no new
    // request. On a fresh window fLoginName is empty, so an empty login also returns at once.
    if (login.compare(fLoginName, Qt::CaseInsensitive) == 0)
        return;
    fLoginName = login;
    edLoginName->setText(login);
    const TContactModel& model = fHost.Client().Model();
    std::shared_ptr<TQuorvixUser> user;
    // Friends are looked up first and lose the add button, then the blacklist, then strangers. A
    // login in none of them leaves user null, and SetUser then asks the client for it.
    if ((user = model.Friends.Find(login))) {
        btAddAsFirend->hide();
    } else if (!(user = model.Blacklist.Find(login))) {
        user = model.Strangers.Find(login);
    }
    SetUser(user);
    // A user found with State 0 is asked for again. The fields show the data as found until newer
    // data comes through RefreshSeeInformationForm.
    if (user && user->State == 0) {
        try {
            fHost.Client().RequestUserInformation(login, true);
        } catch (const std::exception&) {
            // Logged out: the fields show what is known.
        }
    }
}

static QPixmap HeadImage(const TQuorvixUser& user, const QString& programFolder)
{
    // A HeadImageFileType of 255 means no file name is looked up. An empty name, a missing file
    // and an unreadable image all end at the default bitmap under the program folder.
    const QString file = user.HeadImageFileType != 255 ? user.GetHeadImageFileName() : QString();
    QImageReader reader(file);
    const QImage image = file.isEmpty() || !QFile::exists(file) ? QImage() : reader.read();  // a GIF's first frame
    if (!image.isNull())
        return QPixmap::fromImage(image);
    return QPixmap(programFolder + QStringLiteral("Images/Small/DefaultHeadImage_96.bmp"));
}

void TSeeInformationForm::SetUser(const std::shared_ptr<TQuorvixUser>& user)
{
    // With no user, the fields keep whatever they showed and only a request for fLoginName goes
    // out. Nothing is asked when no login was set.
    if (!user) {
        if (!fLoginName.isEmpty()) {
            try {
                fHost.Client().RequestUserInformation(fLoginName, true);
            } catch (const std::exception&) {
                // Logged out: nothing to ask.
            }
        }
        return;
    }
    // Keeping the shared pointer keeps the user object alive while the window shows it.
    fUser = user;
    ImgHeadImage->setPixmap(HeadImage(*user, fHost.ProgramFolder()));
    edDisplayName->setText(user->DisplayName);
    mmWatchword->setPlainText(user->Watchword);
    edTrueName->setText(user->TrueName);
    edRemark->setText(user->Remark);
    // Sex values above 2 show an empty field instead of reaching SexNames.
    edSex->setText(user->Sex <= 2 ? SexNames().value(user->Sex) : QString());
    edMobile->setText(user->Mobile);
    edTel->setText(user->Tel);
    edPost->setText(user->Post);
    edAddress->setText(user->Address);
    edURL->setText(user->URL);
    mmIntro->setPlainText(user->Intro);
    edCompany->setText(user->Company);
    edBranch->setText(user->Branch);
    edDuty->setText(user->Duty);
    edCalling->setText(user->Calling);
    edCountry->setText(user->Country);
    edProvince->setText(user->Province);
    edCity->setText(user->City);
    edEmail->setText(user->Email);
    // Each SetUser call with a user whose ExInformationLoaded is false sends a new request.
    if (!user->ExInformationLoaded) {
        try {
            fHost.Client().RequestUserExInformation(user->LoginName);
        } catch (const std::exception&) {
            // Logged out: the basic profile stays.
        }
    }
}

void TSeeInformationForm::ModifyRemark()
{
    // The text at the moment the box opens is both the box's default and the value the answer is
    // compared with.
    const QString current = edRemark->text();
    MyInputBox(
        QStringLiteral("修改备注名称"), QStringLiteral("新备注名称"), current, 40,
        [self = QPointer<TSeeInformationForm>(this), current](const QString& answer) {
            if (!self)
                return;
            const QString remark = answer.trimmed();
            // A remark that is unchanged after trimming sends nothing. An empty answer is sent
            // when the remark wasn't empty, so the remark can be cleared.
            if (remark == current)
                return;
            try {
                // edRemark is not updated here; it shows the new remark only when SetUser gets
                // updated data.
                self->fHost.Client().ModifyRemark(self->fLoginName, remark);
            } catch (const std::exception& e) {
                ShowHintBox(self, ExceptionMessage(e));
            }
        },
        this);
}

void TSeeInformationForm::keyPressEvent(QKeyEvent* event)
{
    // Escape closes the window, which then deletes itself; other keys go to the base form.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    TQuorvixSkinForm::keyPressEvent(event);
}

TSeeInformationForm* ShowUserInformation(IDialogHost& host, const QString& login)
{
    // The search is per host and compares logins case-insensitively.
    TSeeInformationForm* form = FormRegistry<TSeeInformationForm>().Find(
        &host, [&](TSeeInformationForm* f) { return f->LoginName().compare(login, Qt::CaseInsensitive) == 0; });
    if (!form) {
        // The host's last window is taken before the new one registers itself, so the new one
        // cascades from the previous window and not from itself.
        TSeeInformationForm* previous = FormRegistry<TSeeInformationForm>().Last(&host);
        form = new TSeeInformationForm(host);
        PlaceCascaded(previous, form);
    }
    // SetLogin runs after show, so a window found for the same login only comes to the front and
    // sends nothing again.
    form->show();
    ForceForegroundWindow(form);
    form->SetLogin(login);
    return form;
}

void RefreshSeeInformationForm(IDialogHost& host, const std::shared_ptr<TQuorvixUser>& user)
{
    if (!user)
        return;
    // Only a window already showing this login is updated; no window is opened.
    if (TSeeInformationForm* f = FormRegistry<TSeeInformationForm>().Find(&host, [&](TSeeInformationForm* f) {
            return f->LoginName().compare(user->LoginName, Qt::CaseInsensitive) == 0;
        }))
        f->SetUser(user);
}

void FreeAllSeeInformationForms(IDialogHost& host)
{
    // The list is copied because Remove changes the registry during the walk. Removal comes before
    // deleteLater, so a Find made before the deferred deletion no longer returns the window.
    const std::vector<TSeeInformationForm*> forms = FormRegistry<TSeeInformationForm>().Forms();
    for (auto it = forms.rbegin(); it != forms.rend(); ++it)
        if (&(*it)->Host() == &host) {
            FormRegistry<TSeeInformationForm>().Remove(*it);
            (*it)->hide();
            (*it)->deleteLater();
        }
}

void ApplySkinToSeeInformationForms(const QString& skinName)
{
    for (TSeeInformationForm* f : FormRegistry<TSeeInformationForm>().Forms()) {
        try {
            f->SetSkin(skinName);
        } catch (const std::exception&) {
            // The previous skin stays.
        }
        // The color is reapplied even when SetSkin threw, and the override passes it on to the add
        // button.
        f->ChangeColor(f->Host().UIColor());
    }
}
