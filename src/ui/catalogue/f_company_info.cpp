/*
 * Lists customers in a query window, with their category tree beside the list and the current
 * customer's contacts in a grid below. Choosing a tree node, opening the window and typing a
 * search each become SQL through buildSql. Moving the customer cursor refills the contacts grid
 * through customerChanged. Customer buttons open Tt_company_wh and contact buttons open
 * Tt_company_fz as modal dialogs, and a save in either reloads the grid it touched. In picker
 * modes the same window returns the current customer's name through pickedCustomer and closes.
 */
#include "ui/catalogue/f_company_info.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "core/catalogue/customers.h"
#include "core/data/config.h"
#include "ui/catalogue/f_company_fz.h"
#include "ui/catalogue/f_company_wh.h"
#include "ui/context/appcontext.h"
#include "ui/context/captions.h"
#include "ui/context/guard.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/categorypanel.h"
#include "ui/widgets/categorytree.h"
#include "ui/widgets/datagrid.h"
#include "ui/widgets/listtools.h"

using namespace Qt::StringLiterals;

namespace mv {

QueryWindowSpec Tt_company_info::Spec()
{
    QueryWindowSpec spec;
    spec.title = u"客户信息"_s;
    spec.reportCaption = u"客户信息表"_s;
    spec.columns = Customers::Columns();
    spec.countColumn = u"companyinfo"_s;
    spec.periodBar = false;
    // Each caption from Customers::ModeCaptions becomes a search mode; only the one at kIdMode
    // gets true as its third field.
    for (int i = 0; i < Customers::ModeCaptions().size(); ++i)
        spec.searchModes.append({Customers::ModeCaptions().at(i), {}, i == Customers::kIdMode});
    spec.modeKey = QString::fromUtf16(Config::LookupKey::Customers);
    spec.gridSize = QSize(980, 300);
    return spec;
}

Tt_company_info::Tt_company_info(AppContext &ctx, int mode, QWidget *parent)
    : QueryWindow(ctx, Spec(), mode, parent)
{
    setObjectName(u"Tt_company_info"_s);
    setHelpBox(u"客户维护"_s);
    // The customer categories beside the list, with their editing panel behind "分类操作".
    m_categories = new CategoryTreePanel(ctx, CategoryKind::CustomerClasses, this);
    m_categories->setFixedWidth(210);
    // The tree takes the height the list leaves it: showing the editing boxes under it must not
    // make the window taller than the screen.
    m_categories->tree()->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    setTreePanel(m_categories);
    connect(m_categories,
            &CategoryTreePanel::nodeFilterChosen,
            this,
            &Tt_company_info::searchCategories);
    // A category was added, renamed, moved or deleted: the window opens afresh.
    connect(m_categories, &CategoryTreePanel::changed, this, &Tt_company_info::openingSearch);

    // The handlers below are connected by index into this list, so reordering its entries means
    // reordering those connect calls too.
    const QList<std::pair<QString, QString>> customerButtons = {{u"btnAdd"_s, u"新增"_s},
                                                                {u"btnChange"_s, u"修改"_s},
                                                                {u"btnDelete"_s, u"删除"_s},
                                                                {u"btnCopy"_s, u"复制"_s},
                                                                {u"btnPick"_s, u"客户选择"_s}};
    QList<QPushButton *> buttons;
    for (const auto &[name, text] : customerButtons)
        buttons << addListButton(name, text);
    connect(buttons[0], &QPushButton::clicked, this, &Tt_company_info::addCustomer);
    connect(buttons[1], &QPushButton::clicked, this, &Tt_company_info::changeCustomer);
    connect(buttons[2], &QPushButton::clicked, this, &Tt_company_info::deleteCustomer);
    connect(buttons[3], &QPushButton::clicked, this, &Tt_company_info::copyCustomer);
    connect(buttons[4], &QPushButton::clicked, this, &Tt_company_info::pick);
    // The choose button shows only in modes 10 to 13; pick checks picks() again, so it does
    // nothing outside them.
    buttons[4]->setVisible(picks());
    // The second report prints the listed customers with their contact records.
    tools()->addReport({u"客户联系信息"_s,
                        [this] {
                            // The report is built from the rows currently in the customer grid, so
                            // a narrowed search narrows the report.
                            return Customers::ContactReport(context().db(), tableData());
                        },
                        u"客户联系表"_s});

    // The contacts of the current customer, under the customers.
    auto *panel = new QWidget(this);
    auto *box = new QVBoxLayout(panel);
    box->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    m_contactsCaption = new QLabel(u"联系信息:"_s, panel);
    m_contactsCaption->setObjectName(u"lblContacts"_s);
    row->addWidget(m_contactsCaption);
    row->addStretch();
    const QList<std::pair<QString, QString>> contactButtons = {{u"btnContactAdd"_s, u"新增"_s},
                                                               {u"btnContactChange"_s, u"修改"_s},
                                                               {u"btnContactDelete"_s, u"删除"_s},
                                                               {u"btnContactRefresh"_s, u"刷新"_s}};
    QList<QPushButton *> contactPushes;
    for (const auto &[name, text] : contactButtons) {
        contactPushes << MakeListButton(name, text, panel);
        row->addWidget(contactPushes.last());
    }
    connect(contactPushes[0], &QPushButton::clicked, this, &Tt_company_info::addContact);
    connect(contactPushes[1], &QPushButton::clicked, this, &Tt_company_info::changeContact);
    connect(contactPushes[2], &QPushButton::clicked, this, &Tt_company_info::deleteContact);
    connect(contactPushes[3], &QPushButton::clicked, this, &Tt_company_info::showAllContacts);
    box->addLayout(row);
    m_contacts = new DataGrid(panel);
    ReportGridFailures(context(), this, m_contacts);
    m_contacts->setObjectName(u"contactsGrid"_s);
    m_contacts->setColumns(Customers::ContactColumns());
    // The id and company fields ride along with each contact row without being columns;
    // changeContact and deleteContact read them from the current row.
    m_contacts->setExtraFields({u"id"_s, u"company"_s, u"email"_s});
    m_contacts->setMinimumHeight(150);
    box->addWidget(m_contacts);
    setBottomPanel(panel);
    grid()->setExtraFields({u"pym"_s});
    // Following currentRowChanged keeps the contacts in step with the customer cursor, whether it
    // is moved by mouse or by keyboard.
    connect(grid()->view()->selectionModel(),
            &QItemSelectionModel::currentRowChanged,
            this,
            &Tt_company_info::customerChanged);

    // As a chooser the list keeps everything else: a counterparty missing from it can be added,
    // corrected or given a category on the spot.
    if (picks())
        setWindowTitle(u"客户选择"_s);
}

SqlStatement Tt_company_info::buildSql(const QuerySearch &search)
{
    // A chosen category wins over the opening flag, and the opening flag wins over the typed text.
    if (!search.categories.isEmpty())
        return Customers::InClasses(search.categories);
    if (search.opening)
        return Customers::All();
    return Customers::Search(search.mode, search.text, search.exact);
}

void Tt_company_info::openingSearch()
{
    guarded([&] {
        m_categories->reload();
    });
    // The editing boxes are hidden each time the window opens afresh, which the tree's changed
    // signal also triggers.
    m_categories->setEditingShown(false);
    showStatement(Customers::All());
    // Run after the list is replaced so the contacts match whichever customer is now current, or
    // are cleared if none is.
    customerChanged();
    if (picks())
        grid()->view()->setFocus();
}

void Tt_company_info::customerChanged()
{
    // With no current customer the contacts grid is emptied and the caption loses the customer's
    // name.
    if (grid()->currentRow() < 0) {
        m_contacts->clear();
        m_contactsCaption->setText(u"联系信息:"_s);
        return;
    }
    // For a customer named ABC the caption reads "ABC"联系信息: ; the contacts themselves are queried
    // by companyid, not by name.
    m_contactsCaption->setText(u'"' + grid()->currentValue(u"companyinfo"_s).toString()
                               + u"\"联系信息:"_s);
    const qint64 id = grid()->currentValue(u"companyid"_s).toLongLong();
    guarded([&] {
        m_contacts->setQuery(context().db(), Customers::ContactsOf(id));
    });
}

void Tt_company_info::reload(int row)
{
    guarded([&] {
        grid()->refresh();
    });
    // qBound keeps the old position inside the refreshed list: with row 4 asked for and 4 rows
    // left after a delete, row 3 becomes current.
    if (grid()->rowCount() > 0)
        grid()->setCurrentRow(qBound(0, row, grid()->rowCount() - 1));
    customerChanged();
}

void Tt_company_info::rowActivated(int)
{
    // Activating a row picks it only in picker modes; in Manage mode it does nothing here.
    if (picks())
        pick();
}

void Tt_company_info::pick()
{
    if (!picks() || grid()->currentRow() < 0)
        return;
    // The value returned to the caller is the customer's name from companyinfo, not its id.
    m_picked = grid()->currentValue(u"companyinfo"_s).toString();
    accept();
}

void Tt_company_info::openEditor(Tt_company_wh::Mode editorMode)
{
    // Change and Copy need a current customer to load; New opens an empty editor even on an empty
    // list.
    if (editorMode != Tt_company_wh::New && grid()->currentRow() < 0)
        return;
    const int row = grid()->currentRow();
    Tt_company_wh editor(context(), editorMode, this);
    if (editorMode != Tt_company_wh::New)
        editor.setOpening(WindowOpening(editorMode).withId(currentValue(u"companyid"_s)));
    editor.exec();
    if (editor.saved())
        reload(editorMode == Tt_company_wh::Change ? row : grid()->rowCount());
}

void Tt_company_info::addCustomer()
{
    openEditor(Tt_company_wh::New);
}

void Tt_company_info::changeCustomer()
{
    openEditor(Tt_company_wh::Change);
}

void Tt_company_info::copyCustomer()
{
    openEditor(Tt_company_wh::Copy);
}

void Tt_company_info::deleteCustomer()
{
    if (grid()->currentRow() < 0)
        return;
    const QString name = grid()->currentValue(u"companyinfo"_s).toString();
    if (context().prompt().question(this, kSmallTip, u"确定删除\""_s + name + u"\"信息吗?"_s)
        != Prompt::Answer::Yes)
        return;
    // The position is taken before deleting so reload can select the row that slides into its
    // place, or the new last row.
    const int row = grid()->currentRow();
    if (guarded([&] {
            Customers::Delete(context().db(), grid()->currentValue(u"companyid"_s).toLongLong());
        }))
        reload(row);
}

void Tt_company_info::addContact()
{
    if (grid()->currentRow() < 0)
        return;
    // The new contact is tied to the current customer's companyid and gets its companyinfo as the
    // company name.
    Tt_company_fz editor(context(),
                         Tt_company_fz::New,
                         grid()->currentValue(u"companyid"_s).toLongLong(),
                         grid()->currentValue(u"companyinfo"_s).toString(),
                         this);
    editor.exec();
    if (editor.saved())
        customerChanged();
}

void Tt_company_info::changeContact()
{
    if (m_contacts->currentRow() < 0)
        return;
    const int row = m_contacts->currentRow();
    Tt_company_fz editor(context(),
                         Tt_company_fz::Change,
                         m_contacts->currentValue(u"id"_s).toLongLong(),
                         m_contacts->currentValue(u"company"_s).toString(),
                         this);
    editor.exec();
    if (editor.saved()) {
        guarded([&] {
            m_contacts->refresh();
        });
        if (m_contacts->rowCount() > 0)
            m_contacts->setCurrentRow(qMin(row, m_contacts->rowCount() - 1));
    }
}

void Tt_company_info::deleteContact()
{
    if (m_contacts->currentRow() < 0)
        return;
    const QString name = m_contacts->currentValue(u"company"_s).toString();
    if (context().prompt().question(
            this, kSmallTip, u"确定删除员工\""_s + name + u"\"通讯信息吗?"_s)
        != Prompt::Answer::Yes)
        return;
    guarded([&] {
        Customers::DeleteContact(context().db(), m_contacts->currentValue(u"id"_s).toLongLong());
        // Inside the same guarded call, so the refresh is skipped if DeleteContact throws.
        m_contacts->refresh();
    });
}

void Tt_company_info::showAllContacts()
{
    guarded([&] {
        // Shows the contacts of every customer, not only the current one's; the caption is left as
        // it was, and the next customer change narrows the grid again.
        m_contacts->setQuery(context().db(), Customers::AllContacts());
    });
}

} // namespace mv
