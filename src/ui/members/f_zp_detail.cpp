/*
 * The gift list window, built on QueryWindow from the spec that Spec() returns. The constructor
 * adds five buttons to the left of the exit button and filters key presses on the grid's view. In
 * Choose mode, Enter, a row activation or "选择赠品" copies the current row into m_picked and accepts
 * the dialog, so the opener reads pickedGift() after exec returns. Adding, changing and deleting
 * go through the editor dialog or DeleteGift, and then reload() shows the full list again while
 * keeping the cursor near where it was.
 */
#include "ui/members/f_zp_detail.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>

#include "core/admin/rights.h"
#include "ui/context/appcontext.h"
#include "ui/context/captions.h"
#include "ui/context/windowopener.h"
#include "ui/members/f_member_gz.h"
#include "ui/members/f_zp_wh.h"
#include "ui/widgets/datagrid.h"

using namespace Qt::StringLiterals;

namespace mv {

QueryWindowSpec Tt_zp_detail::Spec()
{
    QueryWindowSpec spec;
    spec.title = u"赠品管理"_s;
    // The row values read later by column name (id, zpmc, xfjf, cb) come from these columns.
    spec.columns = GiftList::Columns();
    spec.countColumn = u"zpmc"_s;
    spec.keyFields = {u"id"_s};
    spec.periodBar = false;
    spec.gridSize = QSize(620, 320);
    return spec;
}

Tt_zp_detail::Tt_zp_detail(AppContext &ctx, int mode, QWidget *parent)
    : QueryWindow(ctx, Spec(), mode, parent)
{
    setObjectName(u"Tt_zp_detail"_s);
    auto *add = addListButton(u"btn1"_s, u"新增赠品"_s);
    auto *change = addListButton(u"btn2"_s, u"修改赠品"_s);
    auto *choose = addListButton(u"btn3"_s, u"选择赠品"_s);
    auto *remove = addListButton(u"btn4"_s, u"删除赠品"_s);
    auto *history = addListButton(u"btn5"_s, u"会员兑换历史跟踪"_s);
    setExitText(u"退出(Esc)"_s);
    // The choose button is created in every mode but shown only in Choose. chooseGift also returns
    // at once outside Choose, so Enter and activation do nothing in Maintain.
    choose->setVisible(mode == Choose);
    connect(add, &QPushButton::clicked, this, &Tt_zp_detail::addGift);
    connect(change, &QPushButton::clicked, this, &Tt_zp_detail::changeGift);
    connect(choose, &QPushButton::clicked, this, &Tt_zp_detail::chooseGift);
    connect(remove, &QPushButton::clicked, this, &Tt_zp_detail::deleteGift);
    connect(history, &QPushButton::clicked, this, &Tt_zp_detail::openHistory);
    // The filter is installed on the view rather than on the window, because key presses go to the
    // focused view.
    grid()->view()->installEventFilter(this);
}

void Tt_zp_detail::showEvent(QShowEvent *event)
{
    QueryWindow::showEvent(event);
    // The chooser stands on the first gift, so Enter chooses at once.
    if (mode() == Choose)
        grid()->view()->setFocus();
}

bool Tt_zp_detail::eventFilter(QObject *watched, QEvent *event)
{
    // Return and Enter are swallowed in every mode, even in Maintain where chooseGift does
    // nothing, so the view never handles them itself. Every other event goes to the base filter.
    if (watched == grid()->view() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            chooseGift();
            return true;
        }
    }
    return QueryWindow::eventFilter(watched, event);
}

void Tt_zp_detail::rowActivated(int row)
{
    // The activated row is made current first, because chooseGift reads the current row's values.
    grid()->setCurrentRow(row);
    chooseGift();
}

void Tt_zp_detail::reload()
{
    // The row is saved before the statement runs again, then clamped to the new row count. For
    // example, current row 5 of 6, then a delete leaves 5 rows, so the cursor goes to row 4. A
    // saved -1 becomes row 0.
    const int row = grid()->currentRow();
    showStatement(GiftList::All());
    if (grid()->rowCount() > 0)
        grid()->setCurrentRow(qBound(0, row, grid()->rowCount() - 1));
}

void Tt_zp_detail::addGift()
{
    Tt_zp_wh editor(context(), Tt_zp_wh::Add, this);
    // The list is refreshed only when the editor was accepted, which means it saved.
    if (editor.exec() == QDialog::Accepted)
        reload();
}

void Tt_zp_detail::changeGift()
{
    // With no current row (-1) there is nothing to edit, and the click is ignored without a
    // message.
    if (grid()->currentRow() < 0)
        return;
    Tt_zp_wh editor(context(), Tt_zp_wh::Change, this);
    // The id is set before exec, so the editor's firstShown loads this gift instead of falling
    // back to the opening's record id.
    editor.setGiftId(currentValue(u"id"_s).toLongLong());
    if (editor.exec() == QDialog::Accepted)
        reload();
}

void Tt_zp_detail::deleteGift()
{
    if (grid()->currentRow() < 0)
        return;
    const QString name = currentValue(u"zpmc"_s).toString();
    // Any answer other than Yes cancels the delete.
    if (context().prompt().question(this, kSmallTip, u"确定删除赠品:"_s + name + u"吗？"_s)
        != Prompt::Answer::Yes)
        return;
    // The list is reloaded only when guarded reports that the delete went through.
    if (guarded([&] {
            DeleteGift(context().db(), currentValue(u"id"_s).toLongLong());
        }))
        reload();
}

void Tt_zp_detail::chooseGift()
{
    if (mode() != Choose || grid()->currentRow() < 0)
        return;
    // m_picked is filled before accept(), so it is already set when the caller's exec returns.
    // Points and cost are read as doubles from xfjf and cb.
    Gift g;
    g.id = currentValue(u"id"_s).toLongLong();
    g.name = currentValue(u"zpmc"_s).toString();
    g.points = currentValue(u"xfjf"_s).toDouble();
    g.cost = currentValue(u"cb"_s).toDouble();
    m_picked = g;
    accept();
}

void Tt_zp_detail::openHistory()
{
    if (grid()->currentRow() < 0)
        return;
    // The same right name serves both as the required right and inside the administrator-worded
    // refusal text. The new window opens in its FromGiftList mode with the zpmc column named in
    // its opening.
    const QString right = u"会员跟踪"_s;
    OpenWindow(context(),
               this,
               u"Tt_member_gz"_s,
               openingOf(Tt_member_gz::FromGiftList, {}, u"zpmc"_s),
               {right, RefusalText(RefusalWording::Administrator, right)});
}

SqlStatement Tt_zp_detail::buildSql(const QuerySearch &)
{
    // The search is ignored: every query shows the whole gift list, the same statement that
    // reload() shows.
    return GiftList::All();
}

} // namespace mv
