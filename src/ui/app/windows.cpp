#include "admin/f_bfhf.h"
#include "admin/f_tcxt.h"
#include "app/f_gyxt.h"
#include "app/f_login.h"
#include "app/windowregistry.h"

namespace mv {

void RegisterWindows(WindowRegistry &registry)
{
    registry.add(QStringLiteral("Tt_bfhf"), [](AppContext &ctx, int mode, QWidget *parent) {
        auto w = std::make_unique<Tt_bfhf>(ctx, parent);
        w->setMode(mode);
        return std::unique_ptr<QDialog>(std::move(w));
    });
    registry.add(QStringLiteral("Tt_tcxt"), [](AppContext &ctx, int mode, QWidget *parent) {
        auto w = std::make_unique<Tt_tcxt>(ctx, parent);
        w->setMode(mode);
        return std::unique_ptr<QDialog>(std::move(w));
    });
    registry.add(QStringLiteral("Tt_login"), [](AppContext &ctx, int, QWidget *parent) {
        return std::unique_ptr<QDialog>(std::make_unique<Tt_login>(ctx, parent));
    });
    registry.add(QStringLiteral("Tt_gyxt"), [](AppContext &ctx, int mode, QWidget *parent) {
        auto w = std::make_unique<Tt_gyxt>(ctx, parent);
        w->setMode(mode);
        return std::unique_ptr<QDialog>(std::move(w));
    });
}

} // namespace mv
