// The floor of start-up: the plainest Qt Widgets program that shows a Chinese login dialog in the
// program's font, ending the moment the dialog has painted itself (as the program does with
// MORVIQUE_EXIT_AT_LOGIN). bench_startup runs it beside the program.
#include <cstdio>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFont>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

class Login : public QDialog
{
protected:
    void paintEvent(QPaintEvent *event) override
    {
        QDialog::paintEvent(event);
        std::fflush(nullptr);
        _exit(0);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QFont font(u"Noto Sans CJK SC"_s);
    font.setPixelSize(12);
    QApplication::setFont(font);
    Login login;
    login.setWindowTitle(u"系统登录"_s);
    auto *form = new QFormLayout(&login);
    auto *user = new QComboBox;
    user->addItem(u"系统管理员"_s);
    form->addRow(u"用户:"_s, user);
    auto *password = new QLineEdit;
    password->setEchoMode(QLineEdit::Password);
    form->addRow(u"密码:"_s, password);
    form->addRow(new QPushButton(u"登录"_s));
    login.show();
    return QApplication::exec();
}
