#pragma once

#include <memory>

#include "ui/context/f_base_1.h"

class QPushButton;

namespace Ui {
class Tt_rzjy;
}

namespace mv {

// "校验营业日志": recomputes the money journal's chain and compares the bills, bookings and
// members it names, against the heads of the handover slips and the automatic backups. Runs
// once when opened and again on "校验"; shows what it found in plain words. Reads only: a
// journal found tampered with does not stop the shop.
class Tt_rzjy : public Tt_base_1
{
    Q_OBJECT
public:
    explicit Tt_rzjy(AppContext &ctx, QWidget *parent = nullptr);
    ~Tt_rzjy() override;

    void verify();

private:
    std::unique_ptr<Ui::Tt_rzjy> m_ui;
    QPushButton *m_copyHead = nullptr;
    QString m_headHash;
};

} // namespace mv
