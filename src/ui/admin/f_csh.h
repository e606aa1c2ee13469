#pragma once

#include <functional>
#include <memory>

#include "ui/context/f_base_1.h"

class QPushButton;

namespace Ui {
class Tt_csh;
}

namespace mv {

class DataGrid;
struct LogStamp;

// Data initialisation: empties the data file wholly or in parts, each operation confirmed, run in
// one transaction and recorded in the operation log, which the second tab shows.
class Tt_csh : public Tt_base_1
{
    Q_OBJECT
public:
    explicit Tt_csh(AppContext &ctx, QWidget *parent = nullptr);
    ~Tt_csh() override;

    DataGrid *logGrid() const;

protected:
    void firstShown() override;

private:
    struct Operation
    {
        QString question;
        QString waitText;
        QString success;
        QString failure;
        std::function<void(const LogStamp &)> run;
    };
    void connectOperation(QPushButton *button, Operation operation);
    void runOperation(const Operation &operation);
    void loadLog();

    std::unique_ptr<Ui::Tt_csh> m_ui;
};

} // namespace mv
