/*
 * Builds and runs the main window. Building can be put off: ensureBuilt creates menus, toolbar,
 * navigation panel, function buttons, report centre, reminder tabs, help area and status bar once,
 * then ties each control listed in Commands() to runCommand. Controls are found by caption in
 * m_actions (menu texts, toolbar captions under "tool:") and m_buttons (untrimmed captions), which
 * connectCommands, updateAvailability and navigate all rely on. startSession runs the login,
 * builds the window if needed, resets the navigation, refreshes the status bar and loads or clears
 * the reminders, while windows show their help box through showHelp.
 */
#include "ui/app/fmain.h"

#include <algorithm>
#include <functional>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QEnterEvent>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include "core/admin/backup.h"
#include "core/admin/login.h"
#include "core/admin/schedule.h"
#include "core/booking/booking.h"
#include "core/data/apppaths.h"
#include "core/members/birthdays.h"
#include "ui/app/commands.h"
#include "ui/app/f_login.h"
#include "ui/app/helptexts.h"
#include "ui/app/remindermodel.h"
#include "ui/context/appcontext.h"
#include "ui/context/appinfo.h"
#include "ui/context/captions.h"
#include "ui/context/guard.h"
#include "ui/context/launcher.h"
#include "ui/context/windowopener.h"
#include "ui/widgets/backupagelabel.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// Warnings about controls without a widget and about unknown help boxes go to this category.
Q_LOGGING_CATEGORY(lcMain, "morvique.main")

// Menu groups and their items; an empty text is a separator.
struct MenuGroup
{
    QString title;
    QStringList items;
};

// Built once; each non-empty item becomes a QAction whose text is also its key in m_actions, which
// is how Menu controls in Commands() are found.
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
          u"数据迁移"_s,
          u"校验营业日志"_s,
          u"数据初始化"_s}},
        {u"[B]会员维护"_s,
         {u"会员管理"_s, {}, u"会员跟踪"_s, u"会员消费汇总"_s, u"会员消费明细"_s}},
        {u"[C]销售业务"_s,
         {u"顾客消费"_s,
          u"销售退回"_s,
          u"POS钱箱款出入"_s,
          {},
          u"预约簿"_s,
          u"员工业绩"_s,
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
          u"收银员零售汇总"_s,
          {},
          u"营业审计"_s}},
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

// Function buttons that belong to one navigation section each; they are placed after kFixedButtons
// and start hidden.
const QStringList kSalesButtons = {u"顾客消费"_s, u"销售退回"_s, u"新增项目"_s, u"预约簿"_s};
// "会员管理 " has a trailing blank so its key in m_buttons differs from the fixed button "会员管理"; with
// the same key the later insert would replace the fixed one.
const QStringList kMemberButtons = {
    u"新增会员"_s, u"会员管理 "_s, u"会员排行"_s, u"会员明细"_s, u"会员跟踪"_s};
const QStringList kSystemButtons = {
    u"基础设置"_s, u"备份恢复"_s, u"数据初始化"_s, u"修改口令"_s, u"更换操作员"_s};
const QStringList kFixedButtons = {u"收费项目"_s, u"客户管理"_s, u"员工管理"_s, u"会员管理"_s};
// The blanks are part of each key in m_buttons and are trimmed only from the shown text; navigate
// picks these buttons by their index here.
const QStringList kQueryButtons = {u"单据目录        "_s,
                                   u"单据明细        "_s,
                                   u"商品零售排行    "_s,
                                   u"商品零售明细    "_s,
                                   u"顾客消费日汇总  "_s,
                                   u"导购员零售汇总  "_s,
                                   u"收银员零售汇总  "_s};
// buildCentre splits this list by position into the first two, the next seven and the last one, so
// reordering it moves buttons between groups.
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

const QString kStartupError = u"软件启动错误,请重新打开试试,或联系开发商!"_s;
const QString kDateFormat = u"yyyy-MM-dd"_s;
const QString kDateTimeFormat = u"yyyy-MM-dd hh:mm:ss"_s;

// Today's schedule as the start-up reminders list it.
QList<QStringList> ScheduleRows(Db &db, const QDate &today)
{
    // Each row is a date-time text and an entry text, matching the schedule model's two columns.
    QList<QStringList> rows;
    for (const ScheduleEntry &e : StartupSchedule(db, today))
        rows.append({e.when.toString(kDateTimeFormat), e.text});
    // The appointment book's day goes with it.
    const QString bookings = TodayBookingsReminder(db, today);
    // An empty reminder text adds no row.
    if (!bookings.isEmpty())
        rows.append({today.toString(kDateFormat), bookings});
    return rows;
}

// The help area keeps the open window's help box stretched over it.
class HelpAreaWidget : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // Only direct children flagged helpBox are stretched; the link labels, also direct
        // children, stay under the area's layout.
        for (QWidget *box : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (box->property("helpBox").toBool())
                box->setGeometry(rect());
        }
    }
};

// A link of the help area: blue under the mouse, black otherwise; a click opens the page.
class HoverLink : public QLabel
{
public:
    HoverLink(const QString &text, std::function<void()> onClick, QWidget *parent)
        : QLabel(text, parent)
        , m_onClick(std::move(onClick))
    {
        setCursor(Qt::PointingHandCursor);
        setColour(Qt::black);
    }

protected:
    void enterEvent(QEnterEvent *event) override
    {
        setColour(Qt::blue);
        QLabel::enterEvent(event);
    }
    void leaveEvent(QEvent *event) override
    {
        setColour(Qt::black);
        QLabel::leaveEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QLabel::mouseReleaseEvent(event);
        // Fires on any release over the label, after the base handler has run.
        if (m_onClick)
            m_onClick();
    }

private:
    void setColour(Qt::GlobalColor colour)
    {
        QPalette p = palette();
        p.setColor(QPalette::WindowText, colour);
        setPalette(p);
    }
    std::function<void()> m_onClick;
};

} // namespace

Tt_main::Tt_main(AppContext &ctx, QWidget *parent, Build build)
    : QMainWindow(parent)
    , m_ctx(ctx)
{
    setObjectName(u"Tt_main"_s);
    setWindowTitle(captionText());
    // With any other Build value the window stays empty until ensureBuilt runs, which startSession
    // does after a login.
    if (build == Build::Now)
        ensureBuilt();
}

void Tt_main::ensureBuilt()
{
    // Guarded so startSession can call it after every login without building twice.
    if (m_built)
        return;
    m_built = true;
    buildMenus();
    buildToolBar();
    buildCentre();
    buildStatusBar();
    connectCommands();
    // resetNavigation and updateAvailability need the widgets and actions made above, so they come
    // after the builders.
    resetNavigation();
    updateAvailability();
    // Registers this window as the context's help board; the destructor removes it only if it is
    // still this one.
    m_ctx.setHelpBoard(this);
    // A schedule change reloads today's rows; a data source change refreshes the status bar and
    // the backup age.
    connect(&m_ctx.events(), &AppEvents::scheduleChanged, this, &Tt_main::reloadSchedule);
    connect(&m_ctx.events(), &AppEvents::dataSourceChanged, this, &Tt_main::showSession);

    m_clock = new QTimer(this);
    m_clock->setInterval(1000);
    connect(m_clock, &QTimer::timeout, this, &Tt_main::tick);
    m_clock->start();
    tick();
}

Tt_main::~Tt_main()
{
    if (m_ctx.helpBoard() == this)
        m_ctx.setHelpBoard(nullptr);
}

QString Tt_main::captionText() const
{
    // The shop title from the config, "-" and the product name; startSession sets it again because
    // the config may change between logins.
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
            // Object names follow the item text, so each action can be found by name.
            a->setObjectName(u"menu_"_s + item);
            m_actions.insert(item, a);
        }
    }
}

void Tt_main::buildToolBar()
{
    QToolBar *tools = addToolBar(u"工具栏"_s);
    tools->setObjectName(u"toolBar"_s);
    tools->setMovable(false);
    tools->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tools->setIconSize(QSize(32, 32));
    // Our own icons, so each says what its button does whatever the desktop's theme.
    const struct
    {
        QString caption;
        QString icon;
    } items[] = {
        {u"登录"_s, u"login"_s},
        {u"口令"_s, u"password"_s},
        {u"新增会员"_s, u"member-new"_s},
        {u"新增收费项目"_s, u"item-new"_s},
        {u"顾客POS消费"_s, u"pos"_s},
        {u"退出"_s, u"exit"_s},
    };
    for (const auto &item : items) {
        // Icons are read from the program's resources by name.
        QAction *a = tools->addAction(QIcon(u":/icons/"_s + item.icon + u".svg"_s), item.caption);
        a->setObjectName(u"tool_"_s + item.caption);
        // The "tool:" prefix keeps toolbar keys apart from menu keys in the same map, so a toolbar
        // caption and a menu item with the same text stay two entries.
        m_actions.insert(u"tool:"_s + item.caption, a);
    }
}

QPushButton *Tt_main::addButton(QWidget *parent, const QString &caption, const QString &objectName)
{
    // The button shows the trimmed caption but is stored under the caption as given, trailing
    // blanks included, so lookups must use the untrimmed form.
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
        // The section is copied into the capture, so each of the four buttons navigates to its own
        // one.
        connect(b, &QPushButton::clicked, this, [this, target] {
            navigate(target);
        });
        navLayout->addWidget(b);
        // Navigation buttons are stored under their caption with its leading blanks.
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
        // Six buttons per row in placing order: the four fixed ones take cells 0 to 3, the first
        // sales button is cell 4 (row 0, column 4), and the seventh button, cell 6, starts row 1;
        // hidden buttons keep their cells.
        grid->addWidget(b, cell / 6, cell % 6);
        ++cell;
        return b;
    };
    for (const QString &c : kFixedButtons)
        place(c);
    // These are the buttons navigate shows and hides; the fixed ones stay visible throughout.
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
        // By position: entries 0 and 1 under 综合, 2 to 8 under 零售 and 9 under 财务.
        group(u"综合"_s, kReportButtons.mid(0, 2));
        group(u"零售"_s, kReportButtons.mid(2, 7));
        group(u"财务"_s, kReportButtons.mid(9, 1));
        l->addStretch();
        // Resizable so the inner column widens with the scroll area instead of keeping its size
        // hint.
        static_cast<QScrollArea *>(m_reportCentre)->setWidget(inner);
        static_cast<QScrollArea *>(m_reportCentre)->setWidgetResizable(true);
    }
    centreLayout->addWidget(m_reportCentre, 1);

    m_reminderPanel = new QWidget(centre);
    m_reminderPanel->setObjectName(u"reminderPanel"_s);
    auto *remLayout = new QVBoxLayout(m_reminderPanel);
    remLayout->setContentsMargins(0, 0, 0, 0);
    m_reminderTabs = new QTabWidget(m_reminderPanel);
    m_scheduleModel = new ReminderModel({u"提醒时间"_s, u"日程安排"_s}, this);
    m_birthdayModel = new ReminderModel(
        {u"等级"_s, u"卡号"_s, u"会员"_s, u"性别"_s, u"出生日期"_s, u"建档日期"_s, u"备注"_s},
        this);
    m_scheduleGrid = new QTableView(m_reminderTabs);
    m_scheduleGrid->setObjectName(u"scheduleGrid"_s);
    m_scheduleGrid->setModel(m_scheduleModel);
    auto *birthdayPage = new QWidget(m_reminderTabs);
    auto *birthdayLayout = new QVBoxLayout(birthdayPage);
    birthdayLayout->setContentsMargins(0, 0, 0, 0);
    birthdayLayout->setSpacing(0);
    m_birthdayGrid = new QTableView(birthdayPage);
    m_birthdayGrid->setObjectName(u"birthdayGrid"_s);
    m_birthdayGrid->setModel(m_birthdayModel);
    m_birthdayFooter = new QLabel(birthdayPage);
    m_birthdayFooter->setObjectName(u"birthdayFooter"_s);
    m_birthdayFooter->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    birthdayLayout->addWidget(m_birthdayGrid, 1);
    birthdayLayout->addWidget(m_birthdayFooter);
    for (QTableView *v : {m_scheduleGrid, m_birthdayGrid}) {
        v->setEditTriggers(QAbstractItemView::NoEditTriggers);
        v->setSelectionBehavior(QAbstractItemView::SelectRows);
        v->verticalHeader()->hide();
        v->horizontalHeader()->setStretchLastSection(true);
        // Both grids start with column 0 at 48 pixels; the schedule grid's second column is
        // widened below, and the last column takes the rest.
        v->setColumnWidth(0, 48);
    }
    m_scheduleGrid->setColumnWidth(1, 150);
    m_reminderTabs->addTab(m_scheduleGrid, u"今日日程安排"_s);
    m_reminderTabs->addTab(birthdayPage, u"会员生日提醒"_s);
    remLayout->addWidget(m_reminderTabs);
    centreLayout->addWidget(m_reminderPanel, 1);
    // Takes the room when neither the reminders nor the report centre are shown, so the function
    // buttons keep their size.
    centreLayout->addStretch(0);
    // The grids start empty with "记录:0" until a login loads reminders.
    clearReminders();

    m_switchPanel = new QWidget(centre);
    m_switchPanel->setObjectName(u"switchPanel"_s);
    auto *switchLayout = new QHBoxLayout(m_switchPanel);
    switchLayout->setContentsMargins(0, 0, 0, 0);
    m_startupSwitch = new QCheckBox(u"开机报警提醒"_s, m_switchPanel);
    m_startupSwitch->setObjectName(u"startupSwitch"_s);
    // Set from the config here and again by startSession at each login.
    m_startupSwitch->setChecked(m_ctx.config().startupReminders());
    // Takes effect at the next login.
    connect(m_startupSwitch, &QCheckBox::clicked, this, [this](bool on) {
        // Only the config changes here; panels and reminders follow at the next login.
        m_ctx.config().setStartupReminders(on);
    });
    switchLayout->addWidget(m_startupSwitch);
    switchLayout->addStretch();
    centreLayout->addWidget(m_switchPanel);

    buildHelpArea(centre);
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

void Tt_main::buildHelpArea(QWidget *parent)
{
    m_helpArea = new HelpAreaWidget(parent);
    m_helpArea->setObjectName(u"helpArea"_s);
    // Fixed at 75 pixels; every help box is stretched over this whole area.
    m_helpArea->setFixedHeight(75);

    // The fixed box with the vendor's link, under every help box.
    auto *links = new QVBoxLayout(m_helpArea);
    links->setContentsMargins(8, 4, 8, 4);
    links->setSpacing(2);
    const auto openSite = [this] {
        openUrl(WebsiteUrl());
    };
    auto *line = new QHBoxLayout;
    line->addWidget(new QLabel(u"更多资讯,请访问官方网站:"_s, m_helpArea));
    // Shows the website's host name only; both links open the full website address.
    auto *site = new HoverLink(WebsiteUrl().host(), openSite, m_helpArea);
    site->setObjectName(u"websiteLink"_s);
    line->addWidget(site);
    line->addStretch();
    links->addLayout(line);
    auto *slogan = new HoverLink(u"简单易用,不懂电脑也可轻易上手"_s, openSite, m_helpArea);
    slogan->setObjectName(u"sloganLink"_s);
    links->addWidget(slogan);
    links->addStretch();

    // The windows' help boxes lie over it, hidden until a window shows one.
    for (const HelpText &help : HelpTexts()) {
        auto *box = new QFrame(m_helpArea);
        box->setObjectName(u"help_"_s + help.caption);
        // The property marks the frames HelpAreaWidget stretches; the link labels lack it.
        box->setProperty("helpBox", true);
        box->setFrameStyle(QFrame::Box | QFrame::Plain);
        box->setAutoFillBackground(true);
        auto *l = new QVBoxLayout(box);
        l->setContentsMargins(6, 2, 6, 2);
        l->setSpacing(1);
        auto *title = new QLabel(help.caption, box);
        title->setStyleSheet(u"font-weight:bold; color:#8e2d5c;"_s);
        auto *text = new QLabel(help.text, box);
        text->setWordWrap(true);
        l->addWidget(title);
        l->addWidget(text, 1);
        box->hide();
        // Boxes are keyed by the help caption that showHelp and hideHelp receive.
        m_helpBoxes.insert(help.caption, box);
    }
}

void Tt_main::buildStatusBar()
{
    // Minimum widths of the six panels in order; panel 2 gets at least its clock text's width, and
    // panel 3 alone has stretch factor 1, so it takes the spare room.
    const int widths[] = {10, 110, 120, 200, 150, 50};
    for (int i = 0; i < 6; ++i) {
        auto *l = new QLabel(statusBar());
        l->setObjectName(u"statusPanel"_s + QString::number(i));
        // The clock and the data path need room for their text in our font.
        l->setMinimumWidth(std::max(
            widths[i], i == 2 ? l->fontMetrics().horizontalAdvance(u"0000-00-00 00:00:00 "_s) : 0));
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        statusBar()->addWidget(l, i == 3 ? 1 : 0);
        m_panels << l;
    }
    m_backupAge = new BackupAgeLabel(statusBar());
    m_backupAge->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    statusBar()->addWidget(m_backupAge);
    // Panel 0 shows "1" until a logged-in session sets the user id.
    m_panels[0]->setText(u"1"_s);
    m_panels[4]->setText(kSupportText);
    // Fills operator, data path and backup age at once, so m_backupAgeAt is set before the first
    // tick.
    showSession();
}

void Tt_main::refreshBackupAge()
{
    m_backupAgeAt = m_ctx.clock().now();
    // With no open data file the data-file backup format is used; otherwise the format follows the
    // source's form.
    const QString source = m_ctx.db().path();
    // The time of this read is kept so tick knows when five minutes have passed.
    m_backupAge->refresh(m_ctx.config().backupFolder(),
                         source.isEmpty() ? BackupFormat::DataFile : BackupFormatOf(source),
                         m_backupAgeAt);
}

QObject *Tt_main::control(const CommandControl &c) const
{
    switch (c.kind) {
    case ControlKind::Menu:
        // value() returns null for an unknown caption; connectCommands logs such controls and
        // updateAvailability skips them.
        return m_actions.value(c.caption);
    case ControlKind::Tool:
        return m_actions.value(u"tool:"_s + c.caption);
    case ControlKind::Button:
        return m_buttons.value(c.caption);
    }
    return nullptr;
}

void Tt_main::connectCommands()
{
    for (const Command &command : Commands()) {
        for (const CommandControl &c : command.controls) {
            QObject *o = control(c);
            // The lambda keeps references into the list Commands() returns, so that list must
            // outlive the connections.
            const auto run = [this, &command, &c] {
                runCommand(command, c);
            };
            // Menu and toolbar entries fire on triggered, buttons on clicked; anything else means
            // the caption matched no control.
            if (auto *a = qobject_cast<QAction *>(o))
                connect(a, &QAction::triggered, this, run);
            else if (auto *b = qobject_cast<QPushButton *>(o))
                connect(b, &QPushButton::clicked, this, run);
            else
                qCWarning(lcMain).noquote() << "command control without a widget:" << c.caption;
        }
    }
}

void Tt_main::updateAvailability()
{
    for (const Command &command : Commands()) {
        // Only window commands depend on the registry; controls of the other actions are not
        // touched here.
        if (command.action != CommandAction::OpenWindow)
            continue;
        // A window missing from the registry disables every control of its command and gives each
        // the unavailable tip; an installed one clears the tip.
        const bool available = m_ctx.windows().has(command.target);
        for (const CommandControl &c : command.controls) {
            QObject *o = control(c);
            const QString tip = available ? QString() : kUnavailableTip;
            if (auto *a = qobject_cast<QAction *>(o)) {
                a->setEnabled(available);
                a->setToolTip(tip);
            } else if (auto *w = qobject_cast<QWidget *>(o)) {
                w->setEnabled(available);
                w->setToolTip(tip);
            }
        }
    }
}

void Tt_main::runCommand(const Command &command, const CommandControl &from)
{
    // The question belongs to the control, so one command can ask from one control and run
    // directly from another; any answer but Yes stops it.
    if (!from.question.isEmpty()
        && m_ctx.prompt().question(this, kTip, from.question) != Prompt::Answer::Yes)
        return;
    switch (command.action) {
    case CommandAction::OpenWindow:
        openWindow(command);
        break;
    case CommandAction::ChangeOperator:
        changeOperator();
        break;
    case CommandAction::Calculator:
        StartCalculator(m_ctx.launcher(), m_ctx.prompt(), this);
        break;
    case CommandAction::Notepad:
        StartTextEditor(m_ctx.launcher(), m_ctx.prompt(), this);
        break;
    case CommandAction::Website:
        openUrl(WebsiteUrl());
        break;
    case CommandAction::Feedback:
        openUrl(FeedbackUrl());
        break;
    case CommandAction::UserGuide: {
        // The manual is optional: nothing happens when it is not installed.
        const QString page = AppPaths::resource(u"help/index.html"_s);
        if (QFile::exists(page))
            openUrl(QUrl::fromLocalFile(page));
        break;
    }
    case CommandAction::Exit:
        // close() goes through closeEvent, so exit asks for confirmation and offers the exit
        // window.
        close();
        break;
    }
}

void Tt_main::openWindow(const Command &command)
{
    const CommandGuard &guard = command.guard;
    // The guard's right and its refusal text are passed together to OpenWindow with the target and
    // mode.
    OpenWindow(m_ctx, this, command.target, command.opening, {guard.right, guard.refusal()});
}

void Tt_main::openUrl(const QUrl &url)
{
    m_ctx.launcher().openUrl(url);
}

bool Tt_main::startSession()
{
    Session &session = m_ctx.session();
    // A copy taken before the login, so the operator can be put back if nobody is admitted.
    const Session previous = session;
    try {
        const bool reminders = m_ctx.config().startupReminders();
        // Before the first build m_startupSwitch does not exist yet; it is set again after
        // ensureBuilt below.
        if (m_built)
            m_startupSwitch->setChecked(reminders);
        setWindowTitle(captionText());

        std::unique_ptr<QDialog> login = m_ctx.windows().create(u"Tt_login"_s, m_ctx, {}, this);
        // Thrown into the catch below, which logs it and shows the start-up error; the session
        // stays as it was.
        if (!login)
            throw std::runtime_error("the login window is not installed");
        const int result = login->exec();
        // The login dialog is destroyed before the main window is built or shown.
        login.reset();
        // Kept for changeOperator, which ends the program when it is set.
        m_quitChosen = result == Tt_login::QuitProgram;
        // Returning here skips ensureBuilt, so a first start that ends at the login never builds
        // the window.
        if (m_quitChosen)
            return false;
        ensureBuilt();
        m_startupSwitch->setChecked(reminders);
        const bool admitted = result == QDialog::Accepted;
        if (!admitted) {
            // Leaving the login keeps who was working, on the file they were working on.
            session.userId = previous.userId;
            session.userName = previous.userName;
            session.dataPath = previous.dataPath;
            // Only these three fields are put back; others the login changed, such as
            // loginReachedDatabase after a refused password, stay as set.
            ReturnToSessionFile(m_ctx.db(), session);
        }

        // Every login, admitted or not, starts from the default view with availability rechecked
        // against the registry.
        resetNavigation();
        updateAvailability();
        showSession();
        // Asked only when this login admitted someone, not when the previous operator was kept.
        if (admitted && session.initialPassword)
            askForNewPassword();
        // Reminders need both the config switch and a logged-in session; otherwise the grids are
        // emptied so an earlier operator's rows do not remain.
        if (reminders && session.loggedIn())
            loadReminders();
        else
            clearReminders();
    } catch (const std::exception &e) {
        LogFailure(e);
        m_ctx.prompt().info(this, kTip, kStartupError);
    }
    // Also reached after an exception, returning whatever session is left.
    return session.loggedIn();
}

void Tt_main::askForNewPassword()
{
    // Asked at every login with the initial password; "否" puts it off until the next one.
    if (m_ctx.prompt().question(this,
                                kTip,
                                u"您还在使用初始密码，任何人都能以您的身份登录。\n"
                                "为了数据安全，请现在修改密码。（选“否”本次登录暂不修改）"_s)
        != Prompt::Answer::Yes)
        return;
    // A registry without the password window makes Yes do nothing.
    if (std::unique_ptr<QDialog> w = m_ctx.windows().create(u"Tt_mm"_s, m_ctx, {}, this))
        w->exec();
}

void Tt_main::changeOperator()
{
    // While the main window is hidden, closing the login must not count as closing the program.
    const bool quitOnClose = QApplication::quitOnLastWindowClosed();
    // Restored right after startSession, whatever the login's outcome.
    QApplication::setQuitOnLastWindowClosed(false);
    hide();
    startSession();
    QApplication::setQuitOnLastWindowClosed(quitOnClose);
    // "退出" in the login ends the program through the signal; the window stays hidden.
    if (m_quitChosen) {
        emit programEndRequested();
        return;
    }
    show();
}

void Tt_main::loadReminders()
{
    // The birthday rows are built in the same column order as the model's seven headers.
    const QDate today = m_ctx.clock().now().date();
    QList<QStringList> schedule = ScheduleRows(m_ctx.db(), today);
    QList<QStringList> birthdays;
    for (const BirthdayMember &m : UpcomingBirthdays(m_ctx.db(), today)) {
        birthdays.append({m.level,
                          m.card,
                          m.name,
                          m.sex,
                          m.birthDate.toString(kDateFormat),
                          m.since.toString(kDateFormat),
                          m.remark});
    }
    m_scheduleModel->setRows(std::move(schedule));
    m_birthdayModel->setRows(std::move(birthdays));
    // The footer counts the rows the model now holds.
    m_birthdayFooter->setText(u"记录:"_s + QString::number(m_birthdayModel->rowCount()));
}

void Tt_main::reloadSchedule()
{
    // Does nothing while logged out or with reminders switched off, matching what startSession
    // shows.
    if (!m_ctx.session().loggedIn() || !m_ctx.config().startupReminders())
        return;
    m_scheduleModel->setRows(ScheduleRows(m_ctx.db(), m_ctx.clock().today()));
}

void Tt_main::clearReminders()
{
    // Empty row lists leave the headers in place with no rows.
    m_scheduleModel->setRows({});
    m_birthdayModel->setRows({});
    m_birthdayFooter->setText(u"记录:0"_s);
}

void Tt_main::showSession()
{
    const Session &s = m_ctx.session();
    // Panel 0 changes only while someone is logged in; otherwise it keeps its last text.
    if (s.loggedIn())
        m_panels[0]->setText(QString::number(s.userId));
    m_panels[1]->setText(u"操作员:"_s + s.userName);
    m_panels[3]->setText(s.dataPath);
    m_panels[3]->setToolTip(s.dataPath);
    // Every session change also rereads the backup age for the current data file.
    refreshBackupAge();
}

void Tt_main::tick()
{
    // Runs every second; with 300 seconds between reads the backup age is refreshed at most once
    // every five minutes, e.g. at 10:00:00 and next at 10:05:00.
    m_panels[2]->setText(m_ctx.clock().now().toString(kDateTimeFormat));
    // The backup folder is read again every few minutes: a backup made meanwhile shows.
    if (!m_backupAgeAt.isValid() || m_backupAgeAt.secsTo(m_ctx.clock().now()) >= 300)
        refreshBackupAge();
}

void Tt_main::resetNavigation()
{
    // The start view: only the fixed function buttons, no query list, no report centre and no help
    // box.
    for (QPushButton *b : std::as_const(m_navDependent))
        b->hide();
    m_queryList->hide();
    m_reportCentre->hide();
    m_functionPanel->show();
    for (QWidget *box : std::as_const(m_helpBoxes))
        box->hide();
    // The reminder tabs and the switch appear only when the config has reminders on.
    const bool reminders = m_ctx.config().startupReminders();
    m_reminderPanel->setVisible(reminders);
    m_switchPanel->setVisible(reminders);
}

void Tt_main::navigate(Section section)
{
    m_reminderPanel->hide();
    m_switchPanel->hide();
    // Stays null for Reports, so every navigation-dependent button is hidden there.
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
    // m_buttons.key(b) gives the caption b was stored under, trailing blanks included, which is
    // the form the section lists hold.
    for (QPushButton *b : std::as_const(m_navDependent))
        b->setVisible(shown && shown->contains(m_buttons.key(b)));
    m_reportCentre->setVisible(section == Section::Reports);
    m_functionPanel->setVisible(true);

    // The query list: all seven for sales, the two bill buttons for members, none otherwise.
    const bool sales = section == Section::Sales;
    const bool members = section == Section::Members;
    m_queryList->setVisible(sales || members);
    // Indices follow kQueryButtons: under members only indices 0 and 1, the two bill buttons, are
    // shown.
    for (int i = 0; i < kQueryButtons.size(); ++i)
        m_buttons.value(kQueryButtons[i])->setVisible(sales || (members && i < 2));
}

void Tt_main::showHelp(const QString &caption)
{
    QWidget *box = m_helpBoxes.value(caption);
    if (!box) {
        // A window asked for a box the help table does not have (the help table test over every
        // window's caption keeps this from happening).
        qCWarning(lcMain).noquote() << "no help box:" << caption;
        return;
    }
    // Sized here as well, since HelpAreaWidget stretches boxes only when the area itself is
    // resized.
    box->setGeometry(m_helpArea->rect());
    box->show();
    // Raised so it covers the links and any other box still shown.
    box->raise();
}

void Tt_main::hideHelp(const QString &caption)
{
    // An unknown caption is ignored here without the warning showHelp gives.
    if (QWidget *box = m_helpBoxes.value(caption))
        box->hide();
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

QWidget *Tt_main::helpBox(const QString &caption) const
{
    return m_helpBoxes.value(caption);
}

QLabel *Tt_main::statusPanel(int index) const
{
    // value() gives null for an index outside the six panels.
    return m_panels.value(index);
}

QTableView *Tt_main::scheduleGrid() const
{
    return m_scheduleGrid;
}

QTableView *Tt_main::birthdayGrid() const
{
    return m_birthdayGrid;
}

QLabel *Tt_main::birthdayFooter() const
{
    return m_birthdayFooter;
}

void Tt_main::closeEvent(QCloseEvent *event)
{
    // Any answer but Yes keeps the window open.
    const auto answer = m_ctx.prompt().question(
        this, kQuitCaption, u"您确认退出本软件吗?"_s, Prompt::Buttons::OkCancel);
    if (answer != Prompt::Answer::Yes) {
        event->ignore();
        return;
    }
    // The exit window offers a backup before the program ends.
    if (std::unique_ptr<QDialog> exitWindow = m_ctx.windows().create(u"Tt_tcxt"_s, m_ctx, {}, this))
        exitWindow->exec();
    // Accepted whether or not the exit window is installed.
    event->accept();
}

} // namespace mv
