#pragma once

#include <functional>
#include <optional>

#include <QDate>
#include <QList>

#include "core/catalogue/slipline.h"
#include "core/data/sqltext.h"
#include "core/reports/columns.h"
#include "ui/context/f_base_1.h"
#include "ui/widgets/pickers.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QVBoxLayout;

namespace mv {

class Config;
class DataGrid;
struct SlipMember;

// What the sale window and the return window have in common: the member and slip fields, the
// entry line with its lookup modes and the catalogue picker, the slip grid with its totals, the
// three options, the member and guide pickers, and the line commands (edit, delete). Each window
// says how it differs in a Shape and builds its own command column.
class PosSlipWindow : public Tt_base_1
{
    Q_OBJECT
public:
    // Where a window keeps its options and lookup mode in config.ini.
    struct Options
    {
        bool (Config::*print)() const;
        void (Config::*setPrint)(bool);
        bool (Config::*voice)() const;
        void (Config::*setVoice)(bool);
        bool (Config::*drawer)() const;
        void (Config::*setDrawer)(bool);
        QString (Config::*lookup)() const;
        void (Config::*setLookup)(const QString &);
    };
    struct Shape
    {
        SlipKind kind = SlipKind::Sale;
        QString titleSuffix;  // after the unit name: "-POS零售出库单"
        QString addCaption;   // the add button: "加入零售单"
        QString pickedPrefix; // the label of a picked item: "正在销售商品：["
        QList<ColumnSpec> columns;
        GoodsPick goodsPicker = GoodsPick::ForSale; // the catalogue, member list and user list
        MemberPick memberPicker = MemberPick::ForSale;
        GuidePick guidePicker = GuidePick::ForSale;
        bool lastBill = false; // the footer shows 上笔小计 and 上笔找零
        Options options;
    };
    // A command that opens another window by its registry name, behind a right.
    struct NamedCommand
    {
        QString caption;
        QString window;
        WindowOpening opening;
        QString right;
        QString refusal;
        QString shortcut;
    };

    ~PosSlipWindow() override;

    // Fills the member fields (a picked member, a retrieved held slip); empty clears them.
    void showMember(const std::optional<SlipMember> &member);
    // Reads the slip and its totals again.
    void reloadSlip();

    // The texts a posting and its receipt read.
    QString card() const;
    QString memo() const;
    QString guide() const;
    QString memberName() const;
    QString memberPoints() const;
    QDate businessDate() const;
    bool printReceipt() const;
    bool openDrawer() const;
    bool announce() const;

protected:
    PosSlipWindow(AppContext &ctx, int mode, Shape shape, QWidget *parent);

    // The command column: a button (with its F-key) or a command opening a named window,
    // disabled with the "not installed" tip when the window is not registered. Two a row.
    QPushButton *
    addCommand(const QString &caption, const std::function<void()> &slot, const QString &key = {});
    QPushButton *addNamedCommand(const NamedCommand &command);
    // The last buttons ("退出") and the stretch under them.
    void finishCommands(const QList<QPushButton *> &extra = {});
    // The button Enter on an empty code moves to when the slip has lines.
    void setPostButton(QPushButton *button)
    {
        m_post = button;
    }
    // The slip's context menu: edit, delete and void, then what the window adds.
    QMenu *slipMenu() const
    {
        return m_menu;
    }

    // Opens a named window; one working on the slip's member gets the card. The slip is read
    // again afterwards (returns and the like change it behind the window's back).
    void openNamed(const QString &name,
                   const WindowOpening &opening,
                   const QString &right,
                   const QString &refusal);
    void kickDrawer();
    // Clears the member fields, the memo (when asked) and the guide after a posting.
    void clearAfterPosting(bool memoToo);
    void setGuide(const QString &name);
    qint64 currentLineId() const;
    int lineCount() const
    {
        return m_lines;
    }

    // Hooks for the window.
    // The lookup before the catalogue opens (the sale's scanner path); true when it handled it.
    virtual bool lookupAtOnce(int mode);
    // A line was added at this unit price text.
    virtual void lineAdded(const QString &priceText);
    // After a named window closed.
    virtual void namedClosed();
    // F11.
    virtual void voidSlip() = 0;

    // Reads the options and the slip left from an earlier run; a window that does more at
    // opening calls this first.
    void firstShown() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    QVBoxLayout *rootLayout() const
    {
        return m_root;
    }
    QLineEdit *codeBox() const
    {
        return m_code;
    }
    QLineEdit *memberBox() const
    {
        return m_member;
    }
    QLineEdit *memoBox() const
    {
        return m_memo;
    }
    QLabel *totalLabel() const
    {
        return m_total;
    }
    QLabel *lastTotalLabel() const
    {
        return m_lastTotal;
    }
    QLabel *lastChangeLabel() const
    {
        return m_lastChange;
    }
    DataGrid *grid() const
    {
        return m_grid;
    }
    QLabel *titleLabel() const
    {
        return m_title;
    }

    void applyColours();
    void editLine();
    void deleteLine();

private:
    void buildLayout();
    void loadOptions();
    void lookup();
    void codeEntered();
    void addLine();
    void memberNameChanged(const QString &text);
    void pickMember();
    void pickGuide();
    void refreshTotals();
    void clearEntry();
    void placeCommand(QPushButton *button);

    Shape m_shape;
    QVBoxLayout *m_root = nullptr;
    QLabel *m_title = nullptr;
    QLineEdit *m_member = nullptr;
    QLineEdit *m_level = nullptr;
    QLineEdit *m_card = nullptr;
    QLineEdit *m_points = nullptr;
    QLineEdit *m_discount = nullptr;
    QLineEdit *m_wallet = nullptr;
    QLineEdit *m_uses = nullptr;
    QLineEdit *m_guide = nullptr;
    QDateEdit *m_date = nullptr;
    QLineEdit *m_memo = nullptr;
    QComboBox *m_lookup = nullptr;
    QLineEdit *m_code = nullptr;
    QLineEdit *m_quantity = nullptr;
    QLineEdit *m_price = nullptr;
    QLabel *m_picked = nullptr;
    QLabel *m_total = nullptr;
    QLabel *m_count = nullptr;
    QLabel *m_lastTotal = nullptr;
    QLabel *m_lastChange = nullptr;
    QCheckBox *m_print = nullptr;
    QCheckBox *m_voice = nullptr;
    QCheckBox *m_drawer = nullptr;
    QPushButton *m_find = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_post = nullptr;
    QWidget *m_commands = nullptr;
    QGridLayout *m_commandGrid = nullptr;
    int m_commandCount = 0;
    DataGrid *m_grid = nullptr;
    QMenu *m_menu = nullptr;

    qint64 m_pickedId = 0;
    int m_lines = 0;
    bool m_fillingMember = false;
    bool m_loading = false;
};

} // namespace mv
