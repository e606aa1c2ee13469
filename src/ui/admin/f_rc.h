#pragma once

#include <memory>
#include <optional>

#include <QList>

#include "core/data/sqltext.h"
#include "ui/context/f_base_1.h"

class QMenu;

namespace Ui {
class Tt_rc;
}

namespace mv {

class DataGrid;
class ListTools;
class PeriodBar;

// The schedule: reminder times and what to do, listed for a period, with new, edit and delete.
// Mode 1 lists today; mode 2 is the reminder popup, listing the entries that have just fallen
// due.
class Tt_rc : public Tt_base_1
{
    Q_OBJECT
public:
    // The opening modes.
    enum Mode : int { Today = 1, Reminder = 2 };

    Tt_rc(AppContext &ctx, int mode, QWidget *parent = nullptr);
    ~Tt_rc() override;

    // Mode 2: the entries to list, as the reminder check found them. Without them the popup
    // lists the entries of the current second.
    void setAlarmEntries(QList<qint64> ids);

    DataGrid *grid() const;
    PeriodBar *periodBar() const;
    QMenu *printMenu() const;
    // The entry of the grid's current row; 0 when the list is empty.
    qint64 currentEntryId() const;

    // "查询": the entries of the period in the pickers.
    void search();

protected:
    void firstShown() override;

private:
    void showList(const SqlStatement &statement, qint64 selectId = 0);
    void addEntry();
    void editEntry();
    void deleteEntry();

    std::unique_ptr<Ui::Tt_rc> m_ui;
    ListTools *m_tools = nullptr;
    SqlStatement m_statement; // what the grid shows
    std::optional<QList<qint64>> m_alarmEntries;
};

} // namespace mv
