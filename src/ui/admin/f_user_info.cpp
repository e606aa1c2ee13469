/*
 * Lists users in one grid and the contacts of the current user in another, with a department tree
 * that filters the users. Opening (firstShown, and again whenever the tree changes) reloads the
 * tree and shows all users. Every user query goes through showUsers, which then calls userChanged
 * so the contact grid and its label follow the current row. In picker modes, picks() is true and
 * pick() stores the chosen user in m_picked and accepts; applyMode hides the commands a picker
 * does not need.
 */
#include "ui/admin/f_user_info.h"

#include <QCursor>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>

#include "core/admin/rights.h"
#include "core/admin/users.h"
#include "core/data/apppaths.h"
#include "core/data/config.h"
#include "core/usererror.h"
#include "ui/admin/f_user_fz.h"
#include "ui/admin/f_user_wh.h"
#include "ui/context/appcontext.h"
#include "ui/context/captions.h"
#include "ui/context/guard.h"
#include "ui/context/windowopener.h"
#include "ui/widgets/categorypanel.h"
#include "ui/widgets/categorytree.h"
#include "ui/widgets/datagrid.h"
#include "ui/widgets/listtools.h"
#include "ui/widgets/reportactions.h"
#include "ui/widgets/searchstrip.h"
#include "ui_f_user_info.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

const QString kUsersTemplate = u"用户信息"_s;
const QString kContactsTemplate = u"用户联络信息"_s;
const QString kRightsEditor = u"Tt_user_qx"_s;
const QString kHelpPage = u"用户维护"_s;

// With withWages false, the jbgz and jt columns are removed. The constructor passes !picks(), so
// pickers never show wages.
QList<ColumnSpec> UserColumns(bool withWages)
{
    using F = ColumnFormat;
    QList<ColumnSpec> columns = {
        {u"bm"_s, u"部门"_s, F::Text, false, 90},
        {u"userbh"_s, u"用户编号"_s, F::Text, false, 70},
        {u"name"_s, u"姓名"_s, F::Text, false, 90},
        {u"sex"_s, u"性别"_s, F::Text, false, 40},
        {u"age"_s, u"年龄"_s, F::Integer, false, 40},
        {u"sfz"_s, u"身份证"_s, F::Text, false, 150},
        {u"csrq"_s, u"出生日期"_s, F::Date, false, 85},
        {u"zw"_s, u"职务"_s, F::Text, false, 70},
        {u"jbgz"_s, u"工资"_s, F::Money, false, 70},
        {u"jt"_s, u"津贴"_s, F::Money, false, 60},
        {u"sgrq"_s, u"上岗日期"_s, F::Date, false, 85},
        {u"userid"_s, u"代号"_s, F::Text, false, 50},
        {u"bz"_s, u"备注"_s, F::Text, false, 120},
    };
    if (!withWages)
        columns.erase(std::remove_if(columns.begin(),
                                     columns.end(),
                                     [](const ColumnSpec &c) {
                                         return c.field == u"jbgz"_s || c.field == u"jt"_s;
                                     }),
                      columns.end());
    return columns;
}

QList<ColumnSpec> ContactColumns()
{
    return {
        {u"userid"_s, u"代号"_s, ColumnFormat::Text, false, 50},
        {u"bgdh"_s, u"办公电话"_s, ColumnFormat::Text, false, 100},
        {u"czdh"_s, u"传真电话"_s, ColumnFormat::Text, false, 100},
        {u"yddh"_s, u"移动电话"_s, ColumnFormat::Text, false, 100},
        {u"zzdh"_s, u"住宅电话"_s, ColumnFormat::Text, false, 100},
        {u"email"_s, u"E_mail"_s, ColumnFormat::Text, false, 140},
        {u"xl"_s, u"学历"_s, ColumnFormat::Text, false, 60},
        {u"byyx"_s, u"毕业院校"_s, ColumnFormat::Text, false, 110},
        {u"bz"_s, u"备注"_s, ColumnFormat::Text, false, 120},
    };
}

} // namespace

Tt_user_info::Tt_user_info(AppContext &ctx, int mode, QWidget *parent)
    : Tt_base_1(ctx, parent)
    , m_ui(std::make_unique<Ui::Tt_user_info>())
{
    setMode(mode);
    m_ui->setupUi(this);
    ReportGridFailures(context(), this, m_ui->usersGrid);
    ReportGridFailures(context(), this, m_ui->contactsGrid);
    setObjectName(u"Tt_user_info"_s);
    setHelpBox(u"用户维护"_s);

    m_departments = new CategoryTreePanel(ctx, CategoryKind::Departments, m_ui->deptArea);
    m_departments->setLabels(u"分类名称"_s, u"上级分类"_s, u"备注"_s);
    m_ui->deptLayout->addWidget(m_departments);
    connect(
        m_departments, &CategoryTreePanel::nodeFilterChosen, this, &Tt_user_info::showDepartments);
    // A changed tree reruns the opening: the tree and the full list again.
    connect(m_departments, &CategoryTreePanel::changed, this, &Tt_user_info::open);

    DataGrid *users = m_ui->usersGrid;
    users->setColumns(UserColumns(!picks()));
    users->setCountColumn(u"name"_s);
    connect(users->view()->selectionModel(),
            &QItemSelectionModel::currentRowChanged,
            this,
            &Tt_user_info::userChanged);
    connect(users, &DataGrid::rowActivated, this, [this] {
        if (picks())
            pick();
    });

    DataGrid *contacts = m_ui->contactsGrid;
    contacts->setColumns(ContactColumns());
    // id and name are fetched though not shown: editContact and deleteContact read id, and
    // deleteContact reads name.
    contacts->setExtraFields({u"id"_s, u"name"_s});

    QList<SearchMode> modes;
    // One search mode per caption. The third field is set only for the caption at UserLookup::Id's
    // position.
    for (const QString &caption : UserLookupCaptions())
        modes.append({caption, {}, caption == UserLookupCaptions().at(int(UserLookup::Id))});
    m_ui->searchStrip->setModes(modes);
    connect(m_ui->searchStrip, &SearchStrip::searchRequested, this, &Tt_user_info::search);
    // The chosen caption is stored in the config under the users' lookup key; firstShown still
    // starts the window on Pinyin.
    connect(m_ui->searchStrip, &SearchStrip::modeChosen, this, [this](int index) {
        context().config().setLookupMode(QString::fromUtf16(Config::LookupKey::Users),
                                         UserLookupCaptions().at(index));
    });

    // Both reports' "设计" entries, then both "打印" entries, with no separator between them.
    m_tools = new ListTools(context(),
                            this,
                            {m_ui->btnExport, m_ui->btnPrint, m_ui->btnCalc, m_ui->btnHelp},
                            {GridReport(kUsersTemplate, users, u"员工信息表"_s),
                             GridReport(kContactsTemplate, contacts, u"员工联系表"_s)},
                            {kHelpPage, false});
    connect(m_ui->btnUserAdd, &QPushButton::clicked, this, &Tt_user_info::addUser);
    connect(m_ui->btnUserEdit, &QPushButton::clicked, this, &Tt_user_info::editUser);
    connect(m_ui->btnUserDelete, &QPushButton::clicked, this, &Tt_user_info::deleteUser);
    connect(m_ui->btnRights, &QPushButton::clicked, this, &Tt_user_info::openRights);
    connect(m_ui->btnPick, &QPushButton::clicked, this, &Tt_user_info::pick);
    connect(m_ui->btnContactAdd, &QPushButton::clicked, this, &Tt_user_info::addContact);
    connect(m_ui->btnContactEdit, &QPushButton::clicked, this, &Tt_user_info::editContact);
    connect(m_ui->btnContactDelete, &QPushButton::clicked, this, &Tt_user_info::deleteContact);
    connect(m_ui->btnContactRefresh, &QPushButton::clicked, this, &Tt_user_info::showAllContacts);
    // btn8 runs the same search as the strip's own request.
    connect(m_ui->btn8, &QPushButton::clicked, this, &Tt_user_info::search);
    connect(m_ui->btnExit, &QPushButton::clicked, this, &QDialog::reject);

    applyMode();
}

Tt_user_info::~Tt_user_info() = default;

QMenu *Tt_user_info::printMenu() const
{
    return m_tools->printMenu();
}

bool Tt_user_info::picks() const
{
    // True for PickKeepingCommands and for every mode above Manage up to and including LastPicker.
    return mode() == PickKeepingCommands || (mode() > Manage && mode() <= LastPicker);
}

DataGrid *Tt_user_info::usersGrid() const
{
    return m_ui->usersGrid;
}

CategoryTree *Tt_user_info::departmentTree() const
{
    return m_departments->tree();
}

DataGrid *Tt_user_info::contactsGrid() const
{
    return m_ui->contactsGrid;
}

SearchStrip *Tt_user_info::searchStrip() const
{
    return m_ui->searchStrip;
}

void Tt_user_info::applyMode()
{
    const bool picker = picks();
    // The pickers of other windows (8 to 23) show only what choosing needs.
    const bool commands = !picker || mode() < PickOnly;
    if (picker) {
        setWindowTitle(u"员工选择"_s);
        m_ui->cxlbl5->setText(u"员工选择"_s);
    }
    m_ui->btnPick->setVisible(picker);
    for (QWidget *w : std::initializer_list<QWidget *>{m_ui->btnRights,
                                                       m_ui->btnUserAdd,
                                                       m_ui->btnUserEdit,
                                                       m_ui->btnUserDelete,
                                                       m_ui->btnContactAdd,
                                                       m_ui->btnContactEdit,
                                                       m_ui->btnContactDelete,
                                                       m_ui->btnContactRefresh,
                                                       m_ui->btnCalc,
                                                       m_ui->btnPrint,
                                                       m_ui->btnExport,
                                                       m_ui->deptArea})
        w->setVisible(commands);
}

void Tt_user_info::firstShown()
{
    // The window always starts on the first lookup mode, whatever was used last.
    m_ui->searchStrip->setCurrentMode(int(UserLookup::Pinyin));
    open();
    if (picks())
        m_ui->usersGrid->view()->setFocus();
    else
        m_ui->searchStrip->textBox()->setFocus();
}

void Tt_user_info::open()
{
    // A failed tree reload does not stop the full user list from being shown.
    guarded([&] {
        m_departments->reload();
    });
    showUsers(UserList::All());
}

bool Tt_user_info::showUsers(const SqlStatement &statement)
{
    // When the query fails, userChanged is not run and the contact grid keeps what it showed.
    if (!guarded([&] {
            m_ui->usersGrid->setQuery(context().db(), statement);
        }))
        return false;
    userChanged();
    return true;
}

void Tt_user_info::search()
{
    const SearchStrip *strip = m_ui->searchStrip;
    SqlStatement statement;
    try {
        // A current mode of -1 is taken as mode 0. When Search throws a UserError, the message is
        // shown, the text is selected for retyping, and the grid is left unchanged.
        statement = UserList::Search(
            UserLookup(qMax(0, strip->currentMode())), strip->text(), strip->exact());
    } catch (const UserError &e) {
        context().prompt().info(this, kTip, e.message());
        strip->textBox()->selectAll();
        strip->textBox()->setFocus();
        return;
    }
    showUsers(statement);
}

void Tt_user_info::showDepartments(const QStringList &departments)
{
    showUsers(UserList::InDepartments(departments));
}

qint64 Tt_user_info::currentUserId() const
{
    const DataGrid *users = m_ui->usersGrid;
    // 0 stands for "no current row"; callers treat any id <= 0 as nothing selected.
    return users->currentRow() < 0 ? 0 : users->currentValue(u"userid"_s).toLongLong();
}

void Tt_user_info::userChanged()
{
    const DataGrid *users = m_ui->usersGrid;
    if (users->currentRow() < 0) {
        m_ui->contactsGrid->clear();
        m_ui->lblContacts->setText(u"联系信息:"_s);
        return;
    }
    m_ui->lblContacts->setText(u'"' + users->currentValue(u"name"_s).toString() + u"\"联系信息:"_s);
    showContactsOfCurrentUser();
}

void Tt_user_info::showContactsOfCurrentUser()
{
    const qint64 id = currentUserId();
    guarded([&] {
        // An id of 0 or less clears the contacts instead of querying them.
        if (id > 0)
            m_ui->contactsGrid->setQuery(context().db(), ContactList::Of(id));
        else
            m_ui->contactsGrid->clear();
    });
}

void Tt_user_info::showAllContacts()
{
    guarded([&] {
        m_ui->contactsGrid->setQuery(context().db(), ContactList::All());
    });
}

void Tt_user_info::addUser()
{
    Tt_user_wh editor(context(), Tt_user_wh::Add, 0, this);
    editor.exec();
    // Only a saved new user reloads the list, and it is reloaded unfiltered.
    if (editor.saved())
        showUsers(UserList::All());
}

void Tt_user_info::editUser()
{
    const qint64 id = currentUserId();
    if (id <= 0)
        return;
    // The administrator is refused before the editor opens.
    if (IsAdministratorName(m_ui->usersGrid->currentValue(u"name"_s).toString())) {
        context().prompt().info(this, kTip, kAdministratorNotEdited);
        return;
    }
    const int row = m_ui->usersGrid->currentRow();
    Tt_user_wh editor(context(), Tt_user_wh::Change, id, this);
    editor.exec();
    if (editor.saved()) {
        m_ui->usersGrid->refresh();
        // The old row is reselected, clamped to the last one: row 7 in a list that now has 5 rows
        // selects row 4. userChanged then refreshes the contacts.
        m_ui->usersGrid->setCurrentRow(qMin(row, m_ui->usersGrid->rowCount() - 1));
        userChanged();
    }
}

void Tt_user_info::deleteUser()
{
    const qint64 id = currentUserId();
    if (id <= 0)
        return;
    const QString name = m_ui->usersGrid->currentValue(u"name"_s).toString();
    if (IsAdministratorName(name)) {
        context().prompt().info(this, kTip, kAdministratorNotDeleted);
        return;
    }
    // Checks run in order: administrator, the logged-in user, then confirmation. Any refusal
    // returns before anything is deleted.
    if (id == context().session().userId) {
        context().prompt().info(this, kTip, LoggedInUserText(name));
        return;
    }
    if (context().prompt().question(this, kSmallTip, u"确定删除员工\""_s + name + u"\"信息吗?"_s)
        != Prompt::Answer::Yes)
        return;
    try {
        // The grid is refreshed only after DeleteUser succeeds; on a UserError or DbError the list
        // stays as it was.
        DeleteUser(context().db(), context().session(), context().clock(), id);
    } catch (const UserError &e) {
        context().prompt().info(this, kTip, e.message());
        return;
    } catch (const DbError &e) {
        ReportFailure(context(), this, e, u"删除失败，员工信息没有改变！"_s);
        return;
    }
    m_ui->usersGrid->refresh();
    userChanged();
}

void Tt_user_info::openRights()
{
    // Needs a current user. The editor is opened by name through OpenWindow, gated by
    // kRightsRight, with the manager wording when refused.
    if (currentUserId() <= 0)
        return;
    OpenWindow(context(),
               this,
               kRightsEditor,
               {},
               {kRightsRight, RefusalText(RefusalWording::Manager, kRightsRight)});
}

void Tt_user_info::pick()
{
    const DataGrid *users = m_ui->usersGrid;
    if (users->currentRow() < 0)
        return;
    // The user id, number and name are captured from the current row before accept() closes the
    // picker.
    m_picked = PickedUser{users->currentValue(u"userid"_s).toLongLong(),
                          users->currentValue(u"userbh"_s).toString(),
                          users->currentValue(u"name"_s).toString()};
    accept();
}

void Tt_user_info::addContact()
{
    const qint64 id = currentUserId();
    if (id <= 0)
        return;
    Tt_user_fz editor(context(), Tt_user_fz::Add, id, this);
    // The contacts are reloaded only when the editor was accepted, meaning a contact was saved.
    if (editor.exec() == QDialog::Accepted)
        showContactsOfCurrentUser();
}

void Tt_user_info::editContact()
{
    const DataGrid *contacts = m_ui->contactsGrid;
    if (contacts->currentRow() < 0)
        return;
    const int row = contacts->currentRow();
    Tt_user_fz editor(
        context(), Tt_user_fz::Change, contacts->currentValue(u"id"_s).toLongLong(), this);
    if (editor.exec() == QDialog::Accepted) {
        m_ui->contactsGrid->refresh();
        // After the refresh, the same row index is selected again, without clamping.
        m_ui->contactsGrid->setCurrentRow(row);
    }
}

void Tt_user_info::deleteContact()
{
    const DataGrid *contacts = m_ui->contactsGrid;
    if (contacts->currentRow() < 0)
        return;
    const QString name = contacts->currentValue(u"name"_s).toString();
    if (context().prompt().question(
            this, kSmallTip, u"确定删除员工\""_s + name + u"\"通讯信息吗?"_s)
        != Prompt::Answer::Yes)
        return;
    try {
        // Only a DbError is caught here; it is reported and the grid is not refreshed.
        DeleteContact(context().db(), contacts->currentValue(u"id"_s).toLongLong());
    } catch (const DbError &e) {
        ReportFailure(context(), this, e, u"删除失败！"_s);
        return;
    }
    m_ui->contactsGrid->refresh();
}

} // namespace mv
