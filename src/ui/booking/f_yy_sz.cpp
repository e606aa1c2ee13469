/*
 * Edits booking settings for one stylist at a time, plus one shared list of cancel and no-show
 * reasons. build lays out the widgets and fills the stylist box and the reason text from the
 * database. Choosing a stylist runs loadStylist, which refills the seven weekday rows and the
 * block list for that stylist. Each save button writes one part through core for the stylist
 * currently in the box, then reloads or reports. Database calls run inside guarded, and success
 * prompts appear only when guarded reports success.
 */
#include "ui/booking/f_yy_sz.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "core/booking/booking.h"
#include "core/data/clock.h"
#include "core/fielderror.h"
#include "ui/context/appcontext.h"
#include "ui/context/captions.h"

using namespace Qt::StringLiterals;

namespace mv {

Tt_yy_sz::Tt_yy_sz(AppContext &ctx, int mode, QWidget *parent)
    : Tt_base_1(ctx, parent)
{
    setMode(mode);
    setObjectName(u"Tt_yy_sz"_s);
    setWindowTitle(u"预约设置"_s);
    build();
    // build adds the stylists before any signal is connected, so the first stylist's hours and
    // blocks are loaded here explicitly.
    loadStylist();
}

void Tt_yy_sz::build()
{
    auto *root = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    auto *pick = new QHBoxLayout;
    pick->addWidget(new QLabel(u"员工"_s, this));
    m_stylist = new QComboBox(this);
    m_stylist->setObjectName(u"stylist"_s);
    // With no stylists the box stays empty, and stylist() then reads an invalid item and yields 0.
    guarded([&] {
        for (const Stylist &s : AllStylists(context().db()))
            m_stylist->addItem(s.name, s.userId);
    });
    pick->addWidget(m_stylist, 1);
    left->addLayout(pick);

    auto *hours = new QGroupBox(u"工作时间"_s, this);
    auto *grid = new QGridLayout(hours);
    const QStringList names = {
        u"周一"_s, u"周二"_s, u"周三"_s, u"周四"_s, u"周五"_s, u"周六"_s, u"周日"_s};
    // Row d holds weekday d + 1, Monday first, which is the numbering loadStylist uses as weekday
    // - 1 and saveHours sends back.
    for (int d = 0; d < 7; ++d) {
        auto *day = new QCheckBox(names.at(d), hours);
        day->setObjectName(u"day"_s + QString::number(d + 1));
        // New rows default to 09:00–18:00; loadStylist overwrites only the days the stylist has
        // stored hours for.
        auto *from = new QTimeEdit(QTime(9, 0), hours);
        from->setObjectName(u"from"_s + QString::number(d + 1));
        from->setDisplayFormat(u"HH:mm"_s);
        auto *to = new QTimeEdit(QTime(18, 0), hours);
        to->setObjectName(u"to"_s + QString::number(d + 1));
        to->setDisplayFormat(u"HH:mm"_s);
        grid->addWidget(day, d, 0);
        grid->addWidget(from, d, 1);
        grid->addWidget(new QLabel(u"至"_s, hours), d, 2);
        grid->addWidget(to, d, 3);
        m_days << day;
        m_from << from;
        m_to << to;
    }
    auto *saveHoursButton = new QPushButton(u"保存工作时间"_s, hours);
    saveHoursButton->setObjectName(u"saveHours"_s);
    grid->addWidget(saveHoursButton, 7, 0, 1, 4);
    left->addWidget(hours);

    auto *blocks = new QGroupBox(u"停约时段（休假、休息）"_s, this);
    auto *bl = new QVBoxLayout(blocks);
    m_blocks = new QListWidget(blocks);
    m_blocks->setObjectName(u"blocks"_s);
    bl->addWidget(m_blocks);
    auto *brow = new QHBoxLayout;
    // The block editors start on today by the application clock, 12:00 to 13:00.
    const QDateTime now = context().clock().now();
    m_blockFrom = new QDateTimeEdit(QDateTime(now.date(), QTime(12, 0)), blocks);
    m_blockFrom->setObjectName(u"blockFrom"_s);
    m_blockFrom->setDisplayFormat(u"yyyy-MM-dd HH:mm"_s);
    m_blockTo = new QDateTimeEdit(QDateTime(now.date(), QTime(13, 0)), blocks);
    m_blockTo->setObjectName(u"blockTo"_s);
    m_blockTo->setDisplayFormat(u"yyyy-MM-dd HH:mm"_s);
    m_blockNote = new QLineEdit(blocks);
    m_blockNote->setObjectName(u"blockNote"_s);
    m_blockNote->setPlaceholderText(u"说明"_s);
    brow->addWidget(m_blockFrom);
    brow->addWidget(m_blockTo);
    brow->addWidget(m_blockNote);
    bl->addLayout(brow);
    auto *bbuttons = new QHBoxLayout;
    auto *add = new QPushButton(u"添加停约"_s, blocks);
    add->setObjectName(u"addBlock"_s);
    auto *remove = new QPushButton(u"删除停约"_s, blocks);
    remove->setObjectName(u"deleteBlock"_s);
    bbuttons->addWidget(add);
    bbuttons->addWidget(remove);
    bl->addLayout(bbuttons);
    left->addWidget(blocks);
    root->addLayout(left);

    auto *right = new QVBoxLayout;
    right->addWidget(new QLabel(u"取消/爽约原因（每行一个）"_s, this));
    m_reasons = new QPlainTextEdit(this);
    m_reasons->setObjectName(u"reasons"_s);
    guarded([&] {
        m_reasons->setPlainText(BookingReasons(context().db()).join(u'\n'));
    });
    right->addWidget(m_reasons, 1);
    auto *saveReasonsButton = new QPushButton(u"保存原因"_s, this);
    saveReasonsButton->setObjectName(u"saveReasons"_s);
    right->addWidget(saveReasonsButton);
    auto *exit = new QPushButton(u"退出"_s, this);
    exit->setObjectName(u"exit"_s);
    right->addWidget(exit);
    root->addLayout(right);

    // Signals are connected only after the combo box is filled, so adding the first item does not
    // trigger loadStylist during build.
    connect(m_stylist, &QComboBox::currentIndexChanged, this, &Tt_yy_sz::loadStylist);
    connect(saveHoursButton, &QPushButton::clicked, this, &Tt_yy_sz::saveHours);
    connect(add, &QPushButton::clicked, this, &Tt_yy_sz::addBlock);
    connect(remove, &QPushButton::clicked, this, &Tt_yy_sz::deleteBlock);
    connect(saveReasonsButton, &QPushButton::clicked, this, &Tt_yy_sz::saveReasons);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
}

qint64 Tt_yy_sz::stylist() const
{
    // Reads the user id stored as item data; with no stylists it yields 0.
    return m_stylist->currentData().toLongLong();
}

void Tt_yy_sz::selectStylist(qint64 userId)
{
    // An unknown id leaves the selection unchanged; a changed index reloads through the
    // currentIndexChanged connection.
    const int at = m_stylist->findData(userId);
    if (at >= 0)
        m_stylist->setCurrentIndex(at);
}

void Tt_yy_sz::loadStylist()
{
    guarded([&] {
        // Every day is unchecked first so days missing from the stored hours end unchecked; their
        // time editors keep whatever they showed before.
        for (int d = 0; d < 7; ++d)
            m_days.at(d)->setChecked(false);
        for (const WorkHours &h : LoadWorkHours(context().db(), stylist())) {
            // Stored weekdays run 1 to 7, so weekday - 1 indexes the row built for that day.
            m_days.at(h.weekday - 1)->setChecked(true);
            m_from.at(h.weekday - 1)->setTime(h.from);
            m_to.at(h.weekday - 1)->setTime(h.to);
        }
        m_blocks->clear();
        const QDate today = context().clock().today();
        // Blocks are listed from a week before today up to a year ahead; each item keeps its block
        // id in UserRole for deleteBlock.
        for (const BlockedPeriod &b :
             LoadBlocks(context().db(), stylist(), today.addDays(-7), today.addDays(365))) {
            auto *item =
                new QListWidgetItem(b.from.toString(u"yyyy-MM-dd HH:mm"_s) + u" 至 "_s
                                    + b.to.toString(u"yyyy-MM-dd HH:mm"_s) + u"  "_s + b.note);
            item->setData(Qt::UserRole, b.id);
            m_blocks->addItem(item);
        }
    });
}

void Tt_yy_sz::saveHours()
{
    QList<WorkHours> hours;
    // Only checked days are sent; e.g. Monday and Saturday checked give two entries, weekdays 1
    // and 6, with their editors' times.
    for (int d = 0; d < 7; ++d)
        if (m_days.at(d)->isChecked())
            hours << WorkHours{d + 1, m_from.at(d)->time(), m_to.at(d)->time()};
    try {
        if (guarded([&] {
                SaveWorkHours(context().db(), stylist(), hours);
            }))
            context().prompt().info(this, kTip, m_stylist->currentText() + u"的工作时间已保存"_s);
    } catch (const UserError &e) {
        context().prompt().info(this, kTip, e.message());
    }
}

void Tt_yy_sz::addBlock()
{
    try {
        if (guarded([&] {
                // The first field is 0 for a block not yet stored; the stylist, both editor times
                // and the note fill the rest.
                AddBlock(context().db(),
                         {0,
                          stylist(),
                          m_blockFrom->dateTime(),
                          m_blockTo->dateTime(),
                          m_blockNote->text()});
            })) {
            // On success the note is cleared but the times stay, and the whole stylist view
            // reloads so the new block appears in the list.
            m_blockNote->clear();
            loadStylist();
        }
    } catch (const UserError &e) {
        context().prompt().info(this, kTip, e.message());
    }
}

void Tt_yy_sz::deleteBlock()
{
    QListWidgetItem *item = m_blocks->currentItem();
    // With no selected item there is nothing to delete, so the user is asked to pick a block
    // first.
    if (!item) {
        context().prompt().info(this, kTip, u"请先选中要删除的停约时段"_s);
        return;
    }
    if (context().prompt().question(this, kTip, u"确定删除选中的停约时段吗？"_s)
        != Prompt::Answer::Yes)
        return;
    if (guarded([&] {
            // The id comes from the UserRole data loadStylist stored on the item.
            DeleteBlock(context().db(), item->data(Qt::UserRole).toLongLong());
        }))
        loadStylist();
}

void Tt_yy_sz::saveReasons()
{
    if (guarded([&] {
            // Lines are split on newlines as typed, then the box is refilled from what core
            // returns, so the text shows the list as stored.
            SaveBookingReasons(context().db(), m_reasons->toPlainText().split(u'\n'));
            m_reasons->setPlainText(BookingReasons(context().db()).join(u'\n'));
        }))
        context().prompt().info(this, kTip, u"原因已保存"_s);
}

} // namespace mv
