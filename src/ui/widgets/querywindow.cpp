/*
 * Builds a general query window from a QueryWindowSpec. The parts are a tool row wired to
 * ListTools, an optional period bar and search strip with "查询", type check boxes, an optional
 * category tree, the grid and a button row ending in "退出". On first show it restores the saved
 * search mode, loads the tree and runs an opening search. Every search goes through currentSearch,
 * runSearch, buildSql and buildTotalsSql, then showStatement, which hands the statements to the
 * grid. A row activation can open a drill-down window carrying fields of that row.
 */
#include "ui/widgets/querywindow.h"

#include <QCheckBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/admin/rights.h"
#include "core/data/apppaths.h"
#include "core/data/db.h"
#include "core/usererror.h"
#include "ui/context/appcontext.h"
#include "ui/context/captions.h"
#include "ui/context/guard.h"
#include "ui/context/windowopener.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/categorytree.h"
#include "ui/widgets/datagrid.h"
#include "ui/widgets/formwait.h"
#include "ui/widgets/listtools.h"
#include "ui/widgets/periodbar.h"
#include "ui/widgets/reportactions.h"

using namespace Qt::StringLiterals;

namespace mv {

QueryWindow::QueryWindow(AppContext &ctx, QueryWindowSpec spec, int mode, QWidget *parent)
    : Tt_base_1(ctx, parent)
    , m_spec(std::move(spec))
{
    setMode(mode);
    setWindowTitle(m_spec.title);
    buildLayout();
}

QueryWindow::~QueryWindow() = default;

void QueryWindow::buildLayout()
{
    auto *root = new QVBoxLayout(this);

    const ToolRow tools = MakeToolRow(m_spec.title, this);
    m_title = tools.title;
    m_toolRow = tools.layout;
    m_lastTool = tools.helpButton;
    root->addLayout(tools.layout);
    // One report: it prints tableData(), is counted by the grid's row count before printing, and
    // is exported by the grid itself under the window title with the report picture. The help page
    // is the title.
    m_tools = new ListTools(
        context(),
        this,
        {tools.exportButton, tools.printButton, tools.calcButton, tools.helpButton},
        {{templateName(),
          [this] {
              return tableData();
          },
          m_spec.reportCaption,
          [this] {
              return m_grid->rowCount();
          },
          [this] {
              return ExportWriter{m_spec.title, [this](const QString &path, ExportFormat format) {
                                      return m_grid->exportRows(
                                          m_spec.title, reportPicture(), path, format);
                                  }};
          }}},
        {m_spec.title});
    // Read when a report asks, so reports get the pickers as they stand then, or an empty Period
    // without a bar.
    m_tools->setPeriod([this] {
        return period();
    });

    auto *conditions = new QHBoxLayout;
    if (m_spec.periodBar) {
        m_periodBar = new PeriodBar(this);
        // This also sets the pickers to today, before firstShown sets the opening period.
        m_periodBar->setClock(context().clock());
        conditions->addWidget(m_periodBar);
    }
    if (!m_spec.searchModes.isEmpty()) {
        m_strip = new SearchStrip(this);
        m_strip->setModes(m_spec.searchModes);
        conditions->addWidget(m_strip);
        connect(m_strip, &SearchStrip::searchRequested, this, &QueryWindow::search);
        // The chosen mode's caption is saved under modeKey, for restoreMode to find next time.
        connect(m_strip, &SearchStrip::modeChosen, this, [this](int index) {
            if (!m_spec.modeKey.isEmpty())
                context().config().setLookupMode(m_spec.modeKey,
                                                 m_spec.searchModes.at(index).caption);
        });
    }
    // "查询" exists only when there is a period or text to search by.
    if (m_spec.periodBar || m_strip) {
        m_searchButton = MakeListButton(u"btn8"_s, u"查询"_s, this);
        conditions->addWidget(m_searchButton);
        connect(m_searchButton, &QPushButton::clicked, this, &QueryWindow::search);
    }
    conditions->addStretch();
    root->addLayout(conditions);

    if (!m_spec.typeBoxes.isEmpty()) {
        auto *types = new QHBoxLayout;
        if (!m_spec.typesLabel.isEmpty())
            types->addWidget(new QLabel(m_spec.typesLabel, this));
        // m_typeBoxes follows the order of m_spec.typeBoxes, and currentSearch pairs the two by
        // index.
        for (const TypeBox &t : std::as_const(m_spec.typeBoxes)) {
            auto *box = new QCheckBox(t.caption, this);
            box->setObjectName(t.objectName);
            types->addWidget(box);
            m_typeBoxes << box;
        }
        types->addStretch();
        root->addLayout(types);
    }

    m_body = new QHBoxLayout;
    // Choosing tree nodes searches with the current conditions plus those categories.
    if (!m_spec.categoryTable.isEmpty()) {
        m_tree = new CategoryTree(this);
        m_tree->setFixedWidth(170);
        m_body->addWidget(m_tree);
        connect(m_tree, &CategoryTree::categoryChosen, this, &QueryWindow::searchCategories);
    }
    m_grid = new DataGrid(this);
    m_grid->setObjectName(u"grid"_s);
    m_grid->setMinimumSize(m_spec.gridSize);
    m_grid->setColumns(m_spec.columns);
    m_grid->setCountColumn(m_spec.countColumn);
    m_grid->setExtraFields(m_spec.keyFields);
    m_grid->setGroupColumn(m_spec.groupColumn);
    connect(m_grid, &DataGrid::rowActivated, this, [this](int row) {
        rowActivated(row);
    });
    // Failures the grid reports are routed to the operator through the context.
    ReportGridFailures(context(), this, m_grid);
    m_body->addWidget(m_grid, 1);
    root->addLayout(m_body, 1);

    m_buttonRow = new QHBoxLayout;
    m_buttonRow->addStretch();
    m_exit = MakeListButton(u"btnExit"_s, u"退出"_s, this);
    connect(m_exit, &QPushButton::clicked, this, &QDialog::reject);
    m_buttonRow->addWidget(m_exit);
    root->addLayout(m_buttonRow);
}

QToolButton *
QueryWindow::addToolButton(const QString &objectName, const QString &text, const QString &toolTip)
{
    QToolButton *b = MakeToolButton(objectName, text, this);
    b->setToolTip(toolTip);
    // Each added button goes right after the previous one, so added tools keep their call order
    // after "帮助".
    m_toolRow->insertWidget(m_toolRow->indexOf(m_lastTool) + 1, b);
    m_lastTool = b;
    return b;
}

QPushButton *QueryWindow::addListButton(const QString &objectName, const QString &text)
{
    QPushButton *b = MakeListButton(objectName, text, this, 72);
    // Inserted before "退出", which therefore always stays last.
    m_buttonRow->insertWidget(m_buttonRow->indexOf(m_exit), b);
    return b;
}

void QueryWindow::setExitText(const QString &text)
{
    m_exit->setText(text);
}

void QueryWindow::setSidePanel(QWidget *panel)
{
    m_body->addWidget(panel);
}

void QueryWindow::setTreePanel(QWidget *panel)
{
    // Index 0 puts the panel left of the tree, if any, and of the grid.
    m_body->insertWidget(0, panel);
}

void QueryWindow::setBottomPanel(QWidget *panel)
{
    // The root is the QVBoxLayout made in buildLayout. The panel goes right below the
    // tree-and-grid row.
    auto *root = qobject_cast<QVBoxLayout *>(layout());
    root->insertWidget(root->indexOf(m_body) + 1, panel);
}

QString QueryWindow::templateName() const
{
    return m_spec.templateName.isEmpty() ? m_spec.title : m_spec.templateName;
}

void QueryWindow::firstShown()
{
    // The mode is restored before the opening search, so that search already uses the saved mode.
    // showPreset(0) only selects the first preset, because openingSearch sets the pickers itself.
    restoreMode();
    loadCategories();
    if (m_periodBar)
        m_periodBar->showPreset(0);
    if (m_strip)
        m_strip->textBox()->setFocus();
    openingSearch();
}

void QueryWindow::restoreMode()
{
    if (!m_strip)
        return;
    int index = 0;
    Config &config = context().config();
    // Without a mode key or an existing config nothing is read, and the first mode is used.
    const QString saved = m_spec.modeKey.isEmpty() || !config.exists()
                              ? QString()
                              : config.lookupMode(m_spec.modeKey);
    // A saved caption that is no longer among the modes falls back to index 0 without being
    // rewritten. Only when nothing is saved, and rememberFirstMode is set, is the first caption
    // written.
    if (!saved.isEmpty() && m_strip->modeIndex(saved) >= 0)
        index = m_strip->modeIndex(saved);
    else if (saved.isEmpty() && m_spec.rememberFirstMode && !m_spec.modeKey.isEmpty())
        config.setLookupMode(m_spec.modeKey, m_spec.searchModes.first().caption);
    m_strip->setCurrentMode(index);
}

void QueryWindow::loadCategories()
{
    if (!m_tree)
        return;
    guarded([&] {
        m_tree->load(context().db(), m_spec.categoryTable, m_spec.categoryColumn);
    });
}

Period QueryWindow::period() const
{
    return m_periodBar ? m_periodBar->period() : Period{};
}

void QueryWindow::setPeriod(const Period &period)
{
    if (m_periodBar)
        m_periodBar->setPeriod(period);
}

QVariant QueryWindow::currentValue(const QString &field) const
{
    return m_grid->currentValue(field);
}

TableData QueryWindow::tableData() const
{
    TableData table = m_grid->tableData(m_spec.title);
    // The printed and exported table carries the same picture as the grid's own export.
    table.picture = reportPicture();
    return table;
}

QuerySearch QueryWindow::currentSearch() const
{
    QuerySearch s;
    s.period = period();
    if (m_strip) {
        s.mode = m_strip->currentMode();
        s.text = m_strip->text();
        s.exact = m_strip->exact();
    }
    // Each checked box adds its spec condition; unchecked boxes add nothing.
    for (int i = 0; i < m_typeBoxes.size(); ++i)
        if (m_typeBoxes.at(i)->isChecked())
            s.typeConditions << m_spec.typeBoxes.at(i).condition;
    return s;
}

void QueryWindow::search()
{
    runSearch(currentSearch());
}

void QueryWindow::searchCategories(const QStringList &categories)
{
    QuerySearch s = currentSearch();
    s.categories = categories;
    runSearch(s);
}

void QueryWindow::runSearch(QuerySearch search)
{
    // In integer mode, text such as "12a" fails toLongLong. The operator is then told the mode's
    // caption plus the refusal, and the text is selected for retyping.
    if (m_strip && m_strip->integerMode() && !search.text.isEmpty()) {
        bool ok = false;
        search.text.toLongLong(&ok);
        if (!ok) {
            // Pasted text can get past the key filter; refuse it rather than search for nothing.
            context().prompt().info(this,
                                    kTip,
                                    m_spec.searchModes.at(search.mode).caption
                                        + u"查询只能输入整数，请重新输入"_s);
            m_strip->textBox()->selectAll();
            m_strip->textBox()->setFocus();
            return;
        }
    }
    SqlStatement statement;
    std::optional<SqlStatement> totals;
    // A UserError from either builder is shown as a tip, and no query runs.
    try {
        statement = buildSql(search);
        totals = buildTotalsSql(search);
    } catch (const UserError &e) {
        context().prompt().info(this, kTip, e.message());
        return;
    }
    // Without a wait text the statement runs directly. Otherwise the wait notice lasts for the
    // query, naming 精确 or 模糊 after the exact flag.
    if (m_spec.waitText.isEmpty()) {
        showStatement(statement, totals);
        return;
    }
    const WaitScope wait(this, m_spec.waitText.arg(search.exact ? u"精确"_s : u"模糊"_s));
    showStatement(statement, totals);
}

bool QueryWindow::showStatement(const SqlStatement &statement,
                                const std::optional<SqlStatement> &totals)
{
    // Starts false and takes only setQuery's result.
    bool shown = false;
    guarded([&] {
        shown = m_grid->setQuery(context().db(), statement, totals);
    });
    return shown;
}

std::optional<SqlStatement> QueryWindow::buildTotalsSql(const QuerySearch &)
{
    // By default there is no totals statement.
    return std::nullopt;
}

void QueryWindow::openingSearch()
{
    if (m_periodBar) {
        const QDate today = context().clock().today();
        // With openingDays 7 the period is today−6 to today. A value of 0 or below counts as 1, so
        // the period is today only.
        m_periodBar->setPeriod(DayPeriod(today.addDays(1 - qMax(1, m_spec.openingDays)), today));
    }
    QuerySearch s = currentSearch();
    // Marks the search as the opening one, so builders can tell it apart from the operator's
    // searches.
    s.opening = true;
    runSearch(s);
}

void QueryWindow::rowActivated(int row)
{
    if (!m_spec.drillDown)
        return;
    const DrillDown &target = *m_spec.drillDown;
    // Without the right, the refusal is shown and nothing opens.
    if (!PassGate(context(), this, {target.right, target.refusal}))
        return;
    // Makes the activated row current, so openingOf reads its fields.
    m_grid->setCurrentRow(row);
    OpenWindow(context(),
               this,
               target.window,
               openingOf(target.opening, target.idField, target.valueField));
}

WindowOpening QueryWindow::openingOf(const WindowOpening &kind,
                                     const QString &idField,
                                     const QString &valueField) const
{
    // Starts from the spec's opening and fills the id and value from the current row's fields when
    // named, and the period when the window has a bar.
    WindowOpening opening = kind;
    if (!idField.isEmpty())
        opening.id = currentValue(idField);
    if (!valueField.isEmpty())
        opening.value = currentValue(valueField);
    if (m_periodBar)
        opening.period = period();
    return opening;
}

} // namespace mv
