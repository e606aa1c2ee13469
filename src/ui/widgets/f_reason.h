#pragma once

#include <memory>
#include <optional>

#include <QString>

#include "ui/context/f_base_1.h"

namespace Ui {
class Tt_reason;
}

namespace mv {

// The short reason the till asks for where the money journal wants one (the drawer opened without
// a sale, a return): the owner's common reasons to pick from, or free text. "确定" (Enter) with a
// reason accepts; "取消" or Esc gives none, and the caller leaves things as they were.
class Tt_reason : public Tt_base_1
{
    Q_OBJECT
public:
    Tt_reason(AppContext &ctx, const QString &question, QWidget *parent = nullptr);
    ~Tt_reason() override;

    QString reason() const;

private:
    void confirm();
    std::unique_ptr<Ui::Tt_reason> m_ui;
};

// Asks with Tt_reason; none when the cashier cancelled.
std::optional<QString> AskReason(AppContext &ctx, QWidget *parent, const QString &question);

} // namespace mv
