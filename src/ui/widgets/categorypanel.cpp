/*
 * CategoryEditor drives a CategoryTree for one CategoryKind, together with name, parent and remark
 * boxes and add, edit and delete buttons. CategoryTreePanel builds those widgets, hides the edit
 * area behind the checkable "分类操作" button and relays the editor's signals. Add and edit take two
 * presses: the first unlocks the boxes and turns the button into a red "保存", and the second saves.
 * The pending state is read from the button's text alone. Clicking a node fills the boxes, and the
 * panel turns that node into a subtree filter. Each successful change reloads the tree, locks the
 * boxes and emits changed.
 */
#include "ui/widgets/categorypanel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/context/appcontext.h"
#include "ui/context/captions.h"
#include "ui/widgets/categorytree.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// This caption is also the pending marker: pending compares a button's text with it.
const QString kSave = u"保存"_s;
// Locked boxes are painted sky blue, and writable ones white.
const QColor kSkyBlue(0xA6, 0xCA, 0xF0);

void Paint(QLineEdit *box, const QColor &colour)
{
    QPalette p = box->palette();
    p.setColor(QPalette::Base, colour);
    box->setPalette(p);
}

} // namespace

CategoryEditor::CategoryEditor(AppContext &ctx,
                               CategoryKind kind,
                               const Parts &parts,
                               QWidget *window)
    : QObject(window)
    , m_ctx(ctx)
    , m_kind(kind)
    , m_parts(parts)
    , m_window(window)
{
    // Each button's original caption is kept in "idleText" for endEdit to restore. autoDefault is
    // off so that Enter in the boxes never presses a button.
    for (QPushButton *b : {parts.add, parts.edit, parts.remove}) {
        b->setAutoDefault(false);
        b->setProperty("idleText", b->text());
    }
    // A click and an activation (Enter or double click) both fill the boxes from the node.
    connect(parts.tree, &QTreeWidget::itemClicked, this, &CategoryEditor::showNode);
    connect(parts.tree, &QTreeWidget::itemActivated, this, &CategoryEditor::showNode);
    connect(parts.add, &QPushButton::clicked, this, &CategoryEditor::addPressed);
    connect(parts.edit, &QPushButton::clicked, this, &CategoryEditor::editPressed);
    connect(parts.remove, &QPushButton::clicked, this, &CategoryEditor::deletePressed);
    for (QLineEdit *box : {parts.name, parts.parent, parts.remark})
        box->installEventFilter(this);
    // The boxes start locked until add or edit is pressed.
    setBoxesWritable(false);
}

void CategoryEditor::reload()
{
    const CategoryTableInfo &t = CategoryTable(m_kind);
    m_parts.tree->load(m_ctx.db(), t.table, t.nameColumn);
    // Unless m_expand is set, the tree is collapsed after every load.
    if (!m_expand)
        m_parts.tree->collapseAll();
    setBoxesWritable(false);
}

bool CategoryEditor::eventFilter(QObject *watched, QEvent *event)
{
    // Enter moves on from box to box, and from the remark to the button waiting for its second
    // press.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == m_parts.name) {
                m_parts.parent->setFocus();
            } else if (watched == m_parts.parent) {
                m_parts.remark->setFocus();
            } else if (watched == m_parts.remark) {
                for (QPushButton *b : {m_parts.add, m_parts.edit})
                    if (pending(b))
                        b->setFocus();
            }
            // Every Enter in the three boxes is swallowed, even when neither button is pending, so
            // it never reaches the dialog.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void CategoryEditor::showNode(QTreeWidgetItem *item)
{
    if (!item)
        return;
    const QString name = item->text(0);
    m_parts.name->setText(name);
    m_parts.remark->setText(CategoryRemark(m_ctx.db(), m_kind, name));
    // A top-level node has no parent, and the parent box is emptied for it.
    m_parts.parent->setText(item->parent() ? item->parent()->text(0) : QString());
    emit nodeClicked(item);
}

bool CategoryEditor::pending(const QPushButton *button) const
{
    return button->text() == kSave;
}

void CategoryEditor::beginEdit(QPushButton *button)
{
    setBoxesWritable(true);
    m_parts.name->setFocus();
    // Changing the text is what marks the button as pending; the red colour only shows it.
    button->setText(kSave);
    button->setStyleSheet(u"color: red;"_s);
}

void CategoryEditor::endEdit(QPushButton *button)
{
    button->setText(button->property("idleText").toString());
    button->setStyleSheet(QString());
    // Only the parent box is cleared. The name and remark keep their text, and the boxes stay
    // writable until the next reload.
    m_parts.parent->clear();
}

void CategoryEditor::setBoxesWritable(bool writable)
{
    for (QLineEdit *box : {m_parts.name, m_parts.parent, m_parts.remark}) {
        box->setReadOnly(!writable);
        Paint(box, writable ? QColor(Qt::white) : kSkyBlue);
    }
}

CategoryFields CategoryEditor::fields() const
{
    return {m_parts.name->text(), m_parts.parent->text(), m_parts.remark->text()};
}

void CategoryEditor::refuse(const CategoryRefusal &refusal, QPushButton *button)
{
    m_ctx.prompt().warning(m_window, kTip, refusal.message());
    // A refusal that keeps editing leaves the button pending, so the operator can correct the
    // boxes and press "保存" again.
    if (!refusal.keepsEditing())
        endEdit(button);
}

void CategoryEditor::done()
{
    reload();
    emit changed();
}

void CategoryEditor::addPressed()
{
    QPushButton *button = m_parts.add;
    if (!pending(button)) {
        beginEdit(button);
        return;
    }
    try {
        // Only a CategoryRefusal is handled here; any other exception leaves the slot.
        AddCategory(m_ctx.db(), m_kind, fields());
    } catch (const CategoryRefusal &r) {
        refuse(r, button);
        return;
    }
    endEdit(button);
    done();
}

void CategoryEditor::editPressed()
{
    QPushButton *button = m_parts.edit;
    if (!pending(button)) {
        // The name before editing identifies the category that RenameOrMoveCategory changes, even
        // after the name box is rewritten.
        m_oldName = m_parts.name->text();
        beginEdit(button);
        return;
    }
    try {
        RenameOrMoveCategory(m_ctx.db(), m_kind, m_oldName, fields());
    } catch (const CategoryRefusal &r) {
        refuse(r, button);
        return;
    }
    endEdit(button);
    done();
}

void CategoryEditor::deletePressed()
{
    try {
        // Delete takes one press and uses whatever the name box holds at that moment.
        DeleteCategory(m_ctx.db(), m_kind, m_parts.name->text());
    } catch (const CategoryRefusal &r) {
        m_ctx.prompt().warning(m_window, kTip, r.message());
        return;
    }
    m_ctx.prompt().info(m_window, kTip, u"\r删除成功"_s);
    done();
}

CategoryTreePanel::CategoryTreePanel(AppContext &ctx, CategoryKind kind, QWidget *parent)
    : QWidget(parent)
    , m_tree(new CategoryTree(this))
    , m_toggle(new QPushButton(u"分类操作"_s, this))
    , m_editArea(new QWidget(this))
    , m_nameLabel(new QLabel(u"分类名称"_s, m_editArea))
    , m_parentLabel(new QLabel(u"上级分类名称"_s, m_editArea))
    , m_remarkLabel(new QLabel(u"备注"_s, m_editArea))
{
    setObjectName(u"categoryPanel"_s);
    m_toggle->setObjectName(u"btnClassOps"_s);
    m_toggle->setCheckable(true);
    m_toggle->setAutoDefault(false);
    m_editArea->setObjectName(u"classEditArea"_s);

    CategoryEditor::Parts parts;
    parts.tree = m_tree;
    parts.name = new QLineEdit(m_editArea);
    parts.parent = new QLineEdit(m_editArea);
    parts.remark = new QLineEdit(m_editArea);
    parts.add = new QPushButton(u"新增"_s, m_editArea);
    parts.edit = new QPushButton(u"修改"_s, m_editArea);
    parts.remove = new QPushButton(u"删除"_s, m_editArea);
    parts.name->setObjectName(u"edt11"_s);
    parts.parent->setObjectName(u"edt17"_s);
    parts.remark->setObjectName(u"edt18"_s);
    parts.add->setObjectName(u"btnClassAdd"_s);
    parts.edit->setObjectName(u"btnClassEdit"_s);
    parts.remove->setObjectName(u"btnClassDelete"_s);

    auto *grid = new QGridLayout(m_editArea);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(m_nameLabel, 0, 0);
    grid->addWidget(parts.name, 0, 1);
    grid->addWidget(m_parentLabel, 1, 0);
    grid->addWidget(parts.parent, 1, 1);
    grid->addWidget(m_remarkLabel, 2, 0);
    grid->addWidget(parts.remark, 2, 1);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {parts.add, parts.edit, parts.remove}) {
        b->setMinimumWidth(48);
        buttons->addWidget(b);
    }
    grid->addLayout(buttons, 3, 0, 1, 2);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tree, 1);
    layout->addWidget(m_toggle);
    layout->addWidget(m_editArea);
    // The edit area stays hidden until the toggle is checked.
    m_editArea->hide();

    // The editor is a child of the panel, and the panel is the window its prompts appear over.
    m_editor = new CategoryEditor(ctx, kind, parts, this);
    connect(m_toggle, &QPushButton::toggled, this, &CategoryTreePanel::setEditingShown);
    connect(m_editor, &CategoryEditor::changed, this, &CategoryTreePanel::changed);
    // A clicked node becomes a filter on that node and everything beneath it.
    connect(m_editor, &CategoryEditor::nodeClicked, this, [this](QTreeWidgetItem *item) {
        emit nodeFilterChosen(CategoryTree::subtree(item));
    });
}

void CategoryTreePanel::reload()
{
    m_editor->reload();
}

bool CategoryTreePanel::editingShown() const
{
    // isHidden answers for the area itself, so the result holds even while the panel is not on
    // screen.
    return !m_editArea->isHidden();
}

void CategoryTreePanel::setEditingShown(bool shown)
{
    m_editArea->setVisible(shown);
    // The blocker stops the toggled signal from calling back in when code, not the button, changes
    // the state; the button's check state still follows.
    const QSignalBlocker block(m_toggle);
    m_toggle->setChecked(shown);
}

// The three captions above the boxes can be renamed after construction; the boxes and buttons stay
// the same.
void CategoryTreePanel::setLabels(const QString &name, const QString &parent, const QString &remark)
{
    m_nameLabel->setText(name);
    m_parentLabel->setText(parent);
    m_remarkLabel->setText(remark);
}

} // namespace mv
