#pragma once

#include <functional>

#include <QComboBox>
#include <QStringList>

namespace mv {

// A drop-down whose list is read afresh every time it opens (categories, guides), so names added
// meanwhile in another window are there.
class RefillComboBox : public QComboBox
{
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void setSource(std::function<QStringList()> source)
    {
        m_source = std::move(source);
    }
    // Refills the list, keeping the text shown.
    void refill();
    void showPopup() override;

private:
    std::function<QStringList()> m_source;
};

} // namespace mv
