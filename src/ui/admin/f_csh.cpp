/*
 * Data-initialisation dialog that ties each button to an Operation holding a confirmation
 * question, a wait text, success and failure messages, and a callback that deletes data under a
 * LogStamp. runOperation asks first, runs the callback while a wait indicator shows, then either
 * reports the failure or reloads the operation log grid and shows the success text. The range
 * buttons read their two date pickers only when clicked. firstShown sets every picker to today
 * before the log is first loaded. The stock buttons build all four of their messages from
 * ClearStockLogText, so the prompts match the text it returns for that table.
 */
#include "ui/admin/f_csh.h"

#include <exception>

#include <QHeaderView>
#include <QTableView>

#include "core/admin/initialise.h"
#include "core/reports/periods.h"
#include "ui/context/appcontext.h"
#include "ui/context/captions.h"
#include "ui/context/guard.h"
#include "ui/widgets/datagrid.h"
#include "ui/widgets/formwait.h"
#include "ui_f_csh.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// Shared by the five whole-table operations and the four range operations; the stock operations
// build their own messages instead.
const QString kDone = u"数据初始化成功！"_s;
const QString kFailed = u"数据初始化失败！"_s;

} // namespace

Tt_csh::Tt_csh(AppContext &ctx, QWidget *parent)
    : Tt_base_1(ctx, parent)
    , m_ui(std::make_unique<Ui::Tt_csh>())
{
    m_ui->setupUi(this);
    ReportGridFailures(context(), this, m_ui->logGrid);
    setObjectName(u"Tt_csh"_s);
    setHelpBox(u"系统初始"_s);

    // The widths add up to 690, under the 760 minimum set below, and the last section stretches,
    // so the content column takes up the rest of the width.
    m_ui->logGrid->setColumns({{u"czrq"_s, u"时间"_s, ColumnFormat::DateTime, false, 150},
                               {u"name"_s, u"操作员"_s, ColumnFormat::Text, false, 110},
                               {u"czzy"_s, u"操作内容"_s, ColumnFormat::Text, false, 430}});
    m_ui->logGrid->setMinimumSize(760, 300);
    m_ui->logGrid->view()->horizontalHeader()->setStretchLastSection(true);

    // Every callback below captures this reference, so each one needs the context's Db to outlive
    // the dialog's button connections.
    Db &db = ctx.db();
    connectOperation(m_ui->btnSystem,
                     {u"确定进行系统数据初始化操作吗(请慎重操作,系统数据将全部清空！！！)?"_s,
                      u"正在数据初始化，请稍候..."_s,
                      kDone,
                      kFailed,
                      [&db](const LogStamp &s) {
                          InitialiseSystemData(db, s);
                      }});
    connectOperation(m_ui->btnGoods,
                     {u"确定进行商品信息初始化操作吗(请慎重操作)?"_s,
                      u"正在处理商品信息初始化，请稍候..."_s,
                      kDone,
                      kFailed,
                      [&db](const LogStamp &s) {
                          InitialiseGoods(db, s);
                      }});
    connectOperation(m_ui->btnCustomers,
                     {u"确定进行客户信息初始化操作吗(请慎重操作)?"_s,
                      u"正在处理客户信息初始化，请稍候..."_s,
                      kDone,
                      kFailed,
                      [&db](const LogStamp &s) {
                          InitialiseCustomers(db, s);
                      }});
    connectOperation(m_ui->btnUsers,
                     {u"确定进行用户信息初始化操作吗(请慎重操作)?"_s,
                      u"正在处理用户信息初始化，请稍候..."_s,
                      kDone,
                      kFailed,
                      [&db](const LogStamp &s) {
                          InitialiseUsers(db, s);
                      }});
    connectOperation(m_ui->btnMembers,
                     {u"确定进行会员信息初始化操作吗(请慎重操作)?"_s,
                      u"正在会员信息初始化，请稍候..."_s,
                      kDone,
                      kFailed,
                      [&db](const LogStamp &s) {
                          InitialiseMembers(db, s);
                      }});

    // Each range button deletes within its own pair of pickers.
    const struct
    {
        QPushButton *button;
        QDateTimeEdit *from;
        QDateTimeEdit *to;
        BillLineKind kind;
        QString question;
        QString waitText;
    } ranges[] = {
        {m_ui->btnPurchase,
         m_ui->dtp1,
         m_ui->dtp2,
         BillLineKind::Purchase,
         u"确定进行采购记录初始化操作吗(请慎重操作)?"_s,
         u"正在采购记录初始化，请稍候..."_s},
        {m_ui->btnSale,
         m_ui->dtp3,
         m_ui->dtp4,
         BillLineKind::Sale,
         u"确定进行销售记录初始化操作吗(请慎重操作)?"_s,
         u"正在销售记录初始化，请稍候..."_s},
        {m_ui->btnStockTake,
         m_ui->dtp5,
         m_ui->dtp6,
         BillLineKind::StockTake,
         u"确定进行盈亏数据初始化操作吗(请慎重操作)?"_s,
         u"正在盈亏记录初始化，请稍候..."_s},
        {m_ui->btnOverflow,
         m_ui->dtp7,
         m_ui->dtp8,
         BillLineKind::Overflow,
         u"确定进行报溢记录初始化操作吗(请慎重操作)?"_s,
         u"正在报溢记录初始化，请稍候..."_s},
    };
    // Each field is captured by value because ranges is a local array that goes away when the
    // constructor returns. The pickers are captured as pointers, so the dates used are whatever
    // the user has set at click time.
    for (const auto &r : ranges) {
        connectOperation(r.button,
                         {r.question,
                          r.waitText,
                          kDone,
                          kFailed,
                          [&db, kind = r.kind, from = r.from, to = r.to](const LogStamp &s) {
                              // The two dates are passed exactly as picked; nothing here checks
                              // that from comes before to.
                              InitialiseBillLines(db, s, kind, from->dateTime(), to->dateTime());
                          }});
    }

    // Two stock tables, each with one button that clears everything and one that passes zeroOnly.
    const struct
    {
        QPushButton *button;
        StockTable table;
        bool zeroOnly;
    } stocks[] = {
        {m_ui->btnStockClear, StockTable::Status, false},
        {m_ui->btnStockZero, StockTable::Status, true},
        {m_ui->btnStoreClear, StockTable::Distribution, false},
        {m_ui->btnStoreZero, StockTable::Distribution, true},
    };
    for (const auto &s : stocks) {
        // Built once per button and spliced into all four messages, so the question, wait, success
        // and failure texts all name the same operation.
        const QString name = ClearStockLogText(s.table, s.zeroOnly);
        connectOperation(s.button,
                         {u"确定进行"_s + name + u"操作吗(请慎重操作)?"_s,
                          u"正在处理"_s + name + u"，请稍候..."_s,
                          name + u"成功！"_s,
                          name + u"失败！"_s,
                          [&db, table = s.table, zeroOnly = s.zeroOnly](const LogStamp &stamp) {
                              ClearStock(db, stamp, table, zeroOnly);
                          }});
    }

    connect(m_ui->btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

Tt_csh::~Tt_csh() = default;

DataGrid *Tt_csh::logGrid() const
{
    return m_ui->logGrid;
}

void Tt_csh::firstShown()
{
    // All four from pickers get the start of today's DayPeriod and all four to pickers get its
    // end, so a range button clicked without touching the pickers only affects today.
    const QDate today = context().clock().today();
    const Period day = DayPeriod(today, today);
    for (QDateTimeEdit *from : {m_ui->dtp1, m_ui->dtp3, m_ui->dtp5, m_ui->dtp7})
        from->setDateTime(day.start);
    for (QDateTimeEdit *to : {m_ui->dtp2, m_ui->dtp4, m_ui->dtp6, m_ui->dtp8})
        to->setDateTime(day.end);
    // The log grid is first filled here, not in the constructor, so it appears once the dialog is
    // shown.
    loadLog();
}

void Tt_csh::loadLog()
{
    guarded([&] {
        m_ui->logGrid->setQuery(context().db(), OperationLogList::All());
    });
}

void Tt_csh::connectOperation(QPushButton *button, Operation operation)
{
    // The Operation is moved into the lambda, so each button owns its copy. With this as the
    // context object, Qt drops the connection when the dialog is destroyed.
    connect(button, &QPushButton::clicked, this, [this, op = std::move(operation)] {
        runOperation(op);
    });
}

void Tt_csh::runOperation(const Operation &operation)
{
    AppContext &ctx = context();
    // Any answer other than Yes leaves the data and the log grid untouched.
    if (ctx.prompt().question(this, kSmallTip, operation.question) != Prompt::Answer::Yes)
        return;
    try {
        // Declared inside the try, so it is destroyed when the block is left. It is therefore gone
        // before the failure report or the success message appears.
        const WaitScope wait(this, operation.waitText);
        // The stamp passed to the operation holds the session user's id and name and the clock's
        // current time.
        operation.run({ctx.session().userId, ctx.clock().now(), ctx.session().userName});
    } catch (const std::exception &e) {
        // Nothing was changed: the operation's transaction was rolled back.
        ReportFailure(ctx, this, e, operation.failure);
        return;
    }
    // The log page would otherwise go on showing entries that were just deleted.
    loadLog();
    // Shown only after the log reload, so the grid already includes the new entry when the message
    // appears.
    ctx.prompt().info(this, kTip, operation.success);
}

} // namespace mv
