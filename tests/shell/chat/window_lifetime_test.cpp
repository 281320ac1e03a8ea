// The dialogs a main window opens hold it and its engine: when the main
// window goes, they go with it instead of staying on screen over freed ones.
#include "ChatFixture.h"

#include "chat/dialogs/groups/GroupManagerForm.h"
#include "chat/dialogs/search/SearchForm.h"
#include "chat/dialogs/search/SearchTeamForm.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QToolButton>

namespace {

using WindowLifetimeTest = ChatTest;

template <class T>
QPointer<T> OpenWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<T*>(w); form && form->isVisible())
            return form;
    return nullptr;
}

TEST_F(WindowLifetimeTest, DialogsGoWithTheMainWindow)
{
    TMainForm& form = Alice();
    QTest::mouseClick(form.spbFindContact, Qt::LeftButton);
    QTest::mouseClick(form.spbFindTeam, Qt::LeftButton);
    form.actGroupManager->trigger();
    const QPointer<TSearchForm> search = OpenWindow<TSearchForm>();
    const QPointer<TSearchTeamForm> searchTeam = OpenWindow<TSearchTeamForm>();
    const QPointer<TGroupManagerForm> groups = OpenWindow<TGroupManagerForm>();
    ASSERT_TRUE(search && searchTeam && groups);

    fForm.reset();
    EXPECT_TRUE(search.isNull());
    EXPECT_TRUE(searchTeam.isNull());
    EXPECT_TRUE(groups.isNull());
}

}  // namespace
