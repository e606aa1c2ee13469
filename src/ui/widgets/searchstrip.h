#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QRadioButton;

namespace mv {

// One search mode of a query window: the caption in the list and the column it searches.
struct SearchMode
{
    QString caption;      // "按[代号]"
    QString column;       // "goodsid"
    bool integer = false; // the text is a whole number: digits only, bound as an integer
};

// The search strip: "查询方式:" (cbb2), "编码" (cxtxtdt1), "模糊查询" (rb1, checked at start) and
// "精确查询" (rb2). Enter in the box asks for the search; in an integer mode the box accepts only
// digits, Backspace and Enter. Choosing a mode clears the box and gives it the focus.
class SearchStrip : public QWidget
{
    Q_OBJECT
public:
    explicit SearchStrip(QWidget *parent = nullptr);

    void setModes(const QList<SearchMode> &modes);
    const QList<SearchMode> &modes() const
    {
        return m_modes;
    }
    int currentMode() const;
    // Selects a mode as the program does (no modeChosen, the box is left alone).
    void setCurrentMode(int index);
    // The index of the mode with this caption, or -1.
    int modeIndex(const QString &caption) const;
    bool integerMode() const;

    // The search text with leading and trailing blanks removed.
    QString text() const;
    bool exact() const;

    QComboBox *modeList() const
    {
        return m_modeList;
    }
    QLineEdit *textBox() const
    {
        return m_text;
    }

signals:
    void searchRequested();
    // The operator chose a mode in the list.
    void modeChosen(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateInputMethod();
    QList<SearchMode> m_modes;
    QComboBox *m_modeList;
    QLineEdit *m_text;
    QRadioButton *m_fuzzy;
    QRadioButton *m_exact;
};

} // namespace mv
