/*
 * Runs the member list, either as the management window or as a member picker for the sale and
 * return windows. A side panel of buttons opens other windows on the current member. Each window
 * can be gated by a right, and balance operations refuse stopped cards. When such a window closes,
 * the list reloads, or it switches to the card that an accepted balance operation now shows. In
 * picker mode the panel appears only to operators with the 会员管理 right, Enter or any printable key
 * picks the current row, and pick packs that row into m_picked for pickedMember. In manage mode
 * Enter is swallowed, and activating a row changes the member.
 */
#include "ui/members/f_member.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/admin/rights.h"
#include "core/data/config.h"
#include "core/members/members.h"
#include "ui/context/appcontext.h"
#include "ui/context/captions.h"
#include "ui/context/guard.h"
#include "ui/context/windowopener.h"
#include "ui/members/f_member_cz.h"
#include "ui/members/f_member_dj.h"
#include "ui/members/f_member_gz.h"
#include "ui/members/f_member_wh.h"
#include "ui/members/f_member_xs_detail.h"
#include "ui/members/f_member_xs_hz.h"
#include "ui/members/f_member_zp.h"
#include "ui/widgets/datagrid.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

const QString kTemplate = u"会员信息"_s;

// Builds the stopped-card message around the card number; card 1001 gives 会员卡1001已经停用.
QString StoppedText(const QString &card)
{
    return u"会员卡"_s + card + u"已经停用"_s;
}

} // namespace

QueryWindowSpec Tt_member::Spec()
{
    QueryWindowSpec spec;
    spec.title = u"会员管理"_s;
    spec.templateName = kTemplate;
    spec.columns = MemberList::Columns();
    spec.countColumn = u"card"_s;
    spec.keyFields = {u"memberid"_s, u"djzk"_s};
    spec.periodBar = false;
    // One search mode per MemberList caption, in caption order.
    for (const QString &caption : MemberList::ModeCaptions())
        spec.searchModes.append({caption, {}});
    spec.modeKey = QString::fromUtf16(Config::LookupKey::Members);
    spec.gridSize = QSize(900, 470);
    return spec;
}

Tt_member::Tt_member(AppContext &ctx, int mode, QWidget *parent)
    : QueryWindow(ctx, Spec(), mode, parent)
{
    setObjectName(u"Tt_member"_s);
    setExitText(u"退出"_s);
    QToolButton *birthdays = addToolButton(u"btn15"_s, u"生日提醒"_s, u"三天内会员生日提醒"_s);
    connect(birthdays, &QToolButton::clicked, this, &Tt_member::showBirthdays);

    buildPanel();
    // The filter on the grid view lets eventFilter see Enter and typed keys before the view
    // handles them.
    grid()->view()->installEventFilter(this);
}

void Tt_member::buildPanel()
{
    m_panel = new QGroupBox(u"会员操作"_s, this);
    m_panel->setObjectName(u"operationPanel"_s);
    auto *column = new QVBoxLayout(m_panel);
    column->setSpacing(4);
    // button creates a panel button, stores it in m_buttons under its caption for operationButton,
    // and connects its click. Captions must differ, because a repeated caption would replace the
    // earlier entry in the hash.
    auto button = [&](const QString &caption, auto handler) {
        auto *b = new QPushButton(caption, m_panel);
        b->setAutoDefault(false);
        b->setMinimumWidth(88);
        column->addWidget(b);
        m_buttons.insert(caption, b);
        connect(b, &QPushButton::clicked, this, handler);
        return b;
    };
    // opens adds a button that runs the operation on the current member; its button is disabled
    // with the unavailable tip when the window registry lacks the named window.
    auto opens = [&](const Operation &op) {
        QPushButton *b = button(op.caption, [this, op] {
            runOperation(op);
        });
        // Windows of parts not installed yet stay visible but unavailable, as on the main window.
        if (!context().windows().has(op.window)) {
            b->setEnabled(false);
            b->setToolTip(kUnavailableTip);
        }
    };
    const QString hz = u"会员消费汇总"_s;
    const QString mx = u"会员消费明细"_s;
    const QString gz = u"会员跟踪"_s;
    const QString cz = u"Tt_member_cz"_s;
    // Operation fields, in order: caption, window name, opening, right and refuseStopped. All
    // balance operations share the Tt_member_cz window and differ only in the opening mode.
    opens({u"销售汇总"_s, u"Tt_member_xs_hz"_s, Tt_member_xs_hz::FromMemberList, hz, false});
    button(u"会员选择"_s, &Tt_member::pick);
    opens(
        {u"销售明细"_s, u"Tt_member_xs_detail"_s, Tt_member_xs_detail::FromMemberList, mx, false});
    button(u"会员等级"_s, &Tt_member::openLevels);
    opens({u"会员赠品"_s, u"Tt_member_zp"_s, Tt_member_zp::FromMemberList, {}, false});
    opens({u"会员充值"_s, cz, Tt_member_cz::Recharge, {}, true});
    opens({u"积分转换"_s, cz, Tt_member_cz::Conversion, {}, true});
    opens({u"积分调整"_s, cz, Tt_member_cz::PointsAdjust, {}, true});
    opens({u"现金奖励"_s, cz, Tt_member_cz::CashReward, {}, true});
    opens({u"会员过户"_s, cz, Tt_member_cz::Transfer, {}, true});
    opens({u"会员跟踪"_s, u"Tt_member_gz"_s, Tt_member_gz::FromMemberList, gz, false});
    opens({u"次数充值"_s, cz, Tt_member_cz::UseRecharge, {}, true});
    column->addSpacing(8);
    button(u"新增"_s, &Tt_member::addMember);
    button(u"修改"_s, &Tt_member::changeMember);
    button(u"删除"_s, &Tt_member::deleteMember);
    column->addStretch();

    // The 会员选择 button is built in every mode but is shown only in the picker modes.
    m_buttons.value(u"会员选择"_s)->setVisible(isPicker());
    setSidePanel(m_panel);
}

QPushButton *Tt_member::operationButton(const QString &caption) const
{
    return m_buttons.value(caption);
}

SqlStatement Tt_member::buildSql(const QuerySearch &search)
{
    // A picker's opening search starts from the text given to setSearchText, which is empty if it
    // was never set; the management window lists all members.
    if (search.opening)
        return isPicker() ? MemberList::PickerSearch(m_pickerText) : MemberList::All();
    return MemberList::Search(search.mode, search.text, search.exact);
}

void Tt_member::openingSearch()
{
    if (isPicker()) {
        // The operation panel is for operators who manage members; others just pick.
        bool manager = false;
        // A DbError is reported and leaves manager false, so the panel is hidden.
        try {
            manager = MayUse(context().db(), context().session(), u"会员管理"_s);
        } catch (const DbError &e) {
            ReportFailure(context(), this, e);
        }
        m_panel->setVisible(manager);
    }
    QueryWindow::openingSearch();
    // Focus moves to the grid only after the base search has filled it, so in a picker Enter or a
    // typed key picks at once.
    if (isPicker())
        grid()->view()->setFocus();
}

void Tt_member::reload()
{
    // The current row is read before the refresh and restored, clamped to the new last row: row 9
    // on a list that now has 6 rows becomes row 5. A failed refresh returns without touching the
    // row.
    const int row = grid()->currentRow();
    if (!guarded([&] {
            grid()->refresh();
        }))
        return;
    if (row >= 0 && grid()->rowCount() > 0)
        grid()->setCurrentRow(qMin(row, grid()->rowCount() - 1));
}

void Tt_member::showBirthdays()
{
    // The birthday list replaces the grid contents with a statement built from today's date.
    showStatement(MemberList::Birthdays(context().clock().today()));
}

void Tt_member::rowActivated(int row)
{
    // The activated row is made current first, because pick and changeMember both read the current
    // row.
    grid()->setCurrentRow(row);
    if (isPicker())
        pick();
    else
        changeMember();
}

bool Tt_member::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == grid()->view() && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // typed counts any key whose text starts with a printable character, so in a picker a
        // letter key picks the current member instead of reaching the view.
        const bool typed = !key->text().isEmpty() && key->text().at(0).isPrint();
        if (isPicker() && (enter || typed)) {
            pick();
            return true;
        }
        // In the management list Enter opens nothing; a double click changes the member.
        if (!isPicker() && enter)
            return true;
    }
    return QueryWindow::eventFilter(watched, event);
}

void Tt_member::pick()
{
    // With no rows or no current row, the operator is asked to click a member; nothing is stored
    // and the dialog stays open.
    if (grid()->rowCount() == 0 || grid()->currentRow() < 0) {
        context().prompt().info(this, kTip, u"请单击选择一个会员！"_s);
        return;
    }
    const QString card = currentValue(u"card"_s).toString();
    // A stopped card (ty set) cannot be picked; focus goes back to the grid so another row can be
    // chosen.
    if (currentValue(u"ty"_s).toBool()) {
        context().prompt().info(this, kTip, StoppedText(card));
        grid()->view()->setFocus();
        return;
    }
    // Each field is read from the current row's columns; m_picked is set only here, just before
    // accept.
    PickedMember m;
    m.memberId = currentValue(u"memberid"_s).toLongLong();
    m.card = card;
    m.name = currentValue(u"member"_s).toString();
    m.level = currentValue(u"hydj"_s).toString();
    m.points = currentValue(u"jf"_s).toDouble();
    m.discount = currentValue(u"djzk"_s).toDouble();
    m.wallet = currentValue(u"dzqb"_s).toDouble();
    m.uses = currentValue(u"kycs"_s).toLongLong();
    m_picked = m;
    accept();
}

void Tt_member::runOperation(const Operation &op)
{
    if (grid()->currentRow() < 0)
        return;
    // The right is checked first, and its refusal text uses the administrator wording.
    const RightGate gate{op.right, RefusalText(RefusalWording::Administrator, op.right)};
    if (!PassGate(context(), this, gate))
        return;
    // Only operations marked refuseStopped, which are the Tt_member_cz ones, check the ty flag,
    // and only after the right has passed.
    if (op.refuseStopped && currentValue(u"ty"_s).toBool()) {
        context().prompt().info(this, kTip, StoppedText(currentValue(u"card"_s).toString()));
        return;
    }
    // The panel's windows work on the current member: its id and its card.
    const std::unique_ptr<QDialog> window =
        OpenWindow(context(), this, op.window, openingOf(op.opening, u"memberid"_s, u"card"_s));
    // A null window means nothing was opened, so the list is left as it is.
    if (!window)
        return;
    // After a transfer the list shows the receiving member.
    const auto *balances = qobject_cast<const Tt_member_cz *>(window.get());
    // Only an accepted balance dialog whose shownCard differs from the row's card switches the
    // list. It runs an exact search in the first mode for that card, so a transfer from 1001 to
    // 2002 shows card 2002 at row 0.
    if (balances && window->result() == QDialog::Accepted
        && balances->shownCard() != currentValue(u"card"_s).toString()) {
        showStatement(MemberList::Search(0, balances->shownCard(), true));
        if (grid()->rowCount() > 0)
            grid()->setCurrentRow(0);
        return;
    }
    // Every other outcome reloads the list and keeps the row position.
    reload();
}

void Tt_member::openLevels()
{
    // Levels are kept here even before the first member exists.
    Tt_member_dj levels(context(), Tt_member_dj::Maintain, this);
    // The level dialog runs modally, and the member list is not reloaded afterwards.
    levels.exec();
}

void Tt_member::addMember()
{
    Tt_member_wh editor(context(), Tt_member_wh::Add, this);
    editor.exec();
    if (editor.saved())
        reload();
}

void Tt_member::changeMember()
{
    if (grid()->currentRow() < 0)
        return;
    Tt_member_wh editor(context(), Tt_member_wh::Change, this);
    // The editor gets the current row's memberid through setMemberId before exec shows it.
    editor.setMemberId(currentValue(u"memberid"_s).toLongLong());
    editor.exec();
    if (editor.saved())
        reload();
}

void Tt_member::deleteMember()
{
    if (grid()->currentRow() < 0)
        return;
    const QString name = currentValue(u"member"_s).toString();
    if (context().prompt().question(this, kSmallTip, u"确定删除会员:"_s + name + u"吗？"_s)
        != Prompt::Answer::Yes)
        return;
    // The delete runs inside guarded; when guarded reports failure the list is not reloaded.
    if (!guarded([&] {
            DeleteMember(context().db(), currentValue(u"memberid"_s).toLongLong());
        }))
        return;
    reload();
}

} // namespace mv
