/*
 * Logs and reports unexpected failures. RunGuarded catches them, and ReportFailure logs them
 * through LogFailure before showing the cashier a plain message.
 */
#include "ui/context/guard.h"

#include <QLoggingCategory>

#include "core/error.h"
#include "core/usererror.h"
#include "ui/context/appcontext.h"

namespace mv {

namespace {

Q_LOGGING_CATEGORY(lcFailure, "morvique.failure")

} // namespace

void LogFailure(const std::exception &failure)
{
    // An Error logs its own message unquoted; any other exception logs what().
    if (const auto *e = dynamic_cast<const Error *>(&failure))
        qCCritical(lcFailure).noquote() << e->message();
    else
        qCCritical(lcFailure) << failure.what();
}

void ReportFailure(AppContext &ctx,
                   QWidget *parent,
                   const std::exception &failure,
                   const QString &text,
                   const QString &caption)
{
    LogFailure(failure);
    ctx.prompt().error(parent, caption, text);
}

bool RunGuarded(AppContext &ctx,
                QWidget *parent,
                const std::function<void()> &work,
                const QString &failureText)
{
    try {
        work();
        return true;
    } catch (const UserError &) {
        throw;
    } catch (const std::exception &e) {
        ReportFailure(ctx, parent, e, failureText);
    }
    // Reached only after a failure was reported; exceptions not derived from std::exception are
    // not caught here.
    return false;
}

} // namespace mv
