#pragma once
// One form-encoded POST of a page action to the service: share, introduce,
// comment or note, up-vote, down-vote. The reply is read and discarded; any
// reply counts as success, only a connection failure, a time-out or an HTTP
// error status is a failure.
#include <QObject>
#include <QString>

class TWebRequest;

enum class TPosterKind { OnlineShare, URLIntroduce, CommentData, SupportData, UnSupportData };

struct TPosterFields {
    QString Address;  // the full address posted to
    QString UserID, UserName, HeadFile, OtherIM, URL, UrlTitle, Data;
};

class TWebDataPoster : public QObject {
    Q_OBJECT
public:
    TWebDataPoster(TPosterKind kind, const TPosterFields& fields, QObject* parent = nullptr);
    ~TWebDataPoster() override;

    // The request body of a poster.
    static QByteArray BuildRequest(TPosterKind kind, const TPosterFields& fields);

    void Start();
    TPosterKind Kind() const { return fKind; }
    const TPosterFields& Fields() const { return fFields; }
    bool IsRunning() const { return fRunning; }

signals:
    void Posted(TWebDataPoster* poster);
    void PostFailed(TWebDataPoster* poster);

private:
    TPosterKind fKind;
    TPosterFields fFields;
    TWebRequest* fRequest = nullptr;
    bool fRunning = false;
};
