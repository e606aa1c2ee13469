/*
 * Lists member levels, for maintenance or, in Picker mode, for choosing one level. Add and change
 * go through the Tt_member_dj_wh editor and delete through DeleteLevel, and each then reloads the
 * list at the same row. chooseLevel stores the current level's name and discount in m_picked and
 * accepts. An event filter on the grid view stops Enter from activating rows outside Picker mode.
 * In Picker mode, showEvent puts focus on the grid so Enter chooses.
 */
#include "ui/members/f_member_dj.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>

#include "core/members/levels.h"
#include "ui/context/appcontext.h"
#include "ui/context/guard.h"
#include "ui/members/f_member_dj_wh.h"
#include "ui/widgets/datagrid.h"

using namespace Qt::StringLiterals;

namespace mv {

QueryWindowSpec Tt_member_dj::Spec()
{
    QueryWindowSpec spec;
    spec.title = u"会员等级"_s;
    spec.columns = {
        {u"hydj"_s, u"会员等级"_s, ColumnFormat::Text, false, 140},
        {u"djjf"_s, u"等级积分"_s, ColumnFormat::Number, false, 90},
        {u"djzk"_s, u"等级折扣"_s, ColumnFormat::Integer, false, 80},
        {u"zkqy"_s, u"启用折扣"_s, ColumnFormat::Flag, false, 70},
        {u"bz"_s, u"备注"_s, ColumnFormat::Text, false, 200},
    };
    spec.countColumn = u"hydj"_s;
    spec.keyFields = {u"id"_s};
    spec.periodBar = false;
    spec.gridSize = QSize(640, 320);
    return spec;
}

Tt_member_dj::Tt_member_dj(AppContext &ctx, int mode, QWidget *parent)
    : QueryWindow(ctx, Spec(), mode, parent)
{
    setObjectName(u"Tt_member_dj"_s);
    auto *add = addListButton(u"btn1"_s, u"新增"_s);
    auto *change = addListButton(u"btn2"_s, u"修改"_s);
    auto *remove = addListButton(u"btn3"_s, u"删除"_s);
    m_choose = addListButton(u"btn4"_s, u"选择会员等级"_s);
    setExitText(u"退出(Esc)"_s);
    // The choose button is built in every mode but shown only in Picker mode.
    m_choose->setVisible(mode == Picker);
    connect(add, &QPushButton::clicked, this, &Tt_member_dj::addLevel);
    connect(change, &QPushButton::clicked, this, &Tt_member_dj::changeLevel);
    connect(remove, &QPushButton::clicked, this, &Tt_member_dj::deleteLevel);
    connect(m_choose, &QPushButton::clicked, this, &Tt_member_dj::chooseLevel);
    // Installed after the grid's own filter, so it sees Enter first.
    grid()->view()->installEventFilter(this);
}

bool Tt_member_dj::eventFilter(QObject *watched, QEvent *event)
{
    // Outside Picker mode, Enter presses on the view are swallowed; other keys, and every key in
    // Picker mode, go on to the base filter.
    if (watched == grid()->view() && event->type() == QEvent::KeyPress && mode() != Picker) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Only the picker chooses with Enter; the maintenance list ignores it.
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;
    }
    return QueryWindow::eventFilter(watched, event);
}

void Tt_member_dj::showEvent(QShowEvent *event)
{
    QueryWindow::showEvent(event);
    // The picker stands on the first level, so Enter chooses at once.
    if (mode() == Picker)
        grid()->view()->setFocus();
}

void Tt_member_dj::rowActivated(int row)
{
    // The activated row is made current first, because both handlers read the current row.
    grid()->setCurrentRow(row);
    if (mode() == Picker)
        chooseLevel();
    else
        changeLevel();
}

void Tt_member_dj::reload()
{
    // The old row is restored only if it still exists: row 4 on a list that now has 4 rows is not
    // reselected.
    const int row = grid()->currentRow();
    showStatement(LevelList::All());
    if (row >= 0 && row < grid()->rowCount())
        grid()->setCurrentRow(row);
}

void Tt_member_dj::addLevel()
{
    Tt_member_dj_wh editor(context(), Tt_member_dj_wh::Add, this);
    editor.exec();
    if (editor.saved())
        reload();
}

void Tt_member_dj::changeLevel()
{
    if (grid()->currentRow() < 0)
        return;
    Tt_member_dj_wh editor(context(), Tt_member_dj_wh::Change, this);
    editor.setLevelId(currentValue(u"id"_s).toLongLong());
    editor.exec();
    if (editor.saved())
        reload();
}

void Tt_member_dj::deleteLevel()
{
    if (grid()->currentRow() < 0)
        return;
    const QString name = currentValue(u"hydj"_s).toString();
    if (context().prompt().question(
            this, kSmallTip, u"确定删除会员等级\""_s + name + u"\"信息吗?"_s)
        != Prompt::Answer::Yes)
        return;
    if (!guarded([&] {
            DeleteLevel(context().db(), currentValue(u"id"_s).toLongLong());
        }))
        return;
    // Success is confirmed before the reload; a delete that fails inside guarded returns without
    // this message or a reload.
    context().prompt().info(this, kTip, u"删除成功！"_s);
    reload();
}

void Tt_member_dj::chooseLevel()
{
    // Outside Picker mode, or with no current row, nothing is chosen and the dialog stays open.
    if (mode() != Picker || grid()->currentRow() < 0)
        return;
    m_picked =
        PickedLevel{currentValue(u"hydj"_s).toString(), int(currentValue(u"djzk"_s).toLongLong())};
    accept();
}

// Every search shows all levels; the search itself is not used.
SqlStatement Tt_member_dj::buildSql(const QuerySearch &)
{
    return LevelList::All();
}

} // namespace mv
