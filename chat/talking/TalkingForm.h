#pragma once
// The conversation window for one contact or one team: the HTML display above,
// the input box below, the person or team panel at the right. The main window
// feeds it through ITalkingHost and the routines of TalkingForms.h.
#include "chat/display/ChatHtml.h"
#include "chat/talking/CallMission.h"
#include "chat/talking/TalkingHost.h"
#include "ui/skin/QuorvixSkinForm.h"

#include <QDateTime>
#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QFrame;
class QHBoxLayout;
class QImage;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPrinter;
class QStackedWidget;
class QWebEngineView;
class QToolButton;
class QWidget;
class TChatDisplay;
class TQuorvixButton;
class TQuorvixContacterListView;
class TQuorvixRichEdit;
class TQuorvixTeam;
class TQuorvixUser;
class TLeaveFileMission;
class TLeaveFileTransmitter;
class TPrintPreviewForm;
class TPtoPFileTransmitter;
class TSendFileRequestInfo;
class TTransmiteFileMission;
struct TTalkingFiles;

class TTalkingForm : public TQuorvixSkinForm {
    Q_OBJECT
public:
    explicit TTalkingForm(ITalkingHost* host);
    ~TTalkingForm() override;

    ITalkingHost* Host() const { return fHost; }
    bool TeamMode() const { return fTeamMode; }
    int TeamID() const { return fTeamID; }
    const QString& PeerLogin() const { return fPeerLogin; }
    const QString& OwnerLogin() const { return fOwnerLogin; }
    void SetOwnerLogin(const QString& login) { fOwnerLogin = login; }

    // Modes.
    void SetPeer(const QString& login);
    void SetTeam(int teamId);
    void LoadMyHeadImage();

    // The display.
    bool IsDisplayLoaded() const;
    void AddMessage(const TQuorvixMessage& message, bool timedOut);
    void AddTeamMessage(const TQuorvixTeamMessage& message, bool timedOut);
    void AppendMessageHtml(const QString& name, const QString& fontText, bool grey, bool timedOut, double time,
                           const QString& text, bool allowUrl);
    void ShowNotice(const QString& text);
    void ShowSendTooFastNotice();
    void ShowRecentHistory();
    void ShowUnreadMessages();

    // Sending, typing notice and nudge.
    void btSendClick();
    int ComputeMessageLength() const;
    void InsertFaceIntoInput(int faceIndex);
    // The face button: opens the program's face picker for this window.
    void spbFaceClick();
    QToolButton* FaceButton() const { return fFaceButton; }
    // Adds a picture file to the main window's picture list and the input.
    void InsertPictureIntoInput(const QString& fileName);
    // A picture (pasted or captured) as a JPEG under its MD5 in the
    // received-faces folder, then into the input; false when it cannot be stored.
    bool AddPictureImage(const QImage& image);
    // The screen capture for this window (its "截图" button).
    void spbCopyScreenClick();
    // The picture chooser ("发送图片"): a file dialog, then AddChosenPicture.
    void spbSendImageClick();
    // A chosen picture file: a bitmap becomes a JPEG (quality 80), a GIF stays
    // a GIF, anything else is read and written as a JPEG; the copy lands in the
    // received-faces folder under its MD5 and goes into the input. Shows
    // "发送图片时出错！" on failure and returns false.
    bool AddChosenPicture(const QString& fileName);
    void ShowInputting(bool inputting);
    // The input's font and colour (the user's chat font).
    void SetInputFont(const TFontRec& font);
    TFontRec InputFont() const;
    void EditFontSetExecute();
    void spbShakeWindowClick();
    void ShakeWindow(bool own);
    bool Shaking() const { return fShakeStepsLeft > 0; }

    // Team chat.
    void RefreshTeamMembers();
    void RefreshTeamMember(const TQuorvixUser& user);
    // Invitation ("邀请", "多方洽谈", "推荐朋友加入"): asks the host's picker.
    void Invite();
    // Adds the chosen logins (the picker's answer) to the team or creates a
    // multi-person conversation with them.
    void InviteUsers(const QStringList& chosen);
    void TeamCreated(bool created, int teamId);
    // "语音聊天室": opens the user's own room and invites the contacts chosen
    // in the picker (at most five) once the server has it.
    void StartRoom();
    void StartRoomWith(const QStringList& chosen);
    // "修改群名片": asks for the own name card in this team.
    void ModifyOwnNameCard();

    // Voice and video calls (TalkingFormCalls.cpp): the main window hands
    // over the engine's call events of this contact.
    void GettedVideoTransmiteRequest();
    void SendedVideoTransmiteRequest();
    void GettedVideoTransmiteResponse(bool accepted);
    void GettedVideoTransmiteConnectted();
    void GettedCancelVideoTransmite();
    void GettedStopVideoTransmite(bool isStopper);
    void GettedAudioTransmiteRequest();
    void SendedAudioTransmiteRequest();
    void GettedAudioTransmiteResponse(bool accepted);
    void GettedAudioTransmiteConnectted();
    void GettedCancelAudioTransmite();
    void GettedStopAudioTransmite(bool isStopper);
    // Pictures and levels of this contact's calls.
    void ShowOwnVideoImage(const QImage& picture);
    void ShowContactVideoImage(const QImage& picture);
    void ShowMicrophoneLevel(int volume);
    void ShowSpeakerLevel(int volume);
    // Looks (TalkingFormLooks.cpp): the chat's background and colour,
    // remembered in the user folder; the colour change recolours the
    // detached video window this window owns.
    void ChangeColor(TColor color) override;
    TColor WindowColor() const { return fWindowColor; }
    bool OwnColor() const { return fOwnColor; }
    const QString& BackgroundImage() const { return fBackgroundImage; }
    void LoadBackground();
    void SaveBackground();
    void SetBackgroundImage(const QString& path);
    void LoadWindowColor();
    void SaveWindowColor();
    void LoadLooks();
    // A colour of the colour menu or dialog: shown, then stored.
    void ChooseWindowColor(TColor colour);
    void RebuildColorMenu();
    QToolButton* BackgroundButton() const { return fBackgroundButton; }
    QMenu* ColorMenu() const { return fColorMenu; }
    // The tool bar's strip, the frames and the member count in the window
    // colour; the window's pictures; every pop-up menu each time it opens.
    void RecolourImages(TColor colour);
    void StylePopupMenu(QMenu* menu);
    QWidget* ToolBar() const { return fToolBar; }
    QWidget* HintBar() const { return fHintBar; }
    QFrame* DisplayFrame() const { return fDisplayFrame; }
    // The user's call controls.
    void actAudioExecute();
    void actVideoExecute();
    void btnAcceptAVClick();
    void btnRejectAVClick();
    void btnCloseAVClick();
    void StopVideoCall();  // "结束视频对话(&S)"
    void StopAudioCall();  // "结束音频对话(&T)"
    void SetReceiveVoice(bool on);
    void SetSendVoice(bool on);
    // The floating video tick and the full-window button.
    void SetShowVideoForm(bool on);
    void FullWindowClick();
    // "照片_<date>.BMP", with a date that makes no folders.
    static QString SnapshotFileName(const QDate& day);
    // Saves the contact (or own) picture as a bitmap; false on failure.
    bool SaveSnapshot(const QString& fileName, bool own);
    void SetCallActionEnabled(bool video, bool enabled);
    class TCallPanel* CallPanel() const { return fCallPanel; }
    TAudioMission* AudioMission() const { return fAudioMission.get(); }
    TVideoMission* VideoMission() const { return fVideoMission.get(); }
    QToolButton* AudioButton() const { return fAudioButton; }
    QToolButton* VideoButton() const { return fVideoButton; }
    QAction* StopVideoAction() const { return fStopVideoAction; }
    // "视频通信(&V)" and "语音通信(&A)" of the video button's menu.
    QAction* VideoCallItem() const { return fVideoCallItem; }
    QAction* AudioCallItem() const { return fAudioCallItem; }
    QAction* StopAudioAction() const { return fStopAudioAction; }
    class TVideoForm* VideoForm() const;
    // Answers the snapshot's save dialog at once (tests); unset: a dialog asks.
    std::function<QString(const QString& proposed)> ChooseSnapshotFile;

    int RunningTaskCount() const;
    void StopAllTasks();

    // The side panel (TalkingFormPanels.cpp): the fold picture at the talking
    // area's right edge folds the panel that belongs (team, call or person)
    // in and out; the peer's picture shows the profile.
    void ToggleSidePanel();
    bool SidePanelFolded() const;
    QLabel* SplitPicture() const { return fSplitPicture; }
    QAction* PeerInfoAction() const { return fPeerInfoAction; }
    QMenu* PeerMenu() const { return fPeerMenu; }
    void ShowPeerInformation();
    // "消息记录" and "打开消息历史记录(&H)...": the message manager on this contact or team.
    void OpenMessageHistory();
    QAction* OpenHistoryAction() const { return fOpenHistoryAction; }
    QToolButton* HistoryButton() const { return fHistoryButton; }
    // Esc and Alt+A.
    QAction* CloseAction() const { return fCloseAction; }
    QAction* CaptureAction() const { return fCaptureAction; }
    // "屏幕截图" and the screen-capture hot key's text, as the capture button's hint.
    void RefreshCaptureHint();
    QToolButton* CaptureButton() const { return fCaptureButton; }

    // Files and pictures (TalkingFormFiles.cpp).
    // "传文件": the open dialog, then the offer to the peer.
    void actSendFileExecute();
    // Offers local files to the peer (one-to-one windows, logged in); what a
    // drop on the display does.
    void SendFiles(const QStringList& files);
    void SendedSendFileRequest(const std::shared_ptr<TPtoPFileTransmitter>& transmitter);
    void GettedSendFileRequest(const TSendFileRequestInfo& request);
    void CancelSendFile(uint32_t requestId);
    TTransmiteFileMission* FindFileMission(const QString& key) const;
    TLeaveFileMission* FindLeaveFileMission(const QString& key) const;
    std::vector<TTransmiteFileMission*>& FileMissionList();
    int LeaveFileMissionCount() const;
    void StopFileMissions();
    // Offline uploads: to the peer, to several logins (CR-separated), and
    // from a mission's "发送离线文件".
    void SendLeaveFile(const QString& file, bool fromMission = false);
    void SendLeaveFileTo(const QString& file, const QString& receivers, bool fromMission = false);
    void SendSingleLeaveFile();
    void SendMultiLeaveFile();
    // "接收离线文件": asks the server again for the offline files waiting for the user.
    void ReceiveLeaveFiles();
    QAction* ReceiveLeaveFilesAction() const { return fReceiveLeaveFilesAction; }
    void StartLeaveFileDownload(const QString& fileName, int32_t requestId, int64_t size, const QString& address,
                                int port);
    void AttachLeaveFileTransmitter(const std::shared_ptr<TLeaveFileTransmitter>& transmitter, int32_t requestId);
    void RemoveLeaveFileMission(int id);
    void LeaveFileMissionFinished(int id);
    void FreeLeaveFileMissions();
    // A navigation of the display (a link command).
    void HandleChatLinkCommand(const QString& url);
    // Runs a script in the display after the appends so far.
    void RunDisplayScript(const QString& script);
    // Files this window's missions wrote or sent: only those open from the display.
    void RememberFile(const QString& path);
    bool IsKnownFile(const QString& path) const;
    // A message box with an OK button ("提示" and the like); tests record them.
    void ShowMessage(const QString& title, const QString& text);
    // Draws the user's eye to a file event: when the window is not in front
    // it flashes and, if the user wants it, the message sound plays.
    void FlashWindow();
    // Test hooks: the save and open dialogs answer through these when set
    // (an empty path is a cancel), message boxes are reported to OnMessage,
    // and files and folders are shown through OnOpenFile / OnShowInFolder.
    std::function<QString(const QString& suggested)> ChooseSaveFile;
    std::function<QStringList()> ChooseOpenFiles;
    std::function<void(const QString& title, const QString& text)> OnMessage;

    // The display's menu and the conversation's printing and saving
    // (TalkingFormDisplay.cpp). The picture items are enabled only when the
    // right click hit a picture of this window.
    QMenu* DisplayMenu() const { return fDisplayMenu; }
    QAction* SaveImageAsAction() const { return fSaveImageAs; }
    QAction* AddImageToCustomFacesAction() const { return fAddImageToFaces; }
    const QString& PictureUnderMouse() const { return fPictureUnderMouse; }
    void miSaveImageAsClick();
    void miAddImageToCustomFacesClick();
    void PageSetup();
    void Print();
    // Opens the print preview window once the page engine has printed the
    // conversation; an open preview is brought to the front instead.
    void PrintPreview();
    TPrintPreviewForm* PrintPreviewWindow() const;
    void SaveAsText();
    void SaveAsHtml();
    // Caption + "_" + the day + extension, with nothing in it that makes folders.
    static QString SaveAsFileName(const QString& caption, const QDate& day, const QString& extension);
    // Test hooks: set up the printer instead of the print dialog (false
    // cancels), and the end of a print job.
    std::function<bool(QPrinter& printer)> PreparePrinter;
    std::function<void(bool ok)> OnPrinted;

    // Destination line and hint bar from the engine's records.
    void RefreshDestination();
    QString DestinationText() const { return fDestText; }

    // Widgets the tests and the main window reach.
    TChatDisplay* Display() const { return fDisplay; }
    TQuorvixRichEdit* RichEdInputer() const { return fInput; }
    QLabel* lblState() const { return fState; }
    QLabel* lblDestination() const { return fDest; }
    QLabel* lblHint() const { return fHint; }
    TQuorvixButton* btSend() const { return fSend; }
    TQuorvixContacterListView* MemberList() const { return fMembers; }
    QLabel* lblMemberCount() const { return fMemberCount; }
    QLabel* PeerPicture() const { return fPeerPicture; }
    QLabel* OwnPicture() const { return fOwnPicture; }
    QPlainTextEdit* TeamNotice() const { return fNotice; }
    QWidget* ClientArea() const { return fClient; }
    QToolButton* ShakeButton() const { return fShakeButton; }
    QToolButton* InviteButton() const { return fInviteButton; }
    QToolButton* TeamInviteButton() const { return fTeamInviteButton; }
    QToolButton* RoomButton() const { return fRoomButton; }

    // Answers the window's OK/Cancel questions at once (closing a
    // multi-person conversation, quitting or disbanding a team); when unset
    // a message box asks.
    std::function<bool(const QString& question)> Confirm;

    // Team actions: "退出该群" / "解散该群" (after the question) and the block toggle.
    void QuitOrDisbandTeam();
    void ToggleTeamBlocked();
    QToolButton* BlockButton() const { return fBlockButton; }
    QAction* QuitAction() const { return fQuitAction; }
    QMenu* MemberMenu() const { return fMemberMenu; }
    QAction* AlwaysOnTopAction() const { return fOnTopAction; }
    // Stays on top or not, keeping its place and visibility.
    void ApplyAlwaysOnTop(bool onTop);
    QMenu* InputMenu() const { return fInputMenu; }

    // The advertisement area at the right of the tool bar (TalkingFormAdvert.cpp).
    // Reloads it from the engine's chat advertisement: hidden (width 0) without one.
    void LoadAdvert();
    QStackedWidget* AdvertArea() const { return fAdvertArea; }
    QWebEngineView* AdvertBrowser() const { return fAdvertBrowser; }
    QLabel* AdvertCover() const { return fAdvertCover; }
    // True while the area's page has not loaded yet.
    bool AdvertLoading() const { return fAdvertLoading; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildLayout();
    void BuildWindowKeys();
    QAction* fCloseAction = nullptr;
    QAction* fCaptureAction = nullptr;
    QAction* fOpenHistoryAction = nullptr;
    void BuildSidePanelControls(QHBoxLayout* body);
    QWidget* FoldTarget() const;
    void ApplySidePanelFold();
    void UnfoldSidePanel();
    void ShowFoldPicture();
    bool SidePanelEvent(QObject* watched, QEvent* event);
    QLabel* fSplitPicture = nullptr;
    bool fPanelFolded = false;
    QMenu* fPeerMenu = nullptr;
    QAction* fPeerInfoAction = nullptr;
    void BuildCallControls(QWidget* toolBar, QHBoxLayout* tools, QHBoxLayout* body);
    void ApplyCallPanelRule();
    void ShowCallPanel(bool withVideo = false);
    void ShowStillPictures();
    void HideCallButtons();
    int CallTaskCount() const;
    void StopCallTasks();
    void SnapshotClick(bool own);
    // The detached video window went to another chat window: show the video here again.
    void VideoFormTakenOver();
    void BuildLooksControls(QWidget* toolBar, QHBoxLayout* tools);
    void BuildAdvertArea(QWidget* toolBar, QHBoxLayout* tools);
    void AdvertLoaded();
    QString LooksKey() const;
    void ShowModeControls();
    void Reload();
    void RichEdInputerChange();
    void ShakeAnimationStep();
    void ShowColoredNotice(const QString& color, const QString& text);
    QString SenderName(const QString& login) const;
    QDateTime TimeOf(double days) const;
    void SendKey(QKeyEvent* key, bool* handled);
    void PastePicture();
    std::shared_ptr<TQuorvixTeam> Team() const;
    void ApplyDestination(const QString& full);
    // Asks an OK/Cancel question (title "提示") and calls answer with OK.
    void Ask(const QString& question, const std::function<void(bool)>& answer);
    // Closing a one-to-one window with running transfers or calls asks first.
    void AskBeforeClosingTasks(QCloseEvent* event);
    // closing gets the answer and says whether the window goes.
    void AskBeforeClosing(QCloseEvent* event, const QString& question, const std::function<bool(bool ok)>& closing);
    bool fCloseQuestion = false;

    ITalkingHost* fHost;
    bool fTeamMode = false;
    // Width the window took on to fit the call panel, given back when the
    // panel goes.
    int fCallPanelGrowth = 0;
    int fTeamID = 0;
    QString fOwnerLogin;
    QString fPeerLogin;
    QString fDestText;
    TColor fInputColor = 0;
    int fMaxLength = 800;
    uint32_t fLastSendTime = 0;
    uint32_t fLastInputtingTime = 0;
    uint32_t fLastShakeTime = 0;
    bool fSentAny = false, fShakenAny = false, fInputtedAny = false;
    bool fShownOnce = false;
    bool fChangeAttached = true;
    QTimer fClearInputting;
    QTimer fShakeTimer;
    int fShakeStepsLeft = 0;
    int fShakeRounds = 0;
    int fShakeLeft = 0;

    QWidget* fClient = nullptr;
    QWidget* fToolBar = nullptr;
    QStackedWidget* fAdvertArea = nullptr;
    QLabel* fAdvertCover = nullptr;
    QWebEngineView* fAdvertBrowser = nullptr;
    bool fAdvertLoading = false;
    QToolButton* fInviteButton = nullptr;
    QToolButton* fTeamInviteButton = nullptr;
    QToolButton* fRoomButton = nullptr;
    QAction* fReceiveLeaveFilesAction = nullptr;
    QToolButton* fTeamSettingsButton = nullptr;
    QLabel* fDest = nullptr;
    QWidget* fHintBar = nullptr;
    QLabel* fHint = nullptr;
    TChatDisplay* fDisplay = nullptr;
    QFrame* fDisplayFrame = nullptr;
    TQuorvixRichEdit* fInput = nullptr;
    QLabel* fState = nullptr;
    QToolButton* fFontButton = nullptr;
    QToolButton* fFaceButton = nullptr;
    QToolButton* fShakeButton = nullptr;
    QToolButton* fHistoryButton = nullptr;
    QToolButton* fImageButton = nullptr;
    TQuorvixButton* fSend = nullptr;
    TQuorvixButton* fClose = nullptr;
    QToolButton* fSendStyle = nullptr;
    QWidget* fPersonPanel = nullptr;
    QLabel* fPeerPicture = nullptr;
    QLabel* fOwnPicture = nullptr;
    QWidget* fTeamPanel = nullptr;
    QPlainTextEdit* fNotice = nullptr;
    QLabel* fMemberCount = nullptr;
    TQuorvixContacterListView* fMembers = nullptr;
    QMenu* fMemberMenu = nullptr;
    QToolButton* fBlockButton = nullptr;
    QToolButton* fTeamOptions = nullptr;
    QAction* fQuitAction = nullptr;
    QMenu* fInputMenu = nullptr;
    QAction* fOnTopAction = nullptr;
    void Inform(const QString& text);
    bool fClosingConfirmed = false;

    TColor fWindowColor = 0;
    bool fOwnColor = false;
    QString fBackgroundImage;
    QToolButton* fBackgroundButton = nullptr;
    QToolButton* fColorButton = nullptr;
    QMenu* fColorMenu = nullptr;
    QAction* fMoreColors = nullptr;
    void RecolourToolBarAndFrames(TColor colour);
    void StyleMenusWhenShown();

    // Calls.
    std::unique_ptr<TAudioMission> fAudioMission;
    std::unique_ptr<TVideoMission> fVideoMission;
    class TCallPanel* fCallPanel = nullptr;
    QToolButton* fAudioButton = nullptr;
    QToolButton* fVideoButton = nullptr;
    QToolButton* fCaptureButton = nullptr;
    QAction* fStopVideoAction = nullptr;
    QAction* fVideoCallItem = nullptr;
    QAction* fAudioCallItem = nullptr;
    QAction* fStopAudioAction = nullptr;
    QTimer fVideoReenable;
    // Which engine pictures and levels this window takes (after the accept
    // and the link): the main window routes them here by login.
    bool fOwnImageAttached = false, fContactImageAttached = false, fLevelsAttached = false;

    void InitFiles();
    // Received pictures and placeholders for those still to come.
    ChatHtml::TPictureLookup PictureLookup();
    void ChooseSavePath(const QString& suggested, const std::function<void(const QString&)>& done);
    void AcceptToDefaultFolder(const QString& fileName, const QString& question,
                               const std::function<void(const QString&)>& accept);
    std::shared_ptr<TTalkingFiles> fFiles;

    void BuildDisplayMenu();
    int FaceIndexOf(const TFace& face, int position) const;
    void PictureMenuCommand(const QString& code);
    void PopupDisplayMenu(bool onPicture);
    void SaveBodyAs(const QString& extension, const QString& script);
    QMenu* fDisplayMenu = nullptr;
    QAction* fCopyAction = nullptr;
    QAction* fSaveImageAs = nullptr;
    QAction* fAddImageToFaces = nullptr;
    QString fPictureUnderMouse;
    // A picture's right click sends its command and then the page's: the
    // menu waits this long for the second one.
    QTimer fPictureMenuTimer;
    // Made at the first print, page set-up or preview; the window owns it.
    class TWebPagePrinter& Printer();
    class TWebPagePrinter* fPrinter = nullptr;
};

// A skin change of the main window: each chat window of the host takes the
// skin (or keeps its own when it fails) and its own or the main colour.
void ApplySkinToTalkingForms(ITalkingHost* host, const QString& skinName);
