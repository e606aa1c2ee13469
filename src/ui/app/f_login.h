#pragma once

#include <memory>

#include <QDialog>

class QTimer;

namespace Ui {
class Tt_login;
}

namespace mv {

class AppContext;

// The login: chooses the data file, looks the operator up while the number is typed, checks the
// password and, when it matches, fills the session and leaves the data file open. Accepted means
// an operator was admitted, QuitProgram that "退出" was chosen; anything else (the window closed
// by other means) leaves the previous session as it was.
class Tt_login : public QDialog
{
    Q_OBJECT
public:
    // The result of exec() when "退出" was chosen: the program ends at once.
    static constexpr int QuitProgram = 2;

    explicit Tt_login(AppContext &ctx, QWidget *parent = nullptr);
    ~Tt_login() override;

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void tick();
    // Opens the data file named in the path box for reading only; shows "连接失败" and answers
    // false on failure.
    bool reopenData();
    void userNumberChanged();
    void pickUser();
    void chooseDataFile();
    // The box was typed into (an address pasted, say): a source that can be used is remembered
    // at once, as a chosen file is; one that cannot (a password in the address) is refused and
    // the box shows the previous source again.
    void dataSourceEdited();
    bool refuseUnusableSource(const QString &source);
    void setClock();
    void openHome();
    void checkVersion();
    void login();

    AppContext &m_ctx;
    std::unique_ptr<Ui::Tt_login> m_ui;
    QTimer *m_timer = nullptr;
    bool m_shown = false;
    // The data source the box held last that was accepted (shown at start, chosen or typed).
    QString m_source;
};

} // namespace mv
