/*
 * Collects one booking's client, start text, note and service lines and hands them to core's
 * SaveBooking. startNew or edit primes the form; the member and service pickers are separate
 * windows created by name, and each picked service becomes a table row whose offset follows the
 * previous row's end. readLines turns the rows into BookingLineInput values, throwing FieldError
 * for a non-integer minute cell, and save maps such errors back to widgets. m_id, m_memberId and
 * m_defaultStylist carry state between these calls, and typing in the name box resets the member
 * to a walk-in.
 */
#include "ui/booking/f_yy_wh.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/admin/rights.h"
#include "core/data/clock.h"
#include "core/data/datetime.h"
#include "core/fielderror.h"
#include "ui/catalogue/f_goods_info.h"
#include "ui/context/appcontext.h"
#include "ui/context/captions.h"
#include "ui/widgets/fielderrors.h"
#include "ui/widgets/pickers.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// Column order of the service table; it must match the header labels set in build.
enum Col { kService, kStylist, kOffset, kDuration, kProcessing };

// Parses a minutes cell, ignoring surrounding spaces: " 45 " gives 45, while "1.5" or an empty
// cell throws FieldError keyed by field so save can point at the table.
int ReadMinutes(const QString &text, const QString &field, const QString &label)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok)
        throw FieldError(field, label + u"必须是整数分钟"_s);
    return v;
}

} // namespace

Tt_yy_wh::Tt_yy_wh(AppContext &ctx, int mode, QWidget *parent)
    : Tt_base_1(ctx, parent)
{
    setMode(mode);
    setObjectName(u"Tt_yy_wh"_s);
    setWindowTitle(u"预约"_s);
    build();
}

Tt_yy_wh::~Tt_yy_wh() = default;

void Tt_yy_wh::build()
{
    auto *root = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    auto *client = new QHBoxLayout;
    m_name = new QLineEdit(this);
    m_name->setObjectName(u"name"_s);
    m_name->setPlaceholderText(u"散客姓名，或按F2选择会员"_s);
    auto *pick = new QPushButton(u"选会员(F2)"_s, this);
    pick->setObjectName(u"pickMember"_s);
    client->addWidget(m_name, 1);
    client->addWidget(pick);
    form->addRow(u"顾客"_s, client);
    m_record = new QLabel(this);
    m_record->setObjectName(u"record"_s);
    form->addRow(QString(), m_record);
    m_phone = new QLineEdit(this);
    m_phone->setObjectName(u"phone"_s);
    form->addRow(u"电话"_s, m_phone);
    m_start = new QLineEdit(this);
    m_start->setObjectName(u"start"_s);
    m_start->setPlaceholderText(u"2026-05-04 09:30"_s);
    form->addRow(u"预约时间"_s, m_start);
    m_note = new QLineEdit(this);
    m_note->setObjectName(u"note"_s);
    form->addRow(u"备注"_s, m_note);
    auto *codeRow = new QHBoxLayout;
    m_code = new QLineEdit(this);
    m_code->setObjectName(u"code"_s);
    m_code->setPlaceholderText(u"项目拼音码或名称，回车选择"_s);
    auto *add = new QPushButton(u"添加项目(F3)"_s, this);
    add->setObjectName(u"addService"_s);
    auto *remove = new QPushButton(u"删除项目"_s, this);
    remove->setObjectName(u"removeService"_s);
    codeRow->addWidget(m_code, 1);
    codeRow->addWidget(add);
    codeRow->addWidget(remove);
    form->addRow(u"服务项目"_s, codeRow);
    root->addLayout(form);

    // Five columns, one per Col value, starting with no rows.
    m_lines = new QTableWidget(0, 5, this);
    m_lines->setObjectName(u"lines"_s);
    m_lines->setHorizontalHeaderLabels(
        {u"项目"_s, u"员工"_s, u"开始(分)"_s, u"时长(分)"_s, u"等待(分)"_s});
    m_lines->horizontalHeader()->setSectionResizeMode(kService, QHeaderView::Stretch);
    m_lines->setColumnWidth(kStylist, 110);
    m_lines->setMinimumSize(560, 160);
    root->addWidget(m_lines, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_save = new QPushButton(u"保存(F10)"_s, this);
    m_save->setObjectName(u"save"_s);
    auto *close = new QPushButton(u"退出"_s, this);
    close->setObjectName(u"close"_s);
    buttons->addWidget(m_save);
    buttons->addWidget(close);
    root->addLayout(buttons);

    connect(pick, &QPushButton::clicked, this, &Tt_yy_wh::pickMember);
    connect(add, &QPushButton::clicked, this, &Tt_yy_wh::pickService);
    connect(remove, &QPushButton::clicked, this, &Tt_yy_wh::removeService);
    connect(m_save, &QPushButton::clicked, this, &Tt_yy_wh::save);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // textEdited fires only for user typing, not for setText, so setMember and edit keep their
    // member id.
    connect(m_name, &QLineEdit::textEdited, this, [this] {
        // Typing a name makes the client a walk-in.
        m_memberId = 0;
        m_record->clear();
    });
    // Enter in the code box is handled in eventFilter.
    m_code->installEventFilter(this);
    guarded([&] {
        // Stylists are read once here; every row's stylist box is filled from this copy.
        m_stylists = AllStylists(context().db());
    });
}

void Tt_yy_wh::startNew(qint64 stylistId, const QDateTime &start)
{
    m_id = 0;
    // The first service line added goes to this stylist; later lines follow the line before them.
    m_defaultStylist = stylistId;
    m_start->setText(start.toString(u"yyyy-MM-dd HH:mm"_s));
    m_name->setFocus();
}

void Tt_yy_wh::edit(const Booking &booking)
{
    m_id = booking.id;
    m_memberId = booking.memberId;
    m_name->setText(booking.name);
    m_phone->setText(booking.phone);
    m_start->setText(booking.start.toString(u"yyyy-MM-dd HH:mm"_s));
    m_note->setText(booking.note);
    // Rows come back with their stored stylist, offset, duration and processing minutes rather
    // than catalogue defaults.
    for (const BookingLine &l : booking.lines)
        addRow(l.goodsId, l.goods, l.stylistId, l.offset, l.duration, l.processing);
    // A table emptied later and refilled defaults to the first stored line's stylist.
    if (!booking.lines.isEmpty())
        m_defaultStylist = booking.lines.first().stylistId;
    showRecord();
}

void Tt_yy_wh::setMember(qint64 memberId, const QString &name, const QString &phone)
{
    m_memberId = memberId;
    m_name->setText(name);
    // An empty phone keeps what is already typed, so pickMember, which passes none, leaves the
    // phone box as it is.
    if (!phone.isEmpty())
        m_phone->setText(phone);
    showRecord();
}

void Tt_yy_wh::showRecord()
{
    // Walk-ins have member id 0 and get a blank record line.
    if (m_memberId <= 0) {
        m_record->clear();
        return;
    }
    guarded([&] {
        const MemberBookingRecord r = MemberRecord(context().db(), m_memberId);
        m_record->setText(u"会员：按约到店 "_s + QString::number(r.kept) + u" 次，爽约 "_s
                          + QString::number(r.noShows) + u" 次"_s);
    });
}

void Tt_yy_wh::pickMember()
{
    std::unique_ptr<QDialog> window =
        context().windows().create(u"Tt_member"_s, context(), MemberPick::ForSale, this);
    auto *picker = dynamic_cast<MemberPicker *>(window.get());
    if (!picker) {
        context().prompt().info(this, kTip, u"该功能暂不可用"_s);
        return;
    }
    // The typed name seeds the member search.
    picker->setSearchText(m_name->text().trimmed());
    if (window->exec() != QDialog::Accepted || !picker->pickedMember())
        return;
    // The booking takes the member's phone when none is typed.
    const PickedMember m = *picker->pickedMember();
    setMember(m.memberId, m.name, {});
    m_code->setFocus();
}

void Tt_yy_wh::pickService()
{
    std::unique_ptr<QDialog> window =
        context().windows().create(u"Tt_goods_info"_s, context(), GoodsPick::ForSale, this);
    auto *picker = qobject_cast<Tt_goods_info *>(window.get());
    if (!picker) {
        context().prompt().info(this, kTip, u"该功能暂不可用"_s);
        return;
    }
    // The trimmed code text seeds the catalogue lookup.
    picker->setLookup({1, m_code->text().trimmed(), {}});
    if (window->exec() == QDialog::Accepted && picker->pickedGoods())
        addService(picker->pickedGoods()->goodsid, picker->pickedGoods()->name);
    // The code box is emptied and refocused whether or not an item was picked, ready for the next
    // code.
    m_code->clear();
    m_code->setFocus();
}

void Tt_yy_wh::addService(qint64 goodsId, const QString &name)
{
    ServiceTimes t;
    if (!guarded([&] {
            t = LoadServiceTimes(context().db(), goodsId);
        }))
        return;
    // Items without a positive booking duration are refused with a message naming the item.
    if (t.duration <= 0) {
        context().prompt().info(
            this, kTip, u"“"_s + name + u"”不接受预约：请先在收费项目中设定它的预约时长"_s);
        return;
    }
    // The next service starts when the one before it ends.
    int offset = 0;
    qint64 stylist = m_defaultStylist;
    const int rows = m_lines->rowCount();
    if (rows > 0) {
        // If any row holds a non-integer minute cell, readLines throws and the list counts as
        // empty, so the new line starts at offset 0 with the default stylist.
        const QList<BookingLineInput> before = [&] {
            try {
                return readLines();
            } catch (const FieldError &) {
                return QList<BookingLineInput>{};
            }
        }();
        if (!before.isEmpty()) {
            // E.g. a last line at offset 30 with duration 45 gives the new line offset 75 on the
            // same stylist; processing minutes are not added.
            offset = before.last().offset + before.last().duration;
            stylist = before.last().stylistId;
        }
    }
    addRow(goodsId, name, stylist, offset, t.duration, t.processing);
}

void Tt_yy_wh::addRow(
    qint64 goodsId, const QString &name, qint64 stylistId, int offset, int duration, int processing)
{
    const int row = m_lines->rowCount();
    m_lines->insertRow(row);
    auto *service = new QTableWidgetItem(name);
    service->setData(Qt::UserRole, goodsId);
    // The service name is read-only; the goods id rides in UserRole for readLines.
    service->setFlags(service->flags() & ~Qt::ItemIsEditable);
    m_lines->setItem(row, kService, service);
    auto *stylists = new QComboBox(m_lines);
    stylists->setObjectName(u"stylist"_s + QString::number(row));
    for (const Stylist &s : std::as_const(m_stylists))
        stylists->addItem(s.name, s.userId);
    const int at = stylists->findData(stylistId);
    // A stylist id not in the list, such as 0, falls back to the first stylist.
    stylists->setCurrentIndex(at >= 0 ? at : 0);
    m_lines->setCellWidget(row, kStylist, stylists);
    m_lines->setItem(row, kOffset, new QTableWidgetItem(QString::number(offset)));
    m_lines->setItem(row, kDuration, new QTableWidgetItem(QString::number(duration)));
    m_lines->setItem(row, kProcessing, new QTableWidgetItem(QString::number(processing)));
    // Selecting the new row lets removeService act on it without a click.
    m_lines->setCurrentCell(row, kService);
}

void Tt_yy_wh::removeService()
{
    const int row = m_lines->currentRow();
    // currentRow is -1 with no current row, which removes nothing.
    if (row >= 0)
        m_lines->removeRow(row);
}

QList<BookingLineInput> Tt_yy_wh::readLines() const
{
    QList<BookingLineInput> out;
    for (int r = 0; r < m_lines->rowCount(); ++r) {
        BookingLineInput l;
        // Each row is expected to come from addRow, so the service item and the QComboBox in the
        // stylist cell exist.
        l.goodsId = m_lines->item(r, kService)->data(Qt::UserRole).toLongLong();
        l.stylistId =
            static_cast<QComboBox *>(m_lines->cellWidget(r, kStylist))->currentData().toLongLong();
        // The first unreadable cell throws, so a partly read list is never returned.
        l.offset = ReadMinutes(m_lines->item(r, kOffset)->text(), u"offset"_s, u"开始(分)"_s);
        l.duration = ReadMinutes(m_lines->item(r, kDuration)->text(), u"duration"_s, u"时长"_s);
        l.processing =
            ReadMinutes(m_lines->item(r, kProcessing)->text(), u"processing"_s, u"等待时间"_s);
        out << l;
    }
    return out;
}

void Tt_yy_wh::save()
{
    BookingInput in;
    in.id = m_id;
    in.memberId = m_memberId;
    in.name = m_name->text();
    in.phone = m_phone->text();
    in.start = m_start->text();
    in.note = m_note->text();
    // Maps FieldError field names to the widget to highlight: line errors point at the code box,
    // stylist and minute errors at the table.
    const FieldBoxes boxes = {{u"name"_s, m_name},
                              {u"start"_s, m_start},
                              {u"lines"_s, m_code},
                              {u"stylist"_s, m_lines},
                              {u"offset"_s, m_lines},
                              {u"duration"_s, m_lines},
                              {u"processing"_s, m_lines}};
    try {
        // Lines are read before the save loop, so a bad cell reaches the FieldError handler
        // without calling core.
        in.lines = readLines();
        // At most two tries: the first without leave to book outside hours, the second with it
        // once the operator agrees.
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                bool done = guarded([&] {
                    m_saved = SaveBooking(
                        context().db(), context().session(), context().clock().now(), in);
                });
                if (done)
                    accept();
                // Both outcomes of guarded end here; only an OutsideHours throw reaches the next
                // iteration.
                return;
            } catch (const OutsideHours &e) {
                bool mayWaive = false;
                guarded([&] {
                    // Waiving needs the booking settings right; without it the message is shown
                    // and nothing is saved.
                    mayWaive = MayUse(context().db(), context().session(), kBookingSettingsRight);
                });
                if (!mayWaive) {
                    context().prompt().info(this, kTip, e.message());
                    return;
                }
                if (context().prompt().question(this, kTip, e.message() + u"\n仍然预约吗？"_s)
                    != Prompt::Answer::Yes)
                    return;
                // The retry sends the same input with the outside-hours flag set.
                in.allowOutsideHours = true;
            }
        }
    } catch (const FieldError &e) {
        ShowFieldError(context(), this, e, boxes);
    } catch (const UserError &e) {
        context().prompt().info(this, kTip, e.message());
    }
}

// F2, F3 and F10 match the button captions; other keys go to the base class.
void Tt_yy_wh::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_F2:
        pickMember();
        return;
    case Qt::Key_F3:
        pickService();
        return;
    case Qt::Key_F10:
        save();
        return;
    default:
        Tt_base_1::keyPressEvent(event);
    }
}

bool Tt_yy_wh::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_code && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter on an empty code box with at least one line moves on to Save; otherwise it
            // opens the catalogue, even with empty text while the table is empty.
            if (m_code->text().trimmed().isEmpty() && m_lines->rowCount() > 0)
                m_save->setFocus();
            else
                pickService();
            // The key is consumed so it goes no further than this filter.
            return true;
        }
    }
    return Tt_base_1::eventFilter(watched, event);
}

} // namespace mv
