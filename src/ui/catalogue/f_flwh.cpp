/*
 * Maintains one category tree and picks from it. The mode chooses the category kind, and a
 * CategoryEditor drives the tree, the name, parent and remark boxes and the add, change and delete
 * buttons. This window adds only choosing: choose() stores the text of the current selected node
 * and accepts, or rejects when nothing is selected. pickedCategory() therefore stays empty unless
 * the dialog was accepted through choose().
 */
#include "ui/catalogue/f_flwh.h"

#include <QKeyEvent>

#include "ui/context/appcontext.h"
#include "ui/widgets/categorypanel.h"
#include "ui/widgets/categorytree.h"
#include "ui_f_flwh.h"

using namespace Qt::StringLiterals;

namespace mv {

// Modes 1 and 4 share the department tree, and 3 and 8 have their own; mode 5 and any unlisted
// mode fall to item categories.
CategoryKind Tt_flwh::KindOfMode(int mode)
{
    switch (mode) {
    case Departments:
    case DepartmentsOfUsers:
        return CategoryKind::Departments;
    case CustomerClasses:
        return CategoryKind::CustomerClasses;
    case Stores:
        return CategoryKind::Stores;
    default:
        return CategoryKind::ItemClasses;
    }
}

Tt_flwh::Tt_flwh(AppContext &ctx, int mode, QWidget *parent)
    : Tt_base_1(ctx, parent)
    , m_ui(std::make_unique<Ui::Tt_flwh>())
    , m_kind(KindOfMode(mode))
{
    setMode(mode);
    m_ui->setupUi(this);
    const CategoryTableInfo &table = CategoryTable(m_kind);
    setWindowTitle(table.caption);
    m_ui->lblName->setText(table.nameLabel);
    m_ui->lblParent->setText(table.parentLabel);

    CategoryEditor::Parts parts;
    parts.tree = m_ui->tv1;
    parts.name = m_ui->edt11;
    parts.parent = m_ui->edt17;
    parts.remark = m_ui->edt18;
    parts.add = m_ui->btnAdd;
    parts.edit = m_ui->btnEdit;
    parts.remove = m_ui->btnDelete;
    m_editor = new CategoryEditor(ctx, m_kind, parts, this);
    m_editor->setExpandOnLoad(true);
    connect(m_editor,
            &CategoryEditor::nodeClicked,
            this,
            [this, prefix = table.clickPrefix](QTreeWidgetItem *item) {
                m_ui->lblInfo->setText(prefix + item->text(0));
            });
    connect(m_ui->tv1, &QTreeWidget::itemDoubleClicked, this, &Tt_flwh::choose);
    connect(m_ui->btnChoose, &QPushButton::clicked, this, &Tt_flwh::choose);
    connect(m_ui->btnExit, &QPushButton::clicked, this, &QDialog::reject);
    m_ui->tv1->installEventFilter(this);

    m_editor->reload();
}

Tt_flwh::~Tt_flwh() = default;

CategoryTree *Tt_flwh::tree() const
{
    return m_ui->tv1;
}

bool Tt_flwh::eventFilter(QObject *watched, QEvent *event)
{
    // A typed key in the tree chooses the node; the arrows, Tab and Esc keep their usual work.
    if (watched == m_ui->tv1 && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Keys with empty text, such as the arrows, fall through; Enter carries text, so it
        // chooses too.
        const bool typed = !key->text().isEmpty() && key->key() != Qt::Key_Escape
                           && key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab;
        if (typed) {
            choose();
            return true;
        }
    }
    return Tt_base_1::eventFilter(watched, event);
}

void Tt_flwh::choose()
{
    const QTreeWidgetItem *item = m_ui->tv1->currentItem();
    // A current item that is not selected counts as no choice, and the window closes as rejected.
    if (!item || !item->isSelected()) {
        reject();
        return;
    }
    m_picked = item->text(0);
    accept();
}

} // namespace mv
