/*
 * Holds a row of controls for choosing a search mode, typing a search text and picking fuzzy or
 * exact matching. setModes fills the list from SearchMode captions. The current mode's integer
 * flag drives two things: whether the input method is enabled, and a key filter on the text box
 * that lets only digits be typed. Enter in the text box emits searchRequested. An operator's mode
 * choice clears the text and emits modeChosen, while setModes and setCurrentMode change the mode
 * silently.
 */
#include "ui/widgets/searchstrip.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

using namespace Qt::StringLiterals;

namespace mv {

SearchStrip::SearchStrip(QWidget *parent)
    : QWidget(parent)
    , m_modeList(new QComboBox(this))
    , m_text(new QLineEdit(this))
    , m_fuzzy(new QRadioButton(u"模糊查询"_s, this))
    , m_exact(new QRadioButton(u"精确查询"_s, this))
{
    m_modeList->setObjectName(u"cbb2"_s);
    m_text->setObjectName(u"cxtxtdt1"_s);
    m_text->setMinimumWidth(140);
    m_fuzzy->setObjectName(u"rb1"_s);
    m_exact->setObjectName(u"rb2"_s);
    // Fuzzy is the default. exact() reads only m_exact, so "not exact" means fuzzy.
    m_fuzzy->setChecked(true);
    auto *group = new QButtonGroup(this);
    group->addButton(m_fuzzy);
    group->addButton(m_exact);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *modeLabel = new QLabel(u"查询方式:"_s, this);
    modeLabel->setBuddy(m_modeList);
    auto *textLabel = new QLabel(u"编码"_s, this);
    textLabel->setBuddy(m_text);
    layout->addWidget(modeLabel);
    layout->addWidget(m_modeList);
    layout->addWidget(textLabel);
    layout->addWidget(m_text);
    layout->addWidget(m_fuzzy);
    layout->addWidget(m_exact);

    m_text->installEventFilter(this);
    // QComboBox::activated fires only on the operator's choice, not on setCurrentIndex, so
    // modeChosen reports only picks made by hand.
    connect(m_modeList, &QComboBox::activated, this, [this](int index) {
        updateInputMethod();
        m_text->clear();
        m_text->setFocus();
        emit modeChosen(index);
    });
}

void SearchStrip::setModes(const QList<SearchMode> &modes)
{
    m_modes = modes;
    // An empty list leaves index -1, and integerMode() is then false.
    const QSignalBlocker block(m_modeList);
    m_modeList->clear();
    for (const SearchMode &m : modes)
        m_modeList->addItem(m.caption);
    m_modeList->setCurrentIndex(modes.isEmpty() ? -1 : 0);
    updateInputMethod();
}

int SearchStrip::currentMode() const
{
    return m_modeList->currentIndex();
}

void SearchStrip::setCurrentMode(int index)
{
    const QSignalBlocker block(m_modeList);
    m_modeList->setCurrentIndex(index);
    updateInputMethod();
}

int SearchStrip::modeIndex(const QString &caption) const
{
    // Returns the first mode with that caption, or -1 when there is none.
    for (int i = 0; i < m_modes.size(); ++i)
        if (m_modes.at(i).caption == caption)
            return i;
    return -1;
}

bool SearchStrip::integerMode() const
{
    const int index = currentMode();
    // The bounds check covers -1 (no modes or nothing selected).
    return index >= 0 && index < m_modes.size() && m_modes.at(index).integer;
}

QString SearchStrip::text() const
{
    return m_text->text().trimmed();
}

bool SearchStrip::exact() const
{
    return m_exact->isChecked();
}

void SearchStrip::updateInputMethod()
{
    // An input method would bypass the key filter with composed text.
    m_text->setAttribute(Qt::WA_InputMethodEnabled, !integerMode());
}

bool SearchStrip::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses on the text box are handled here; everything else goes to the base filter.
    if (watched != m_text || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // Enter is consumed in every mode, so the line edit never sees it.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        emit searchRequested();
        return true;
    }
    if (!integerMode())
        return false;
    // Only typed characters are filtered, as the digits-only rule is about what is typed:
    // cursor and delete keys keep working. Pasting with the keyboard is a typed control
    // character and is swallowed like any other.
    if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete)
        return false;
    if (key->matches(QKeySequence::Paste))
        return true;
    const QString typed = key->text();
    if (typed.isEmpty())
        return false;
    // A single digit such as "7" passes, while "a", "-" or multi-character text is swallowed. Keys
    // without text, such as the arrows or Home, returned false above and keep working.
    return !(typed.size() == 1 && typed.at(0) >= u'0' && typed.at(0) <= u'9');
}

} // namespace mv
