/*
 * Rebuilds the drop-down from its source each time the popup opens, keeping the text shown.
 */
#include "ui/catalogue/refillcombobox.h"

namespace mv {

void RefillComboBox::refill()
{
    if (!m_source)
        return;
    const QString shown = currentText();
    // Blocks signals so clearing and refilling do not report index changes.
    const QSignalBlocker block(this);
    clear();
    addItems(m_source());
    setCurrentIndex(findText(shown));
    if (isEditable())
        setEditText(shown);
}

void RefillComboBox::showPopup()
{
    refill();
    QComboBox::showPopup();
}

} // namespace mv
