#pragma once

#include <QComboBox>

namespace mv {

// The member editor's level drop-down: it asks for a fresh list each time it opens, so levels
// added meanwhile in the level list are there.
class LevelBox : public QComboBox
{
    Q_OBJECT
public:
    explicit LevelBox(QWidget *parent = nullptr)
        : QComboBox(parent)
    {}

    void showPopup() override
    {
        emit aboutToShowPopup();
        QComboBox::showPopup();
    }

signals:
    void aboutToShowPopup();
};

} // namespace mv
