#pragma once

#include <QWidget>

class QLabel;
class QTimer;

namespace mv {

// The small borderless window that long operations show with one line of text.
class TFrmWait : public QWidget
{
    Q_OBJECT
public:
    // Shows the shared wait window with `text` over `parent` (created on first use); an empty
    // text stops the animation and hides it.
    static void showText(QWidget *parent, const QString &text);
    static TFrmWait *instance();

    QString text() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    explicit TFrmWait(QWidget *parent);
    QLabel *m_label = nullptr;
    QTimer *m_timer = nullptr;
    int m_step = 0;
};

// Shows the wait window for the lifetime of the object, and always hides it again.
class WaitScope
{
public:
    WaitScope(QWidget *parent, const QString &text)
    {
        TFrmWait::showText(parent, text);
    }
    ~WaitScope()
    {
        TFrmWait::showText(nullptr, QString());
    }
    WaitScope(const WaitScope &) = delete;
    WaitScope &operator=(const WaitScope &) = delete;
};

} // namespace mv
