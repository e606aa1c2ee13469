#pragma once

#include <memory>

#include "ui/context/f_base_1.h"

namespace Ui {
class Tt_gyxt;
}

namespace mv {

// About window: product name, version and the vendor's contact lines.
class Tt_gyxt : public Tt_base_1
{
    Q_OBJECT
public:
    explicit Tt_gyxt(AppContext &ctx, QWidget *parent = nullptr);
    ~Tt_gyxt() override;

    // "Ver" and the digits of a version code joined by ".": "150" gives "Ver1.5.0".
    static QString versionFromCode(const QString &code);

private:
    std::unique_ptr<Ui::Tt_gyxt> m_ui;
};

} // namespace mv
