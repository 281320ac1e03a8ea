// The pages whose values belong to the own account or to the connection.
#include "chat/dialogs/common/AnsiLimit.h"
#include "chat/dialogs/common/DialogCommon.h"
#include "chat/dialogs/common/DialogHost.h"
#include "chat/dialogs/options/KeptValue.h"
#include "chat/dialogs/options/OptionsForm.h"
#include "chat/dialogs/options/OptionsRules.h"
#include "engine/core/QuorvixClient.h"
#include "engine/model/QuorvixUser.h"
#include "engine/net/Proxy.h"
#include "engine/protocol/QuorvixException.h"
#include "platform/XmlFile.h"
#include "platform/graphics/BitmapHelpers.h"
#include "ui/controls/QuorvixButton.h"
#include "ui/controls/QuorvixUserCard.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QDomDocument>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMovie>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

static QLineEdit* LimitedEdit(QWidget* parent, int maxBytes)
{
    auto* edit = new QLineEdit(parent);
    // Each edit of this kind is capped through LimitAnsiBytes with the count given by the caller.
    LimitAnsiBytes(edit, maxBytes);
    return edit;
}

// ---- Own profile ----

QWidget* TOptionsForm::BuildPersonalPage()
{
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    edDisplayName = LimitedEdit(page, 50);
    edWatchword = LimitedEdit(page, 200);
    form->addRow(QStringLiteral("昵称:"), edDisplayName);
    form->addRow(QStringLiteral("个性签名:"), edWatchword);

    auto* head = new QHBoxLayout();
    imgHead = new QLabel(page);
    imgHead->setFixedSize(60, 60);
    // With scaled contents, any picture or animation is stretched to the fixed 60 by 60 frame.
    imgHead->setScaledContents(true);
    imgHead->setFrameShape(QFrame::Box);
    head->addWidget(imgHead);
    auto* headButtons = new QVBoxLayout();
    btSelectHeadImage = new TQuorvixButton(page);
    btSelectHeadImage->setText(QStringLiteral("浏览(&B)"));
    btDelHeadImage = new TQuorvixButton(page);
    btDelHeadImage->setText(QStringLiteral("删除(&R)"));
    headButtons->addWidget(btSelectHeadImage);
    headButtons->addWidget(btDelHeadImage);
    headButtons->addStretch();
    head->addLayout(headButtons);
    head->addStretch();
    form->addRow(QStringLiteral("我的头像:"), head);
    lvSysHeadImages = new QListWidget(page);
    // The built-in images are shown as a static icon grid. LoadSystemHeadImages fills it.
    lvSysHeadImages->setViewMode(QListView::IconMode);
    lvSysHeadImages->setIconSize(QSize(60, 60));
    lvSysHeadImages->setMovement(QListView::Static);
    form->addRow(lvSysHeadImages);

    for (QLineEdit* e : {edDisplayName, edWatchword})
        connect(e, &QLineEdit::textChanged, this, [this] { SetsChanged(); });
    connect(lvSysHeadImages, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // Each item carries its image number in UserRole, and the path is rebuilt from it. A file
        // removed since the list was filled is simply ignored.
        const QString file = fHost.ProgramFolder() + QStringLiteral("HeadImages/%1.gif").arg(item->data(Qt::UserRole).toInt());
        if (QFileInfo::exists(file))
            SelectHeadImage(file);
    });
    connect(btSelectHeadImage, &QPushButton::clicked, this, [this] {
        // The chosen file is taken as is. Whether it can be read is checked only when
        // ApplyPersonal converts it.
        auto* dialog = new QFileDialog(this, QString(), QString(),
                                       QStringLiteral("All (*.jpg *.jpeg *.bmp *.gif);;JPEG Image File (*.jpg);;"
                                                      "JPEG Image File (*.jpeg);;Bitmaps (*.bmp);;GIF Image File (*.gif)"));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setFileMode(QFileDialog::ExistingFile);
        connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& file) { SelectHeadImage(file); });
        dialog->open();
    });
    connect(btDelHeadImage, &QPushButton::clicked, this, [this] {
        imgHead->clear();
        // An empty SelectedHeadImage is what ApplyPersonal treats as a request to clear the head
        // image on the server.
        SelectedHeadImage.clear();
        btDelHeadImage->setEnabled(false);
        SetsChanged();
    });
    return page;
}

void TOptionsForm::LoadSystemHeadImages()
{
    QDomDocument doc;
    int count = 0;
    // The count is the Value attribute of the ImagesCount element. A missing file, element or
    // attribute, or a non-number, gives 0 and leaves the list empty.
    if (LoadXmlFile(fHost.ProgramFolder() + QStringLiteral("HeadImagesConfig.XML"), doc))
        count = doc.documentElement().firstChildElement(QStringLiteral("ImagesCount")).attribute(QStringLiteral("Value")).toInt();
    // Images are tried by number. A count of 3 tries 0.gif, 1.gif and 2.gif and skips any that
    // fail to load, and each item keeps its own number, so gaps do not shift the mapping.
    for (int n = 0; n < count; ++n) {
        const QString file = fHost.ProgramFolder() + QStringLiteral("HeadImages/%1.gif").arg(n);
        QPixmap picture(file);
        if (picture.isNull())
            continue;
        auto* item = new QListWidgetItem(QIcon(picture.scaled(60, 60)), QString(), lvSysHeadImages);
        item->setData(Qt::UserRole, n);
    }
}

void TOptionsForm::ShowHeadImage(const QString& fileName)
{
    // Clears any previous picture or animation before showing the new one.
    imgHead->clear();
    if (fileName.endsWith(QStringLiteral(".gif"), Qt::CaseInsensitive)) {
        // A .gif is tried as an animation owned by the label. If it is not valid, it is deleted
        // and the file is shown as a still pixmap.
        auto* movie = new QMovie(fileName, QByteArray(), imgHead);
        if (movie->isValid()) {
            imgHead->setMovie(movie);
            movie->start();
            return;
        }
        delete movie;
    }
    imgHead->setPixmap(QPixmap(fileName));
}

void TOptionsForm::SelectHeadImage(const QString& fileName)
{
    ShowHeadImage(fileName);
    // Selecting only records the file. Nothing is converted or uploaded until ApplyPersonal.
    SelectedHeadImage = fileName;
    btDelHeadImage->setEnabled(true);
    SetsChanged();
}

void TOptionsForm::LoadHeadImage()
{
    const auto me = fHost.Client().Myself();
    SelectedHeadImage = me ? me->GetHeadImageFileName() : QString();
    // With no own user, no stored file name, or a file that no longer exists, the frame is cleared
    // and there is nothing to delete.
    if (SelectedHeadImage.isEmpty() || !QFileInfo::exists(SelectedHeadImage)) {
        imgHead->clear();
        btDelHeadImage->setEnabled(false);
        return;
    }
    ShowHeadImage(SelectedHeadImage);
    btDelHeadImage->setEnabled(true);
}

void TOptionsForm::LoadPersonal()
{
    TQuorvixClient& client = fHost.Client();
    const auto me = client.Myself();
    // Name, signature and picture are filled only when logged in with a known own user. The
    // auto-leave, busy and camera settings below load either way.
    if (client.IsLoggedIn() && me) {
        edDisplayName->setText(me->GetShowName());
        edWatchword->setText(me->Watchword);
        LoadHeadImage();
    }
    cbAutoLeave->setChecked(client.AutoLeave());
    edAutoLeaveInterval->setValue(client.AutoLeaveInterval());
    // The interval spin is enabled here only as the check loads. Changes to the check made later
    // are handled outside this method.
    edAutoLeaveInterval->setEnabled(cbAutoLeave->isChecked());
    cbAutoBusy->setChecked(client.AutoBusy());
    cbShareCamera->setChecked(client.ShareCamera());
}

void TOptionsForm::ApplyPersonal()
{
    TQuorvixClient& client = fHost.Client();
    const auto me = client.Myself();
    // Logged out, nothing is applied, including the auto-leave and camera settings that
    // LoadPersonal still shows.
    if (!client.IsLoggedIn() || !me)
        return;
    // Compared ignoring case, so a path that differs only in letter case counts as unchanged.
    if (SelectedHeadImage.compare(me->GetHeadImageFileName(), Qt::CaseInsensitive) != 0) {
        if (!SelectedHeadImage.isEmpty() && QFileInfo::exists(SelectedHeadImage)) {
            // The picture is loaded as a 96 by 96 bitmap and re-saved as a JPEG at quality 80 in
            // the temp folder. Only that copy is uploaded.
            const QImage picture = LoadPictureAsBitmap(SelectedHeadImage, 96, 96, false);
            // Throwing here, or on the save failure below, ends Apply before the name, signature
            // and auto settings are sent.
            if (picture.isNull())
                throw EQuorvixException(QStringLiteral("无法读取头像图片“%1”，请选择其它图片。").arg(SelectedHeadImage));
            // The name is the current time in milliseconds as hex, upper-cased. For example, 255
            // ms gives TMPFF.JPG.
            const QString jpeg = QDir::temp().filePath(
                QStringLiteral("TMP%1.JPG").arg(QDateTime::currentMSecsSinceEpoch(), 0, 16).toUpper());
            if (!picture.save(jpeg, "JPG", 80))
                throw EQuorvixException(QStringLiteral("无法保存头像图片到“%1”，请检查临时文件夹。").arg(jpeg));
            SelectedHeadImage = jpeg;
            client.UploadHeadImage(jpeg);
        }
        // Only an empty selection clears the image. A non-empty path to a file that no longer
        // exists neither uploads nor clears.
        if (SelectedHeadImage.isEmpty())
            client.ClearHeadImage();
    }
    const QString name = edDisplayName->text().trimmed();
    const QString watchword = edWatchword->text().trimmed();
    // Both texts are trimmed and compared ignoring case. If either one differs, both are sent
    // together.
    if (name.compare(me->GetShowName(), Qt::CaseInsensitive) != 0
        || watchword.compare(me->Watchword, Qt::CaseInsensitive) != 0)
        client.ModifyNameAndWatchword(name, watchword);
    client.SetAutoLeave(cbAutoLeave->isChecked());
    client.SetAutoLeaveInterval(edAutoLeaveInterval->value());
    client.SetAutoBusy(cbAutoBusy->isChecked());
    client.SetShareCamera(cbShareCamera->isChecked());
}

// ---- Connection ----

QWidget* TOptionsForm::BuildConnectPage()
{
    auto* page = new QWidget(this);
    auto* l = new QVBoxLayout(page);
    // Every spin built with this helper marks the dialog changed on each value change.
    auto spin = [&](QWidget* parent, int low, int high) {
        auto* box = new QSpinBox(parent);
        box->setRange(low, high);
        connect(box, &QSpinBox::valueChanged, this, [this] { SetsChanged(); });
        return box;
    };
    auto port = [&](QWidget* parent) {
        // Ports run from 1 to 65535 and are registered like the cache spins, so Load and Apply go
        // through LoadKeptValue and KeptValue.
        QSpinBox* box = spin(parent, 1, 65535);
        KeepStoredUnlessEdited(box, &fLoading);
        return box;
    };

    // The server is fixed by the installation; the group stays hidden.
    auto* server = new QGroupBox(QStringLiteral("服务器信息 "), page);
    auto* sf = new QFormLayout(server);
    edServerAddress = LimitedEdit(server, 100);
    edServerPort = port(server);
    sf->addRow(QStringLiteral("服务器地址:"), edServerAddress);
    sf->addRow(QStringLiteral("端口:"), edServerPort);
    // Hidden but still loaded and applied, so the stored server address and port are written back
    // unchanged unless set elsewhere.
    server->hide();
    l->addWidget(server);

    auto* proxy = new QGroupBox(QStringLiteral("代理服务器"), page);
    auto* pf = new QFormLayout(proxy);
    cbProxyType = new QComboBox(proxy);
    // The item index is cast straight to and from TProxyType, so the items must stay in that
    // enum's order. ProxyTypeChanged treats 1 and 2 as proxies and 2 alone as needing a domain.
    cbProxyType->addItems({QStringLiteral("不使用代理服务器"), QStringLiteral("Socks5代理服务器"),
                           QStringLiteral("HTTP代理服务器")});
    edProxyAddress = LimitedEdit(proxy, 100);
    edProxyPort = port(proxy);
    edProxyUserName = LimitedEdit(proxy, 100);
    edProxyPassword = LimitedEdit(proxy, 100);
    edProxyPassword->setEchoMode(QLineEdit::Password);
    edProxyDomain = LimitedEdit(proxy, 100);
    pf->addRow(QStringLiteral("代理类型:"), cbProxyType);
    pf->addRow(QStringLiteral("服务器地址:"), edProxyAddress);
    pf->addRow(QStringLiteral("端口:"), edProxyPort);
    pf->addRow(QStringLiteral("用户名:"), edProxyUserName);
    pf->addRow(QStringLiteral("密码:"), edProxyPassword);
    pf->addRow(QStringLiteral("域:"), edProxyDomain);
    l->addWidget(proxy);

    auto* reconnect = new QGroupBox(QStringLiteral("连接"), page);
    auto* rf = new QFormLayout(reconnect);
    cbAutoConnect = new QCheckBox(QStringLiteral("连接异常断开后自动尝试重新建立连接"), reconnect);
    edAutoConnectInterval = spin(reconnect, 1, 30);
    edAutoConnectTimes = spin(reconnect, 1, 30);
    edMainListenPort = port(reconnect);
    cbUserPort80 = new QCheckBox(QStringLiteral("将80端口做为接入连接的备用端口。"), reconnect);
    cbUserPort443 = new QCheckBox(QStringLiteral("将443端口做为接入连接的备用端口。"), reconnect);
    rf->addRow(cbAutoConnect);
    rf->addRow(QStringLiteral("重试间隔(秒钟):"), edAutoConnectInterval);
    rf->addRow(QStringLiteral("重试次数:"), edAutoConnectTimes);
    rf->addRow(QStringLiteral("接入连接端口号:"), edMainListenPort);
    rf->addRow(cbUserPort80);
    rf->addRow(cbUserPort443);
    l->addWidget(reconnect);
    l->addStretch();

    for (QLineEdit* e : {edServerAddress, edProxyAddress, edProxyUserName, edProxyPassword, edProxyDomain})
        connect(e, &QLineEdit::textChanged, this, [this] { SetsChanged(); });
    // While fLoading is set the handler gets user false, so loading never overwrites the stored
    // port with a default.
    connect(cbProxyType, &QComboBox::currentIndexChanged, this, [this] { ProxyTypeChanged(!fLoading); });
    for (QCheckBox* box : {cbAutoConnect, cbUserPort80, cbUserPort443})
        connect(box, &QCheckBox::toggled, this, [this] { AutoConnectChanged(); });
    return page;
}

void TOptionsForm::ProxyTypeChanged(bool user)
{
    const int type = cbProxyType->currentIndex();
    // Address, port and credentials are needed for types 1 and 2. The domain field is enabled for
    // type 2 only.
    for (QWidget* w : std::initializer_list<QWidget*>{edProxyAddress, edProxyPort, edProxyUserName, edProxyPassword})
        w->setEnabled(type == 1 || type == 2);
    edProxyDomain->setEnabled(type == 2);
    // A default port is filled in only on a user's change and only when ProxyDefaultPort gives a
    // positive number. Otherwise the port stays as typed.
    if (user && ProxyDefaultPort(type) > 0)
        edProxyPort->setValue(ProxyDefaultPort(type));
    SetsChanged();
}

void TOptionsForm::AutoConnectChanged()
{
    edAutoConnectInterval->setEnabled(cbAutoConnect->isChecked());
    edAutoConnectTimes->setEnabled(cbAutoConnect->isChecked());
    SetsChanged();
}

void TOptionsForm::LoadConnect()
{
    TQuorvixClient& client = fHost.Client();
    edServerAddress->setText(client.ServerAddress());
    LoadKeptValue(edServerPort, client.ServerPort());
    const TProxy& proxy = *client.Proxy();
    cbProxyType->setCurrentIndex(int(proxy.ProxyType()));
    // Called explicitly because setCurrentIndex emits nothing when the index does not change, and
    // the enable states must still be set.
    ProxyTypeChanged(false);
    edProxyDomain->setText(proxy.Domain());
    edProxyAddress->setText(proxy.Address());
    // Loaded after the type so the stored port replaces any default the type change may have
    // written.
    LoadKeptValue(edProxyPort, proxy.Port());
    edProxyUserName->setText(proxy.Username());
    edProxyPassword->setText(proxy.Password());
    cbAutoConnect->setChecked(client.AutoConnect());
    edAutoConnectInterval->setValue(client.AutoConnectInterval());
    edAutoConnectTimes->setValue(client.AutoConnectTimes());
    LoadKeptValue(edMainListenPort, client.MainListenPort());
    cbUserPort80->setChecked(client.UsePort80());
    cbUserPort443->setChecked(client.UsePort443());
    // Run after the check is loaded so the retry spins are enabled to match it.
    AutoConnectChanged();
}

void TOptionsForm::ApplyConnect()
{
    TQuorvixClient& client = fHost.Client();
    client.SetServerAddress(edServerAddress->text());
    client.SetServerPort(KeptValue(edServerPort));
    TProxy& proxy = *client.Proxy();
    proxy.SetProxyType(TProxyType(cbProxyType->currentIndex()));
    proxy.SetAddress(edProxyAddress->text());
    proxy.SetPort(KeptValue(edProxyPort));
    proxy.SetUsername(edProxyUserName->text());
    proxy.SetPassword(edProxyPassword->text());
    proxy.SetDomain(edProxyDomain->text());
    client.SetAutoConnect(cbAutoConnect->isChecked());
    client.SetAutoConnectInterval(edAutoConnectInterval->value());
    client.SetAutoConnectTimes(edAutoConnectTimes->value());
    // The port, 80 and 443 flags are compared with the client's values before the setters below,
    // so the comparison sees the old settings.
    const int listenPort = KeptValue(edMainListenPort);
    // The restart hint appears only while logged in, and only when one of those three values
    // differs.
    if ((listenPort != client.MainListenPort() || cbUserPort80->isChecked() != client.UsePort80()
         || cbUserPort443->isChecked() != client.UsePort443())
        && client.IsLoggedIn())
        ShowHintBox(nullptr, QStringLiteral("接入连接设置已更改，将会在下次启动软件时生效！"));
    client.SetMainListenPort(listenPort);
    client.SetUsePort80(cbUserPort80->isChecked());
    client.SetUsePort443(cbUserPort443->isChecked());
}

// ---- More profile ----

QWidget* TOptionsForm::BuildPersonalExPage()
{
    auto* page = new QWidget(this);
    auto* l = new QHBoxLayout(page);
    auto* form = new QFormLayout();
    edTrueName = LimitedEdit(page, 20);
    cbSex = new QComboBox(page);
    cbSex->addItems({QStringLiteral("男"), QStringLiteral("女"), QStringLiteral("保密")});
    edCompany = LimitedEdit(page, 40);
    edBranch = LimitedEdit(page, 20);
    edDuty = LimitedEdit(page, 20);
    edTel = LimitedEdit(page, 20);
    edMobile = LimitedEdit(page, 20);
    edPost = LimitedEdit(page, 10);
    // Shows the masked address from MaskedEmail. The full address lives in the hidden edEmail,
    // which is the one sent.
    edtEmailShow = new QLineEdit(page);
    edtEmailShow->setReadOnly(true);
    edAddress = LimitedEdit(page, 60);
    edURL = LimitedEdit(page, 100);
    mmIntro = new QPlainTextEdit(page);
    // The introduction is capped by LimitAnsiBytes at 512, like the single-line edits.
    LimitAnsiBytes(mmIntro, 512);
    form->addRow(QStringLiteral("姓 名:"), edTrueName);
    form->addRow(QStringLiteral("性 别:"), cbSex);
    form->addRow(QStringLiteral("MSN:"), edCompany);
    form->addRow(QStringLiteral("QQ:"), edBranch);
    form->addRow(QStringLiteral("阿里旺旺:"), edDuty);
    form->addRow(QStringLiteral("固定电话:"), edTel);
    form->addRow(QStringLiteral("手机:"), edMobile);
    form->addRow(QStringLiteral("邮编:"), edPost);
    form->addRow(QStringLiteral("电子邮件:"), edtEmailShow);
    form->addRow(QStringLiteral("联系地址:"), edAddress);
    form->addRow(QStringLiteral("个人主页:"), edURL);
    form->addRow(QStringLiteral("个人介绍:"), mmIntro);
    l->addLayout(form, 1);
    cardPreview = new TQuorvixUserCard(page);
    cardPreview->setFixedWidth(180);
    l->addWidget(cardPreview, 0, Qt::AlignTop);

    // Kept off screen: the full e-mail, the other-IM switch's value and the
    // place and privacy lists still load and go back with Apply.
    edEmail = new QLineEdit(page);
    edEmail->setReadOnly(true);
    edCalling = new QLineEdit(page);
    // The country and province lists are filled here. The city list is filled by ProvinceChanged
    // from the chosen province.
    cbCountry = new QComboBox(page);
    cbCountry->addItems(CountryNames());
    cbProvince = new QComboBox(page);
    cbProvince->addItems(ProvinceNames());
    cbCity = new QComboBox(page);
    cbSecret = new QComboBox(page);
    cbSecret->addItems({QStringLiteral("好友可见"), QStringLiteral("所有人可见"), QStringLiteral("完全保密")});
    for (QWidget* w : std::initializer_list<QWidget*>{edEmail, edCalling, cbCountry, cbProvince, cbCity, cbSecret})
        w->hide();

    // These edits feed the card preview, and UpdatePreview marks the change. edCalling is included
    // even though it is hidden.
    for (QLineEdit* e : {edTrueName, edCompany, edBranch, edDuty, edTel, edMobile, edCalling})
        connect(e, &QLineEdit::textChanged, this, [this] { UpdatePreview(); });
    for (QLineEdit* e : {edPost, edAddress, edURL})
        connect(e, &QLineEdit::textChanged, this, [this] { SetsChanged(); });
    connect(mmIntro, &QPlainTextEdit::textChanged, this, [this] { SetsChanged(); });
    for (QComboBox* c : {cbSex, cbSecret})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { SetsChanged(); });
    // ckUseOtherIM is not created on this page, so it must exist before this page is built. The
    // switch writes 1 or 0 into edCalling, which is what Apply sends.
    connect(ckUseOtherIM, &QCheckBox::toggled, this, [this](bool on) {
        edCalling->setText(on ? QStringLiteral("1") : QStringLiteral("0"));
    });
    connect(cbCountry, &QComboBox::currentTextChanged, this, [this] { CountryChanged(); });
    connect(cbProvince, &QComboBox::currentTextChanged, this, [this] { ProvinceChanged(); });
    // qxTouched marks a place list the user changed. PlaceValue then sends its text instead of the
    // stored one.
    connect(cbCity, &QComboBox::currentTextChanged, this, [this] {
        if (!fLoading)
            cbCity->setProperty("qxTouched", true);
        SetsChanged();
    });
    return page;
}

void TOptionsForm::CountryChanged()
{
    if (!fLoading)
        cbCountry->setProperty("qxTouched", true);
    // For the home country, province and city are fixed lists. For any other country they become
    // editable for free text.
    const bool home = IsHomeCountry(cbCountry->currentText());
    cbProvince->setEditable(!home);
    cbCity->setEditable(!home);
    SetsChanged();
}

void TOptionsForm::ProvinceChanged()
{
    if (!fLoading)
        cbProvince->setProperty("qxTouched", true);
    // A province not found in ProvinceNames, such as typed text, leaves the city list as it was.
    const int index = ProvinceNames().indexOf(cbProvince->currentText());
    if (index >= 0) {
        // The current city survives the refill if the new list has it. Otherwise findText gives -1
        // and no city is selected.
        const QString city = cbCity->currentText();
        cbCity->clear();
        cbCity->addItems(CitiesOf(index));
        cbCity->setCurrentIndex(cbCity->findText(city));
    }
    SetsChanged();
}

void TOptionsForm::UpdatePreview()
{
    // Nothing is drawn until LoadPersonalEx creates PreviewUser. The card gets the hidden full
    // e-mail, not the masked one.
    if (PreviewUser) {
        PreviewUser->SetCardInformation(edTrueName->text(), edCompany->text(), edBranch->text(), edDuty->text(),
                                        edTel->text(), edMobile->text(), edEmail->text());
        cardPreview->SetUser(TQuorvixUserCardFields::Of(*PreviewUser));
    }
    SetsChanged();
}

// A stored text goes into a list: the entry that equals it, or none.
static void SelectText(QComboBox* box, const QString& text)
{
    // findText gives -1 for a text not in the list, which clears the selection. An editable box
    // then shows the text anyway.
    box->setCurrentIndex(box->findText(text));
    if (box->isEditable() && box->currentIndex() < 0)
        box->setEditText(text);
    // Set after the selection, whose signals may already have marked the box as touched. This
    // resets it to untouched with the stored text.
    box->setProperty("qxStored", text);
    box->setProperty("qxTouched", false);
}

// What the place lists send: the stored text unless the user changed the list.
static QString PlaceValue(const QComboBox* box)
{
    // For example, a box loaded with a place its list cannot show still sends that stored text
    // until the user picks another entry.
    return box->property("qxTouched").toBool() ? box->currentText().trimmed() : box->property("qxStored").toString();
}

void TOptionsForm::LoadPersonalEx()
{
    TQuorvixClient& client = fHost.Client();
    const auto me = client.Myself();
    if (!client.IsLoggedIn() || !me)
        return;
    // Asked once per dialog: the answer reloads the dialog, which must not ask again.
    if (!fPersonalExLoaded)
        client.RequestUserExInformation(client.LoginName());
    // Set after the request so the reload caused by its answer skips the request but still fills
    // the fields.
    fPersonalExLoaded = true;
    edTrueName->setText(me->TrueName);
    // A sex value above 2 shows the third entry.
    cbSex->setCurrentIndex(me->Sex <= 2 ? me->Sex : 2);
    edCompany->setText(me->Company);
    edBranch->setText(me->Branch);
    edDuty->setText(me->Duty);
    ckUseOtherIM->setChecked(me->Calling != QStringLiteral("0"));
    // After the switch, which rewrites it: the stored value stays as it was.
    edCalling->setText(me->Calling);
    // The order is country, then province, then city. Each Changed call sets up the next list
    // before that list's stored text is selected.
    SelectText(cbCountry, me->Country);
    CountryChanged();
    SelectText(cbProvince, me->Province);
    ProvinceChanged();
    SelectText(cbCity, me->City);
    edTel->setText(me->Tel);
    edMobile->setText(me->Mobile);
    edEmail->setText(me->Email);
    edtEmailShow->setText(MaskedEmail(me->Email));
    edPost->setText(me->Post);
    edAddress->setText(me->Address);
    edURL->setText(me->URL);
    LoadText(mmIntro, me->Intro);
    // A privacy value above 2 shows the first entry.
    cbSecret->setCurrentIndex(me->Secret <= 2 ? me->Secret : 0);
    const QList<QRadioButton*> modes{ValidateType1, ValidateType2, ValidateType3};
    // An exclusive radio button cannot be unchecked directly, so exclusivity is switched off
    // around each reset. This lets a load show no mode at all.
    for (QRadioButton* b : modes) {
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(true);
    }
    // Only the one-character values 0, 1 and 2 pick a button. For example, "1" checks
    // ValidateType2, while "01" or an empty value leaves all three unchecked.
    const int mode = me->ValidateType.toInt();
    if (me->ValidateType.size() == 1 && mode >= 0 && mode <= 2)
        modes[mode]->setChecked(true);
    // Created once with the login name and reused by later loads of the same dialog.
    if (!PreviewUser)
        PreviewUser = std::make_shared<TQuorvixUser>(client.LoginName());
    UpdatePreview();
}

void TOptionsForm::ApplyPersonalEx()
{
    TQuorvixClient& client = fHost.Client();
    // Until LoadPersonalEx has run, the fields hold nothing from the server, so nothing is sent.
    if (!client.IsLoggedIn() || !fPersonalExLoaded)
        return;
    // With no mode button checked the mode stays empty and is sent empty.
    QString mode;
    if (ValidateType1->isChecked())
        mode = QStringLiteral("0");
    else if (ValidateType2->isChecked())
        mode = QStringLiteral("1");
    else if (ValidateType3->isChecked())
        mode = QStringLiteral("2");
    // Every field is sent in one call, even unchanged ones. The place lists go through PlaceValue,
    // and sex and privacy go as combo indexes cast to bytes.
    client.ModifyMyExInformation(edTrueName->text().trimmed(), edCompany->text().trimmed(),
                                 edBranch->text().trimmed(), edDuty->text().trimmed(), edCalling->text().trimmed(),
                                 PlaceValue(cbCountry), PlaceValue(cbProvince), PlaceValue(cbCity),
                                 edTel->text().trimmed(), edMobile->text().trimmed(), edEmail->text().trimmed(),
                                 edPost->text().trimmed(), edAddress->text().trimmed(), edURL->text().trimmed(),
                                 mmIntro->toPlainText().trimmed(), uint8_t(cbSex->currentIndex()),
                                 uint8_t(cbSecret->currentIndex()), mode);
}
