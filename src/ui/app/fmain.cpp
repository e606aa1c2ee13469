#include "app/fmain.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "app/appcontext.h"
#include "app/appinfo.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// Menu groups and their items; an empty text is a separator.
struct MenuGroup
{
    QString title;
    QStringList items;
};

const QList<MenuGroup> &MenuGroups()
{
    static const QList<MenuGroup> groups = {
        {u"[A]系统维护"_s,
         {u"用户登录"_s,
          u"修改密码"_s,
          {},
          u"收费项目"_s,
          u"用户管理"_s,
          u"权限管理"_s,
          {},
          u"基础设置"_s,
          u"备份恢复"_s,
          u"数据初始化"_s}},
        {u"[B]会员维护"_s,
         {u"会员管理"_s, {}, u"会员跟踪"_s, u"会员消费汇总"_s, u"会员消费明细"_s}},
        {u"[C]销售业务"_s,
         {u"顾客消费"_s,
          u"销售退回"_s,
          u"POS钱箱款出入"_s,
          {},
          u"顾客消费日统计"_s,
          u"收银日汇总"_s,
          u"收银员收银汇总"_s}},
        {u"[D]统计查询"_s,
         {u"单据目录"_s,
          u"单据明细"_s,
          {},
          u"零售汇总排行"_s,
          u"零售出库明细"_s,
          u"导购员零售汇总"_s,
          u"收银员零售汇总"_s}},
        {u"[E]财务管理"_s,
         {u"客户管理"_s,
          u"账户管理"_s,
          u"收支一览表"_s,
          {},
          u"银行存取"_s,
          u"对外借入"_s,
          u"对外借出"_s,
          u"其它收入"_s,
          u"其它支出"_s}},
        {u"[F]帮助"_s,
         {u"关于系统"_s,
          u"使用帮助"_s,
          u"官方网站"_s,
          u"在线留言"_s,
          {},
          u"计算器"_s,
          u"记事本"_s,
          {},
          u"退出系统"_s}},
    };
    return groups;
}

const QStringList kSalesButtons = {u"顾客消费"_s, u"销售退回"_s, u"新增项目"_s};
const QStringList kMemberButtons = {
    u"新增会员"_s, u"会员管理 "_s, u"会员排行"_s, u"会员明细"_s, u"会员跟踪"_s};
const QStringList kSystemButtons = {
    u"基础设置"_s, u"备份恢复"_s, u"数据初始化"_s, u"修改口令"_s, u"更换操作员"_s};
const QStringList kFixedButtons = {u"收费项目"_s, u"客户管理"_s, u"员工管理"_s, u"会员管理"_s};
const QStringList kQueryButtons = {u"单据目录        "_s,
                                   u"单据明细        "_s,
                                   u"商品零售排行    "_s,
                                   u"商品零售明细    "_s,
                                   u"顾客消费日汇总  "_s,
                                   u"导购员零售汇总  "_s,
                                   u"收银员零售汇总  "_s};
const QStringList kReportButtons = {u"[单据目录]      "_s,
                                    u"[单据明细]      "_s,
                                    u"[商品零售排行]  "_s,
                                    u"[商品零售明细]  "_s,
                                    u"[零售日汇总]    "_s,
                                    u"[收银员零售汇总]"_s,
                                    u"[导购员零售汇总]"_s,
                                    u"[收银日汇总]    "_s,
                                    u"[收银员收银汇总]"_s,
                                    u"[收支一览]      "_s};

} // namespace

Tt_main::Tt_main(AppContext &ctx, QWidget *parent)
    : QMainWindow(parent)
    , m_ctx(ctx)
{
    setObjectName(u"Tt_main"_s);
    setWindowTitle(captionText());
    buildMenus();
    buildToolBar();
    buildCentre();
    buildStatusBar();
    resetNavigation();

    m_clock = new QTimer(this);
    m_clock->setInterval(1000);
    connect(m_clock, &QTimer::timeout, this, &Tt_main::tick);
    m_clock->start();
    tick();
}

Tt_main::~Tt_main() = default;

QString Tt_main::captionText() const
{
    return m_ctx.config().shopTitle() + u"-"_s + kProductName;
}

void Tt_main::buildMenus()
{
    menuBar()->setObjectName(u"mainMenu"_s);
    for (const MenuGroup &group : MenuGroups()) {
        QMenu *menu = menuBar()->addMenu(group.title);
        menu->setToolTipsVisible(true);
        for (const QString &item : group.items) {
            if (item.isEmpty()) {
                menu->addSeparator();
                continue;
            }
            QAction *a = menu->addAction(item);
            a->setObjectName(u"menu_"_s + item);
            m_actions.insert(item, a);
        }
    }
    connect(m_actions.value(u"退出系统"_s), &QAction::triggered, this, &QWidget::close);
}

void Tt_main::buildToolBar()
{
    QToolBar *tools = addToolBar(u"工具栏"_s);
    tools->setObjectName(u"toolBar"_s);
    tools->setMovable(false);
    tools->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    const struct
    {
        QString caption;
        QStyle::StandardPixmap icon;
    } items[] = {
        {u"登录"_s, QStyle::SP_DialogApplyButton},
        {u"口令"_s, QStyle::SP_FileDialogInfoView},
        {u"新增会员"_s, QStyle::SP_FileDialogNewFolder},
        {u"新增收费项目"_s, QStyle::SP_FileIcon},
        {u"顾客POS消费"_s, QStyle::SP_DialogSaveButton},
        {u"退出"_s, QStyle::SP_DialogCloseButton},
    };
    for (const auto &item : items) {
        QAction *a = tools->addAction(style()->standardIcon(item.icon), item.caption);
        a->setObjectName(u"tool_"_s + item.caption);
        m_actions.insert(u"tool:"_s + item.caption, a);
    }
    connect(m_actions.value(u"tool:退出"_s), &QAction::triggered, this, &QWidget::close);
}

QPushButton *Tt_main::addButton(QWidget *parent, const QString &caption, const QString &objectName)
{
    auto *b = new QPushButton(caption.trimmed(), parent);
    b->setObjectName(objectName);
    b->setMinimumHeight(40);
    m_buttons.insert(caption, b);
    return b;
}

void Tt_main::buildCentre()
{
    auto *central = new QWidget(this);
    auto *outer = new QHBoxLayout(central);
    outer->setContentsMargins(4, 4, 4, 4);

    // Navigation panel.
    auto *nav = new QWidget(central);
    nav->setObjectName(u"navigationPanel"_s);
    nav->setFixedWidth(150);
    auto *navLayout = new QVBoxLayout(nav);
    const struct
    {
        QString caption;
        Section section;
    } sections[] = {
        {u"   销售业务"_s, Section::Sales},
        {u"   会员管理"_s, Section::Members},
        {u"   系统管理"_s, Section::System},
        {u"   报表中心"_s, Section::Reports},
    };
    for (const auto &s : sections) {
        auto *b = new QPushButton(s.caption, nav);
        b->setObjectName(u"nav_"_s + s.caption.trimmed());
        b->setMinimumHeight(64);
        b->setStyleSheet(u"text-align:left; font-size:16px; font-weight:bold;"_s);
        const Section target = s.section;
        connect(b, &QPushButton::clicked, this, [this, target] {
            navigate(target);
        });
        navLayout->addWidget(b);
        m_buttons.insert(s.caption, b);
    }
    navLayout->addStretch();
    outer->addWidget(nav);

    // Centre: function buttons, report centre, reminders, switch, help area.
    auto *centre = new QWidget(central);
    auto *centreLayout = new QVBoxLayout(centre);
    centreLayout->setContentsMargins(0, 0, 0, 0);

    m_functionPanel = new QWidget(centre);
    m_functionPanel->setObjectName(u"functionPanel"_s);
    auto *grid = new QGridLayout(m_functionPanel);
    int cell = 0;
    const auto place = [&](const QString &caption) {
        QPushButton *b = addButton(m_functionPanel, caption, u"fn_"_s + caption.trimmed());
        grid->addWidget(b, cell / 6, cell % 6);
        ++cell;
        return b;
    };
    for (const QString &c : kFixedButtons)
        place(c);
    for (const QStringList *list : {&kSalesButtons, &kMemberButtons, &kSystemButtons}) {
        for (const QString &c : *list)
            m_navDependent << place(c);
    }
    centreLayout->addWidget(m_functionPanel);

    m_reportCentre = new QScrollArea(centre);
    m_reportCentre->setObjectName(u"reportCentre"_s);
    {
        auto *inner = new QWidget;
        auto *l = new QVBoxLayout(inner);
        const auto group = [&](const QString &label, const QStringList &captions) {
            auto *g = new QLabel(label, inner);
            g->setStyleSheet(u"font-weight:bold; color:#8e2d5c;"_s);
            l->addWidget(g);
            for (const QString &c : captions)
                l->addWidget(addButton(inner, c, u"report_"_s + c.trimmed()));
        };
        group(u"综合"_s, kReportButtons.mid(0, 2));
        group(u"零售"_s, kReportButtons.mid(2, 7));
        group(u"财务"_s, kReportButtons.mid(9, 1));
        l->addStretch();
        static_cast<QScrollArea *>(m_reportCentre)->setWidget(inner);
        static_cast<QScrollArea *>(m_reportCentre)->setWidgetResizable(true);
    }
    centreLayout->addWidget(m_reportCentre, 1);

    m_reminderPanel = new QWidget(centre);
    m_reminderPanel->setObjectName(u"reminderPanel"_s);
    auto *remLayout = new QVBoxLayout(m_reminderPanel);
    remLayout->setContentsMargins(0, 0, 0, 0);
    m_reminderTabs = new QTabWidget(m_reminderPanel);
    m_scheduleGrid = new QTableView(m_reminderTabs);
    m_scheduleGrid->setObjectName(u"scheduleGrid"_s);
    m_birthdayGrid = new QTableView(m_reminderTabs);
    m_birthdayGrid->setObjectName(u"birthdayGrid"_s);
    for (QTableView *v : {m_scheduleGrid, m_birthdayGrid}) {
        v->setEditTriggers(QAbstractItemView::NoEditTriggers);
        v->horizontalHeader()->setStretchLastSection(true);
    }
    m_reminderTabs->addTab(m_scheduleGrid, u"今日日程安排"_s);
    m_reminderTabs->addTab(m_birthdayGrid, u"会员生日提醒"_s);
    remLayout->addWidget(m_reminderTabs);
    centreLayout->addWidget(m_reminderPanel, 1);

    m_switchPanel = new QWidget(centre);
    m_switchPanel->setObjectName(u"switchPanel"_s);
    auto *switchLayout = new QHBoxLayout(m_switchPanel);
    switchLayout->setContentsMargins(0, 0, 0, 0);
    m_startupSwitch = new QCheckBox(u"开机报警提醒"_s, m_switchPanel);
    m_startupSwitch->setObjectName(u"startupSwitch"_s);
    m_startupSwitch->setChecked(m_ctx.config().startupReminders());
    // Takes effect at the next login.
    connect(m_startupSwitch, &QCheckBox::clicked, this, [this](bool on) {
        m_ctx.config().setStartupReminders(on);
    });
    switchLayout->addWidget(m_startupSwitch);
    switchLayout->addStretch();
    centreLayout->addWidget(m_switchPanel);

    m_helpArea = new QWidget(centre);
    m_helpArea->setObjectName(u"helpArea"_s);
    m_helpArea->setFixedHeight(75);
    {
        auto *l = new QVBoxLayout(m_helpArea);
        auto *a = new QLabel(u"更多资讯,请访问官方网站:"_s, m_helpArea);
        auto *b = new QLabel(u"简单易用,不懂电脑也可轻易上手"_s, m_helpArea);
        l->addWidget(a);
        l->addWidget(b);
        l->addStretch();
    }
    centreLayout->addWidget(m_helpArea);
    outer->addWidget(centre, 1);

    // Query list on the right.
    m_queryList = new QWidget(central);
    m_queryList->setObjectName(u"queryList"_s);
    m_queryList->setFixedWidth(190);
    auto *queryLayout = new QVBoxLayout(m_queryList);
    m_queryHeader = new QLabel(u"\r\n       【查询及报表】       "_s, m_queryList);
    m_queryHeader->setObjectName(u"queryHeader"_s);
    queryLayout->addWidget(m_queryHeader);
    for (const QString &c : kQueryButtons)
        queryLayout->addWidget(addButton(m_queryList, c, u"query_"_s + c.trimmed()));
    queryLayout->addStretch();
    outer->addWidget(m_queryList);

    setCentralWidget(central);
}

void Tt_main::buildStatusBar()
{
    const int widths[] = {10, 110, 120, 200, 150, 50};
    for (int i = 0; i < 6; ++i) {
        auto *l = new QLabel(statusBar());
        l->setObjectName(u"statusPanel"_s + QString::number(i));
        l->setMinimumWidth(widths[i]);
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        statusBar()->addWidget(l);
        m_panels << l;
    }
    m_panels[0]->setText(u"1"_s);
    m_panels[4]->setText(kSupportText);
    showSession();
}

void Tt_main::showSession()
{
    const Session &s = m_ctx.session();
    if (s.loggedIn())
        m_panels[0]->setText(QString::number(s.userId));
    m_panels[1]->setText(u"操作员:"_s + s.userName);
    m_panels[3]->setText(s.dataPath);
    m_panels[3]->setToolTip(s.dataPath);
}

void Tt_main::tick()
{
    m_panels[2]->setText(m_ctx.clock().now().toString(u"yyyy-MM-dd hh:mm:ss"_s));
}

void Tt_main::resetNavigation()
{
    for (QPushButton *b : std::as_const(m_navDependent))
        b->hide();
    m_queryList->hide();
    m_reportCentre->hide();
    m_functionPanel->show();
    const bool reminders = m_ctx.config().startupReminders();
    m_reminderPanel->setVisible(reminders);
    m_switchPanel->setVisible(reminders);
}

void Tt_main::navigate(Section section)
{
    m_reminderPanel->hide();
    m_switchPanel->hide();
    const QStringList *shown = nullptr;
    switch (section) {
    case Section::Sales:
        shown = &kSalesButtons;
        break;
    case Section::Members:
        shown = &kMemberButtons;
        break;
    case Section::System:
        shown = &kSystemButtons;
        break;
    case Section::Reports:
        break;
    }
    for (QPushButton *b : std::as_const(m_navDependent))
        b->setVisible(shown && shown->contains(m_buttons.key(b)));
    m_reportCentre->setVisible(section == Section::Reports);
    m_functionPanel->setVisible(true);

    // The query list: all seven for sales, the two bill buttons for members, none otherwise.
    const bool sales = section == Section::Sales;
    const bool members = section == Section::Members;
    m_queryList->setVisible(sales || members);
    for (int i = 0; i < kQueryButtons.size(); ++i)
        m_buttons.value(kQueryButtons[i])->setVisible(sales || (members && i < 2));
}

QPushButton *Tt_main::button(const QString &caption) const
{
    return m_buttons.value(caption);
}

QAction *Tt_main::action(const QString &caption) const
{
    return m_actions.value(caption);
}

QWidget *Tt_main::reminderPanel() const
{
    return m_reminderPanel;
}

QWidget *Tt_main::switchPanel() const
{
    return m_switchPanel;
}

QWidget *Tt_main::queryList() const
{
    return m_queryList;
}

QWidget *Tt_main::reportCentre() const
{
    return m_reportCentre;
}

QWidget *Tt_main::helpArea() const
{
    return m_helpArea;
}

QLabel *Tt_main::statusPanel(int index) const
{
    return m_panels.value(index);
}

void Tt_main::closeEvent(QCloseEvent *event)
{
    const auto answer = m_ctx.prompt().question(
        this, u"退出软件"_s, u"您确认退出本软件吗?"_s, Prompt::Buttons::OkCancel);
    if (answer == Prompt::Answer::Yes)
        event->accept();
    else
        event->ignore();
}

} // namespace mv
