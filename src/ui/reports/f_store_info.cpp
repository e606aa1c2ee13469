/*
 * The window is the bill catalogue. It searches by companyinfo, bseqid, store or name, and the
 * checked type boxes reach the SQL as search.typeConditions. Searches and totals share one
 * SearchRequest built from the search box. openingSearch always starts from today's period and
 * chooses the opening query from the mode and the opening's value. A double click opens
 * Tt_bill_detail in FromCatalogue mode with the row's bseqid, and the "票据补打" button reprints the
 * current row's bill.
 */
#include "ui/reports/f_store_info.h"

#include <QPushButton>

#include "core/admin/rights.h"
#include "core/data/apppaths.h"
#include "core/data/config.h"
#include "core/pos/cashiersettings.h"
#include "core/pos/reprint.h"
#include "core/reports/billdetail.h"
#include "core/usererror.h"
#include "ui/context/appcontext.h"
#include "ui/context/captions.h"
#include "ui/widgets/datagrid.h"
#include "ui/widgets/formwait.h"
#include "ui/widgets/reportactions.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// Unlike the sale line detail, this request carries no categories; the exact box is inverted into
// fuzzy.
SearchRequest Request(const QuerySearch &search)
{
    SearchRequest request;
    request.period = search.period;
    request.mode = search.mode;
    request.text = search.text;
    request.fuzzy = !search.exact;
    return request;
}

} // namespace

QueryWindowSpec Tt_store_info::Spec()
{
    QueryWindowSpec spec;
    spec.title = u"单据目录"_s;
    spec.columns = BillCatalogue::Columns();
    const QStringList columns = {u"companyinfo"_s, u"bseqid"_s, u"store"_s, u"name"_s};
    for (int i = 0; i < columns.size(); ++i)
        spec.searchModes.append(
            {BillCatalogue::ModeCaptions().at(i), columns.at(i), i == BillCatalogue::kIdMode});
    spec.modeKey = QString::fromUtf16(Config::LookupKey::BillCatalogue);
    spec.typesLabel = u"结算方式与业务类型:"_s;
    for (const BillTypeBox &box : BillCatalogue::TypeBoxes())
        spec.typeBoxes.append({box.objectName, box.caption, box.condition});
    spec.waitText = u"正在%1查询,请稍候..."_s;
    const QString right = u"单据明细"_s;
    // The row's bseqid travels as the opening's value, and the refusal names "单据明细" in manager
    // wording.
    spec.drillDown = DrillDown{u"Tt_bill_detail"_s,
                               BillLineDetail::FromCatalogue,
                               {},
                               u"bseqid"_s,
                               right,
                               RefusalText(RefusalWording::Manager, right)};
    spec.gridSize = QSize(1260, 440);
    return spec;
}

Tt_store_info::Tt_store_info(AppContext &ctx, int mode, QWidget *parent)
    : QueryWindow(ctx, Spec(), mode, parent)
{
    setObjectName(u"Tt_store_info"_s);
    setHelpBox(u"单据目录"_s);
    // The list button "btn2" runs reprint on the current row.
    m_reprint = addListButton(u"btn2"_s, u"票据补打"_s);
    connect(m_reprint, &QPushButton::clicked, this, &Tt_store_info::reprint);
}

SqlStatement Tt_store_info::buildSql(const QuerySearch &search)
{
    return BillCatalogue::Search(Request(search), search.typeConditions);
}

std::optional<SqlStatement> Tt_store_info::buildTotalsSql(const QuerySearch &search)
{
    return BillCatalogue::SearchTotals(Request(search), search.typeConditions);
}

void Tt_store_info::openingSearch()
{
    // The period is today even for handover openings: the value, not the period, selects those
    // bills.
    const QDate today = context().clock().today();
    const Period period = DayPeriod(today, today);
    setPeriod(period);

    int m = mode();
    // The bill (from the overview) or the handover's time stamp (from the cash-box history).
    const QVariant value = opening().value;
    // The income/expense and cash-box modes keep their mode only with a valid value. The sale and
    // return modes keep theirs regardless, and every other mode becomes FromMainWindow. For
    // example, FromCashBox without a value shows every bill of today.
    const bool handedOver =
        value.isValid()
        && (m == BillCatalogue::FromIncomeExpense || m == BillCatalogue::FromCashBox);
    if (!handedOver && m != BillCatalogue::FromSale && m != BillCatalogue::FromReturn)
        m = BillCatalogue::FromMainWindow; // opened by name without the row it needs
    const SqlStatement statement = BillCatalogue::OpeningQuery(m, period, value);
    const SqlStatement totals = BillCatalogue::OpeningTotals(m, period, value);
    // Only the cash-box opening shows a wait note, which lasts until the WaitScope leaves this
    // block after showStatement. Both branches show the same statement and totals.
    if (m == BillCatalogue::FromCashBox) {
        const WaitScope wait(this, u"正在打开结算单据目录，请稍候..."_s);
        showStatement(statement, totals);
        return;
    }
    showStatement(statement, totals);
}

void Tt_store_info::reprint()
{
    // With no current row there is nothing to reprint.
    if (grid()->currentRow() < 0)
        return;
    const qint64 bseqid = grid()->currentValue(u"bseqid"_s).toLongLong();
    const QString ywlx = grid()->currentValue(u"ywlx"_s).toString();
    try {
        guarded([&] {
            // Business types with a till receipt go through ReprintReceipt, and the reprint is
            // written to the journal only when that call returns true. Other types print their
            // lines as a report named after the type. A bill without lines prints nothing and says
            // nothing.
            if (HasTillReceipt(ywlx)) {
                if (ReprintReceipt(context().db(),
                                   context().receipts(),
                                   bseqid,
                                   context().session().userName,
                                   ShopUnitName(context().db(), context().config()),
                                   AppPaths::home()))
                    JournalReprint(context().db(), context().session(), context().clock(), bseqid);
                return;
            }
            const TableData lines = BillLineDetail::LinesOf(context().db(), bseqid, ywlx);
            if (!lines.rows.isEmpty())
                PrintReport(context(), this, ywlx, lines);
        });
    } catch (const UserError &e) {
        // A UserError that reaches this point becomes a tip to the operator instead of leaving the
        // slot.
        context().prompt().info(this, kTip, e.message());
    }
}

} // namespace mv
