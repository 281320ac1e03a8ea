#include "chat/dialogs/teams/TeamCreationAnswers.h"

#include "engine/core/QuorvixClient.h"

#include <QObject>
#include <QPointer>
#include <deque>

namespace {

// Lives as a child of its engine, so it goes with it.
class TTeamCreationAnswers : public QObject {
public:
    static constexpr const char* Name = "qxTeamCreationAnswers";

    explicit TTeamCreationAnswers(TQuorvixClient& client) : QObject(&client)
    {
        setObjectName(QLatin1String(Name));
        client.OnCreateTeamResult = [this](QObject*, const QString& caption, bool created, int teamId,
                                           const QString& cause) { Answer(caption, created, teamId, cause); };
    }

    struct TAsker {
        QString Caption;
        QPointer<QObject> Asker;
        TTeamCreationAnswer Answer;
    };
    std::deque<TAsker> Waiting;

private:
    void Answer(const QString& caption, bool created, int teamId, const QString& cause)
    {
        for (auto it = Waiting.begin(); it != Waiting.end(); ++it) {
            if (it->Caption.compare(caption, Qt::CaseInsensitive) != 0)
                continue;
            const TAsker asker = std::move(*it);
            Waiting.erase(it);
            if (asker.Asker)
                asker.Answer(created, teamId, cause);
            return;
        }
    }
};

TTeamCreationAnswers& AnswersOf(TQuorvixClient& client)
{
    // Found by name: the class has no meta object of its own to cast by.
    QObject* found = client.findChild<QObject*>(QLatin1String(TTeamCreationAnswers::Name), Qt::FindDirectChildrenOnly);
    return found ? *static_cast<TTeamCreationAnswers*>(found) : *new TTeamCreationAnswers(client);
}

}  // namespace

void AwaitTeamCreation(TQuorvixClient& client, const QString& caption, QObject* asker, TTeamCreationAnswer answer)
{
    // A gone asker keeps its place until its answer comes, so that answer is not taken for the next one's.
    AnswersOf(client).Waiting.push_back({caption, asker, std::move(answer)});
}

void ForgetTeamCreations(TQuorvixClient& client, QObject* asker)
{
    std::erase_if(AnswersOf(client).Waiting, [asker](const auto& w) { return w.Asker == asker; });
}
