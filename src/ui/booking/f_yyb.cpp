/*
 * Shows the booking book: a DayView grid of stylist columns for one day, or of seven dates for one
 * stylist in week view, with a side panel describing the current cell. reload pulls columns and
 * bookings from core for the date in m_date and hands them to the view, and most actions then
 * reload and reselect the booking they touched. Buttons and function keys change the current
 * booking's status, checkout turns arrived bookings into a sale window, and drags in the view
 * arrive as move or stretch requests that may need an outside-hours waiver. Booking edits open
 * Tt_yy_wh, and the page reloads afterwards.
 */
#include "ui/booking/f_yyb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/admin/rights.h"
#include "core/booking/booking.h"
#include "core/data/clock.h"
#include "core/fielderror.h"
#include "core/pos/slip.h"
#include "ui/booking/dayview.h"
#include "ui/booking/f_yy_list.h"
#include "ui/booking/f_yy_wh.h"
#include "ui/context/appcontext.h"
#include "ui/context/captions.h"
#include "ui/context/windowopener.h"
#include "ui/pos/posslipwindow.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// Shown by setStatus and checkout when no booking is under the cursor.
const QString kNoBooking = u"请先选中一个预约"_s;

} // namespace

Tt_yyb::Tt_yyb(AppContext &ctx, int mode, QWidget *parent)
    : Tt_base_1(ctx, parent)
{
    setMode(mode);
    setObjectName(u"Tt_yyb"_s);
    setWindowTitle(u"预约簿"_s);
    build();
    // m_loading stops the dateChanged handler from reloading while the first date is set, so
    // reload runs once, explicitly, below.
    m_loading = true;
    m_date->setDate(context().clock().now().date());
    m_loading = false;
    reload();
    // The current cell starts at the present hour on today's page.
    const QTime now = context().clock().now().time();
    // Rows are tried top down in the first column until one starts at or after the current hour;
    // e.g. at 14:37 the cursor stops on the first row at 14:00 or later, or on the last row if
    // none does.
    for (int r = 0; r < m_view->rowCount(); ++r) {
        m_view->setCurrent(0, r);
        if (m_view->currentTime().time() >= QTime(now.hour(), 0))
            break;
    }
}

Tt_yyb::~Tt_yyb() = default;

void Tt_yyb::build()
{
    auto *root = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    // Toolbar buttons take no focus, so keyboard focus stays on the day view for its keys.
    const auto button = [&](const QString &name, const QString &text, QLayout *into) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setFocusPolicy(Qt::NoFocus);
        into->addWidget(b);
        return b;
    };
    top->addWidget(new QLabel(u"日期"_s, this));
    m_date = new QDateEdit(this);
    m_date->setObjectName(u"bookDate"_s);
    m_date->setDisplayFormat(u"yyyy-MM-dd dddd"_s);
    m_date->setCalendarPopup(true);
    top->addWidget(m_date);
    QPushButton *before = button(u"dayBefore"_s, u"前一天(PgUp)"_s, top);
    QPushButton *after = button(u"dayAfter"_s, u"后一天(PgDn)"_s, top);
    QPushButton *today = button(u"today"_s, u"今天"_s, top);
    top->addWidget(new QLabel(u"刻度"_s, this));
    m_slot = new QComboBox(this);
    m_slot->setObjectName(u"slotMinutes"_s);
    // Slot lengths of 10, 15 and 30 minutes; index 1 selects 15.
    for (int m : {10, 15, 30})
        m_slot->addItem(QString::number(m) + u"分钟"_s, m);
    m_slot->setCurrentIndex(1);
    m_slot->setFocusPolicy(Qt::NoFocus);
    top->addWidget(m_slot);
    m_week = new QCheckBox(u"周视图"_s, this);
    m_week->setObjectName(u"weekView"_s);
    m_week->setFocusPolicy(Qt::NoFocus);
    top->addWidget(m_week);
    m_weekStylist = new QComboBox(this);
    m_weekStylist->setObjectName(u"weekStylist"_s);
    m_weekStylist->setFocusPolicy(Qt::NoFocus);
    guarded([&] {
        for (const Stylist &s : AllStylists(context().db()))
            m_weekStylist->addItem(s.name, s.userId);
    });
    top->addWidget(m_weekStylist);
    top->addStretch();
    m_search = new QLineEdit(this);
    m_search->setObjectName(u"search"_s);
    m_search->setPlaceholderText(u"会员卡号/姓名/拼音/电话"_s);
    top->addWidget(m_search);
    QPushButton *findButton = button(u"find"_s, u"查找(F3)"_s, top);
    root->addLayout(top);

    auto *body = new QHBoxLayout;
    m_view = new DayView(this);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(u"dayScroll"_s);
    m_scroll->setWidget(m_view);
    m_scroll->setWidgetResizable(false);
    m_scroll->setMinimumSize(800, 520);
    body->addWidget(m_scroll, 1);

    auto *side = new QVBoxLayout;
    m_details = new QLabel(this);
    m_details->setObjectName(u"details"_s);
    m_details->setWordWrap(true);
    m_details->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_details->setMinimumWidth(220);
    m_details->setMinimumHeight(170);
    m_details->setFrameShape(QFrame::StyledPanel);
    side->addWidget(m_details);
    side->addWidget(new QLabel(u"取消/爽约原因"_s, this));
    m_reason = new QComboBox(this);
    m_reason->setObjectName(u"reason"_s);
    m_reason->setEditable(true);
    // A blank first item lets setStatus reset the reason with index 0 after use.
    m_reason->addItem(QString());
    guarded([&] {
        m_reason->addItems(BookingReasons(context().db()));
    });
    side->addWidget(m_reason);
    auto *grid = new QGridLayout;
    int cell = 0;
    // Command buttons fill a two-column grid left to right, row by row.
    const auto command = [&](const QString &name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setFocusPolicy(Qt::NoFocus);
        grid->addWidget(b, cell / 2, cell % 2);
        ++cell;
        return b;
    };
    QPushButton *open = command(u"open"_s, u"预约/打开(Enter)"_s);
    QPushButton *confirm = command(u"confirm"_s, u"确认(F5)"_s);
    QPushButton *arrive = command(u"arrive"_s, u"到店(F6)"_s);
    QPushButton *serve = command(u"serve"_s, u"服务中(F7)"_s);
    QPushButton *noShow = command(u"noShow"_s, u"爽约(F8)"_s);
    QPushButton *cancel = command(u"cancel"_s, u"取消预约(Del)"_s);
    QPushButton *pay = command(u"checkout"_s, u"结账(F9)"_s);
    QPushButton *tomorrow = command(u"tomorrow"_s, u"明日预约"_s);
    QPushButton *sheet = command(u"daySheet"_s, u"日程表打印"_s);
    QPushButton *settings = command(u"settings"_s, u"预约设置"_s);
    QPushButton *exit = command(u"exit"_s, u"退出"_s);
    side->addLayout(grid);
    side->addStretch();
    body->addLayout(side);
    root->addLayout(body, 1);

    // Each date change reloads, including those from setDay; setting an unchanged date emits
    // nothing and so reloads nothing.
    connect(m_date, &QDateEdit::dateChanged, this, [this] {
        if (!m_loading)
            reload();
    });
    connect(before, &QPushButton::clicked, this, [this] {
        // In week view the buttons step a week, otherwise a day.
        setDay(day().addDays(m_week->isChecked() ? -7 : -1));
    });
    connect(after, &QPushButton::clicked, this, [this] {
        setDay(day().addDays(m_week->isChecked() ? 7 : 1));
    });
    connect(today, &QPushButton::clicked, this, [this] {
        setDay(context().clock().now().date());
    });
    connect(m_slot, &QComboBox::currentIndexChanged, this, [this] {
        // The view is resized to its new size hint because the scroll area does not resize its
        // widget.
        m_view->setSlotMinutes(m_slot->currentData().toInt());
        m_view->resize(m_view->sizeHint());
    });
    connect(m_week, &QCheckBox::toggled, this, [this] {
        reload();
    });
    // The stylist choice only matters in week view.
    connect(m_weekStylist, &QComboBox::currentIndexChanged, this, [this] {
        if (m_week->isChecked())
            reload();
    });
    connect(findButton, &QPushButton::clicked, this, &Tt_yyb::find);
    connect(m_search, &QLineEdit::returnPressed, this, &Tt_yyb::find);
    connect(m_view, &DayView::currentChanged, this, [this] {
        // Scrolls so the current cell stays visible with a margin, then refreshes the side panel.
        const QRect shown = m_view->cellRect(m_view->currentColumn(), m_view->currentRow());
        m_scroll->ensureVisible(shown.center().x(), shown.center().y(), 40, 60);
        showDetails();
    });
    connect(m_view, &DayView::activated, this, &Tt_yyb::openCurrent);
    connect(m_view, &DayView::moveRequested, this, &Tt_yyb::move);
    connect(m_view, &DayView::stretchRequested, this, &Tt_yyb::stretch);
    connect(open, &QPushButton::clicked, this, &Tt_yyb::openCurrent);
    connect(confirm, &QPushButton::clicked, this, [this] {
        setStatus(kConfirmed);
    });
    connect(arrive, &QPushButton::clicked, this, [this] {
        setStatus(kArrived);
    });
    connect(serve, &QPushButton::clicked, this, [this] {
        setStatus(kInService);
    });
    connect(noShow, &QPushButton::clicked, this, [this] {
        setStatus(kNoShow);
    });
    connect(cancel, &QPushButton::clicked, this, [this] {
        setStatus(kCancelled);
    });
    connect(pay, &QPushButton::clicked, this, &Tt_yyb::checkout);
    connect(tomorrow, &QPushButton::clicked, this, [this] {
        openList(Tt_yy_list::Tomorrow);
    });
    connect(sheet, &QPushButton::clicked, this, [this] {
        openList(Tt_yy_list::Day);
    });
    connect(settings, &QPushButton::clicked, this, [this] {
        OpenWindow(context(),
                   this,
                   u"Tt_yy_sz"_s,
                   {},
                   {kBookingSettingsRight,
                    RefusalText(RefusalWording::Administrator, kBookingSettingsRight)});
        // Settings may change hours or stylists, so the page reloads after the window returns.
        reload();
        m_view->setFocus();
    });
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    m_view->setFocus();
}

QDate Tt_yyb::day() const
{
    return m_date->date();
}

void Tt_yyb::setDay(const QDate &d)
{
    m_date->setDate(d); // reloads
}

void Tt_yyb::reload()
{
    guarded([&] {
        Db &db = context().db();
        QList<DayView::Column> columns;
        QList<Booking> bookings;
        // Week view needs at least one stylist; with none it falls back to the day layout.
        if (m_week->isChecked() && m_weekStylist->count() > 0) {
            const qint64 stylist = m_weekStylist->currentData().toLongLong();
            // Monday of the shown week: dayOfWeek is 1 for Monday to 7 for Sunday, so a Wednesday
            // steps back 2 days and a Sunday back 6.
            const QDate monday = day().addDays(1 - day().dayOfWeek());
            const QList<WorkHours> hours = LoadWorkHours(db, stylist);
            for (int i = 0; i < 7; ++i) {
                DayView::Column c;
                c.stylistId = stylist;
                c.date = monday.addDays(i);
                c.title = c.date.toString(u"MM-dd ddd"_s);
                // Stored weekdays use the same 1 to 7 numbering as QDate::dayOfWeek; a date
                // without stored hours keeps the column's default hours.
                for (const WorkHours &h : hours)
                    if (h.weekday == c.date.dayOfWeek())
                        c.hours = h;
                columns << c;
            }
            bookings = StylistBookings(db, stylist, monday, monday.addDays(6));
        } else {
            // Day view shows only the stylists core lists for that day, each with that day's
            // hours.
            for (const Stylist &s : DayStylists(db, day()))
                columns << DayView::Column{s.userId, day(), s.name, s.hours};
            bookings = DayBookings(db, day());
        }
        m_view->setContent(columns, bookings);
    });
    // Runs even if loading failed, so the panel matches whatever the view now holds.
    showDetails();
}

void Tt_yyb::showDetails()
{
    const qint64 id = m_view->currentBooking();
    const Booking *b = nullptr;
    // Looks the current booking up among the view's loaded bookings; an id not found, such as 0
    // for an empty cell, falls through to the free-cell text.
    for (const Booking &x : m_view->bookings())
        if (x.id == id)
            b = &x;
    if (!b) {
        const DayView::Column *c = m_view->current();
        // A null current column means the page has no columns, and the text points the user to the
        // booking settings.
        m_details->setText(c ? c->title + u"\n"_s
                                   + m_view->currentTime().toString(u"yyyy-MM-dd HH:mm"_s)
                                   + u"\n空闲：按回车预约"_s
                             : u"这一天没有上班的员工。\n请在“预约设置”中设定工作时间。"_s);
        return;
    }
    QString text = b->name + (b->card.isEmpty() ? QString() : u"（"_s + b->card + u"）"_s)
                   + u"\n电话："_s + b->phone + u"\n状态："_s + b->status;
    if (!b->reason.isEmpty())
        text += u"（"_s + b->reason + u"）"_s;
    if (b->bill > 0)
        text += u"\n单据："_s + QString::number(b->bill);
    // Only members have a kept and no-show record; walk-ins have id 0.
    if (b->memberId > 0)
        guarded([&] {
            const MemberBookingRecord r = MemberRecord(context().db(), b->memberId);
            text += u"\n按约到店 "_s + QString::number(r.kept) + u" 次，爽约 "_s
                    + QString::number(r.noShows) + u" 次"_s;
        });
    for (const BookingLine &l : b->lines)
        text += u"\n"_s + l.start.toString(u"HH:mm"_s) + u"-"_s + l.end.toString(u"HH:mm"_s)
                + u" "_s + l.goods + u" "_s + l.stylist;
    if (!b->note.isEmpty())
        text += u"\n备注："_s + b->note;
    m_details->setText(text);
}

void Tt_yyb::openCurrent()
{
    const DayView::Column *column = m_view->current();
    if (!column) {
        context().prompt().info(
            this, kTip, u"这一天没有上班的员工，请先在“预约设置”中设定工作时间"_s);
        return;
    }
    // A processing stretch counts as free, so Enter there starts a new booking at that time
    // instead of opening the existing one.
    const qint64 id = m_view->currentIsProcessing() ? 0 : m_view->currentBooking();
    std::optional<Booking> booking;
    // If the stored booking cannot be loaded, no editor opens.
    if (id > 0 && !guarded([&] {
            booking = LoadBooking(context().db(), id);
        }))
        return;
    std::unique_ptr<QDialog> window =
        OpenWindow(context(), this, u"Tt_yy_wh"_s, {}, {}, [&](QDialog *w) {
            auto *editor = qobject_cast<Tt_yy_wh *>(w);
            if (!editor)
                return;
            if (booking)
                editor->edit(*booking);
            else
                editor->startNew(column->stylistId, m_view->currentTime());
        });
    const auto *editor = qobject_cast<Tt_yy_wh *>(window.get());
    // The page always reloads; a booking saved in the editor is then selected so the cursor lands
    // on it.
    reload();
    if (editor && editor->savedId() > 0)
        m_view->selectBooking(editor->savedId());
    m_view->setFocus();
}

void Tt_yyb::setStatus(const QString &status)
{
    const qint64 id = m_view->currentBooking();
    if (id == 0) {
        context().prompt().info(this, kTip, kNoBooking);
        return;
    }
    // No-show and cancel need a reason and pass it to core; other statuses send an empty one.
    const bool needsReason = status == kNoShow || status == kCancelled;
    if (needsReason && m_reason->currentText().trimmed().isEmpty()) {
        context().prompt().info(this, kTip, u"请先在“取消/爽约原因”中选择或输入原因"_s);
        m_reason->setFocus();
        return;
    }
    // Only cancelling asks for confirmation.
    if (status == kCancelled
        && context().prompt().question(this, kTip, u"确定取消选中的预约吗？"_s)
               != Prompt::Answer::Yes)
        return;
    try {
        guarded([&] {
            SetBookingStatus(
                context().db(), id, status, needsReason ? m_reason->currentText() : QString());
        });
    } catch (const UserError &e) {
        context().prompt().info(this, kTip, e.message());
        return;
    }
    // The reason box returns to its blank first item, so the next no-show or cancel needs a reason
    // chosen again.
    if (needsReason)
        m_reason->setCurrentIndex(0);
    reload();
    m_view->selectBooking(id);
    m_view->setFocus();
}

void Tt_yyb::checkout()
{
    const qint64 id = m_view->currentBooking();
    if (id == 0) {
        context().prompt().info(this, kTip, kNoBooking);
        return;
    }
    // The till right is checked before anything is read, and the same gate is passed on to the
    // sale window.
    const RightGate till{u"顾客消费"_s, RefusalText(RefusalWording::Manager, u"顾客消费"_s)};
    if (!PassGate(context(), this, till))
        return;
    QList<qint64> ids{id};
    QList<Booking> family;
    if (!guarded([&] {
            family = FamilyBookings(context().db(), id);
        }))
        return;
    // Other arrived bookings of the same family are offered together; declining checks out only
    // the selected one.
    if (!family.isEmpty()) {
        QStringList names;
        for (const Booking &b : std::as_const(family))
            names << b.name;
        if (context().prompt().question(this,
                                        kTip,
                                        u"同一家庭还有已到店的预约（"_s + names.join(u"、"_s)
                                            + u"），一起结账吗？"_s)
            == Prompt::Answer::Yes)
            for (const Booking &b : std::as_const(family))
                ids << b.id;
    }
    CheckoutResult result;
    std::optional<SlipMember> member;
    try {
        if (!guarded([&] {
                // The member is looked up from the card core returns for the checkout, so the sale
                // window opens with that member shown.
                result = CheckoutBookings(context().db(), ids);
                member = MemberByCard(context().db(), result.card);
            }))
            return;
    } catch (const UserError &e) {
        context().prompt().info(this, kTip, e.message());
        return;
    }
    OpenWindow(context(), this, u"Tt_sale"_s, {}, till, [&](QDialog *w) {
        if (auto *slip = qobject_cast<PosSlipWindow *>(w))
            slip->showMember(member);
    });
    // Reloading shows the bookings' new state after the sale window returns.
    reload();
    m_view->selectBooking(id);
    m_view->setFocus();
}

void Tt_yyb::find()
{
    const QString text = m_search->text().trimmed();
    if (text.isEmpty()) {
        m_search->setFocus();
        return;
    }
    QList<Booking> found;
    if (!guarded([&] {
            // Searches from the shown day on; only the first match is jumped to.
            found = FindBookings(context().db(), text, day());
        }))
        return;
    if (found.isEmpty()) {
        context().prompt().info(this,
                                kTip,
                                u"从"_s + day().toString(u"yyyy-MM-dd"_s) + u"起没有找到“"_s + text
                                    + u"”的预约"_s);
        return;
    }
    // Week view is turned off first so the jump lands on that booking's day page; each step
    // reloads only if it actually changes the page.
    m_week->setChecked(false);
    setDay(found.first().start.date());
    m_view->selectBooking(found.first().id);
    m_view->setFocus();
}

// Runs a change first without the outside-hours waiver; on OutsideHours an operator with the
// booking settings right may confirm, and the change runs again with the waiver. UserError from
// either try is shown, and the page reloads in every case so the view shows what is stored.
void Tt_yyb::runWaivable(const std::function<void(bool)> &change)
{
    try {
        try {
            guarded([&] {
                change(false);
            });
        } catch (const OutsideHours &e) {
            bool mayWaive = false;
            guarded([&] {
                mayWaive = MayUse(context().db(), context().session(), kBookingSettingsRight);
            });
            if (!mayWaive) {
                context().prompt().info(this, kTip, e.message());
            } else if (context().prompt().question(this, kTip, e.message() + u"\n仍然预约吗？"_s)
                       == Prompt::Answer::Yes) {
                guarded([&] {
                    change(true);
                });
            }
        }
    } catch (const UserError &e) {
        context().prompt().info(this, kTip, e.message());
    }
    reload();
}

void Tt_yyb::move(qint64 bookingId, qint64 lineId, qint64 stylistId, const QDateTime &start)
{
    runWaivable([&](bool allow) {
        MoveBookingLine(context().db(),
                        context().session(),
                        context().clock().now(),
                        lineId,
                        stylistId,
                        start,
                        allow);
    });
    // Selecting after the reload inside runWaivable keeps the moved booking under the cursor.
    m_view->selectBooking(bookingId);
}

void Tt_yyb::stretch(qint64 bookingId, qint64 lineId, int duration)
{
    runWaivable([&](bool allow) {
        StretchBookingLine(
            context().db(), context().session(), context().clock().now(), lineId, duration, allow);
    });
    // As with move, the stretched booking is reselected after the reload.
    m_view->selectBooking(bookingId);
}

void Tt_yyb::openList(Tt_yy_list::Mode mode)
{
    // Tomorrow's list always uses the clock's next day; the day list uses the shown date.
    OpenWindow(context(), this, u"Tt_yy_list"_s, mode, {}, [&](QDialog *w) {
        if (auto *list = qobject_cast<Tt_yy_list *>(w))
            list->setDay(mode == Tt_yy_list::Tomorrow ? context().clock().now().date().addDays(1)
                                                      : day());
    });
}

void Tt_yyb::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_F3:
        // F3 first focuses the search box; pressed again there, it searches.
        if (m_search->hasFocus())
            find();
        else
            m_search->setFocus();
        return;
    case Qt::Key_F5:
        setStatus(kConfirmed);
        return;
    case Qt::Key_F6:
        setStatus(kArrived);
        return;
    case Qt::Key_F7:
        setStatus(kInService);
        return;
    case Qt::Key_F8:
        setStatus(kNoShow);
        return;
    case Qt::Key_Delete:
        setStatus(kCancelled);
        return;
    case Qt::Key_F9:
        checkout();
        return;
    case Qt::Key_PageUp:
        // Paging steps a week in week view and a day otherwise, as the toolbar buttons do.
        setDay(day().addDays(m_week->isChecked() ? -7 : -1));
        return;
    case Qt::Key_PageDown:
        setDay(day().addDays(m_week->isChecked() ? 7 : 1));
        return;
    default:
        Tt_base_1::keyPressEvent(event);
    }
}

} // namespace mv
