/*
 * PassGate asks MayUse whether the session holds the gate's right and explains a refusal to the
 * operator; OpenWindow passes the gate, has the context's window registry build the named window,
 * lets prepare adjust it, then runs it modally and returns it to the caller.
 */
#include "ui/context/windowopener.h"

#include <QLoggingCategory>

#include "core/admin/rights.h"
#include "core/data/db.h"
#include "ui/context/appcontext.h"
#include "ui/context/captions.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

Q_LOGGING_CATEGORY(lcRights, "morvique.rights")

} // namespace

bool PassGate(AppContext &ctx, QWidget *parent, const RightGate &gate)
{
    bool held = false;
    // A DbError while reading the right is logged and shown as a connection failure, and the gate
    // then counts as closed, so nothing opens.
    try {
        held = MayUse(ctx.db(), ctx.session(), gate.right);
    } catch (const DbError &e) {
        qCWarning(lcRights).noquote() << "right" << gate.right << "not read:" << e.message();
        ctx.prompt().warning(parent, kTip, u"数据库连接失败"_s);
        return false;
    }
    if (!held)
        ctx.prompt().info(parent, kTip, gate.refusal);
    return held;
}

std::unique_ptr<QDialog> OpenWindow(AppContext &ctx,
                                    QWidget *parent,
                                    const QString &name,
                                    const WindowOpening &opening,
                                    const RightGate &gate,
                                    const std::function<void(QDialog *)> &prepare)
{
    if (!PassGate(ctx, parent, gate))
        return nullptr;
    // Created for this one opening and freed by the caller when it is done with it.
    std::unique_ptr<QDialog> window = ctx.windows().create(name, ctx, opening, parent);
    if (!window) {
        ctx.prompt().info(parent, kTip, u"该功能暂不可用"_s);
        return nullptr;
    }
    // prepare runs before exec, so what it sets is in place while the window is shown.
    if (prepare)
        prepare(window.get());
    window->exec();
    return window;
}

} // namespace mv
