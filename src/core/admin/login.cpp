#include "core/admin/login.h"

#include "core/admin/password.h"
#include "core/audit/journal.h"
#include "core/data/clock.h"
#include "core/data/config.h"
#include "core/data/datetime.h"
#include "core/data/db.h"
#include "core/data/schema.h"
#include "core/pos/slip.h"
#include "core/usererror.h"

using namespace Qt::StringLiterals;

namespace mv {

QString UserNameForNumber(Db &db, const QString &userNumber)
{
    Query q(db, u"select name from t_user_info where userbh=:a order by userid limit 1"_s);
    q.bind(u"a"_s, userNumber.trimmed());
    return q.first() ? q.text(u"name"_s) : QString();
}

std::optional<LoginUser> Authenticate(Db &db, const QString &userNumber, const QString &password)
{
    const QString number = userNumber.trimmed();
    const QString typed = password.trimmed();
    Query q(
        db,
        u"select userid, userbh, name, pass from t_user_info where userbh=:a order by userid"_s);
    q.bind(u"a"_s, number).exec();
    while (q.next()) {
        if (VerifyPassword(q.text(u"pass"_s), typed))
            return LoginUser{q.integer(u"userid"_s), q.text(u"userbh"_s), q.text(u"name"_s)};
    }
    return std::nullopt;
}

bool IsInitialPassword(const QString &acceptedPassword)
{
    return acceptedPassword.trimmed() == kDefaultUserPassword;
}

void RecordLastLogin(Db &db, const Clock &clock)
{
    const QString now = DateTimeText(clock.now());
    Transaction tx(db);
    const QVariant first = db.scalar(u"select rowid from t_jbsz order by rowid limit 1"_s);
    if (first.isValid()) {
        Query q(db, u"update t_jbsz set ZUIHOUDENGLU=:a where rowid=:b"_s);
        q.bind(u"a"_s, now).bind(u"b"_s, first.toLongLong()).exec();
    } else {
        Query q(db, u"insert into t_jbsz (ZUIHOUDENGLU) values (:a)"_s);
        q.bind(u"a"_s, now).exec();
    }
    tx.commit();
}

namespace {

// The journal's entry of a refused login: written only on a file that is up to date (an older one
// is left exactly as it was), on a connection opened for it. A failure to write it does not change
// the refusal.
void JournalRefusedLogin(Db &db, const Clock &clock, const LoginAttempt &attempt)
{
    try {
        if (NeedsUpgrade(db))
            return;
        db.setTill(attempt.till.trimmed());
        db.open(attempt.dataPath);
        Transaction tx(db);
        JournalEntry e;
        e.kind = JournalKind::LoginFailed;
        e.object = u"编号 "_s + attempt.userNumber.trimmed();
        AppendJournal(db, Session{}, clock, e);
        tx.commit();
    } catch (const std::exception &) {
        // The refusal stands; the file may be read-only or busy.
    }
}

} // namespace

LoginOutcome LogIn(Db &db,
                   const Clock &clock,
                   const LoginAttempt &attempt,
                   const std::function<void(LoginStage)> &progress)
{
    const auto report = [&progress](LoginStage stage) {
        if (progress)
            progress(stage);
    };
    LoginOutcome outcome;
    // The password is checked on a file opened for reading only: a file nobody could log in to
    // is left exactly as it was (no WAL mode, no upgrade).
    std::optional<LoginUser> user;
    try {
        db.openReadOnly(attempt.dataPath);
        RequireReadableStamp(db);
        if (IsNewerThanProgram(db)) {
            db.close();
            outcome.kind = LoginOutcome::Kind::NewerData;
            return outcome;
        }
        user = Authenticate(db, attempt.userNumber, attempt.password);
    } catch (const std::exception &) {
        return outcome;
    }
    if (!user) {
        JournalRefusedLogin(db, clock, attempt);
        outcome.kind = LoginOutcome::Kind::Refused;
        return outcome;
    }
    try {
        db.setTill(attempt.till.trimmed());
        db.open(attempt.dataPath);
        bool upToDate = true;
        if (NeedsUpgrade(db)) {
            report(LoginStage::Upgrading);
            upToDate = RunUpgrade(db);
            report(upToDate ? LoginStage::Upgraded : LoginStage::UpgradeFailed);
        }
        // A file the upgrade could not bring up to date may lack the till column.
        if (upToDate)
            TakeOverUnownedSlips(db);
        outcome.session.userId = user->userId;
        outcome.session.userName = user->name;
        {
            Transaction tx(db);
            RecordLastLogin(db, clock);
            // A file the upgrade could not bring up to date may lack the journal.
            if (upToDate) {
                const QString previous = attempt.previousOperator.trimmed();
                JournalEntry e;
                e.kind = previous.isEmpty() || previous == user->name ? JournalKind::Login
                                                                      : JournalKind::OperatorChange;
                e.object = user->name;
                if (e.kind == JournalKind::OperatorChange)
                    e.detail = u"由 "_s + previous + u" 换为 "_s + user->name;
                AppendJournal(db, outcome.session, clock, e);
            }
            tx.commit();
        }
        outcome.kind = LoginOutcome::Kind::Admitted;
        outcome.session.dataPath = attempt.dataPath.trimmed();
        outcome.session.loginReachedDatabase = true;
        outcome.session.initialPassword = IsInitialPassword(attempt.password);
    } catch (const std::exception &) {
        outcome = {};
    }
    return outcome;
}

void ReturnToSessionFile(Db &db, const Session &session)
{
    if (!session.loggedIn() || session.dataPath.isEmpty())
        return;
    // A connection the login left read-only goes back to normal too.
    if (!db.isOpen() || db.isReadOnly() || db.path() != session.dataPath)
        db.open(session.dataPath);
}

void SwitchDataSource(Db &db, Session &session, Config &config, const QString &source)
{
    const QString target = source.trimmed();
    const QString previous = db.isOpen() ? db.path() : QString();
    try {
        db.open(target);
        if (IsNewerThanProgram(db))
            throw UserError(kNewerDataMessage);
        Query q(db, u"select count(*) as n from t_user_info where userid=:a"_s);
        q.bind(u"a"_s, session.userId);
        if (!q.first() || q.integer(u"n"_s) == 0)
            throw UserError(u"新的数据来源中没有当前操作员，请重新登录系统"_s);
    } catch (...) {
        if (!previous.isEmpty()) {
            try {
                db.open(previous);
            } catch (const DbError &) {
                // The next window to use the data reports it.
            }
        }
        throw;
    }
    config.setDataFile(target);
    session.dataPath = target;
}

} // namespace mv
