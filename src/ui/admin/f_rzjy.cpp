/*
 * Runs the journal check through VerifyShopJournal on the open database and the configured backup
 * folder. It turns the resulting JournalReport into a coloured verdict line, the report's summary
 * text and a line about the journal's last entry. The check runs once after construction, through
 * a zero-delay timer, and again on each "校验" click. The head hash kept in m_headHash feeds the
 * label's tooltip and the copy button, which is enabled only while that hash is non-empty.
 */
#include "ui/admin/f_rzjy.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>
#include <QTimer>

#include "core/audit/verification.h"
#include "core/data/config.h"
#include "ui/context/appcontext.h"
#include "ui/widgets/formwait.h"
#include "ui_f_rzjy.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// A hash too long for the window's width: its head and tail around an ellipsis (the tooltip and
// "复制校验值" give the whole of it).
QString Elided(const QString &hash)
{
    // Example: a 64-character hash becomes its first 16 characters, "…", and its last 16, which is
    // 33 characters in all; a hash of 32 characters or fewer passes through unchanged.
    return hash.size() <= 32 ? hash : hash.left(16) + u'…' + hash.right(16);
}

} // namespace

Tt_rzjy::Tt_rzjy(AppContext &ctx, QWidget *parent)
    : Tt_base_1(ctx, parent)
    , m_ui(std::make_unique<Ui::Tt_rzjy>())
{
    m_ui->setupUi(this);
    setObjectName(u"Tt_rzjy"_s);
    connect(m_ui->btnVerify, &QPushButton::clicked, this, &Tt_rzjy::verify);
    connect(m_ui->btnExit, &QPushButton::clicked, this, &QDialog::reject);
    // The head's hash is shown elided; its tooltip and "复制校验值" give it whole for the owner's
    // notes.
    m_copyHead = new QPushButton(u"复制校验值"_s, this);
    m_copyHead->setObjectName(u"btnCopyHead"_s);
    m_copyHead->setEnabled(false);
    m_ui->buttons->insertWidget(0, m_copyHead);
    connect(m_copyHead, &QPushButton::clicked, this, [this] {
        QGuiApplication::clipboard()->setText(m_headHash);
    });
    // Queued rather than called here, so the first check runs from the event loop after the
    // constructor has returned.
    QTimer::singleShot(0, this, &Tt_rzjy::verify);
}

Tt_rzjy::~Tt_rzjy() = default;

void Tt_rzjy::verify()
{
    JournalReport report;
    const bool ran = guarded([&] {
        WaitScope wait(this, u"正在校验营业日志！请稍候..."_s);
        report = VerifyShopJournal(context().db(), context().config().backupFolder());
    });
    // When guarded reports that the check did not run, the labels, report box and copy button keep
    // what they showed before.
    if (!ran)
        return;
    if (report.clean()) {
        m_ui->lblResult->setStyleSheet(u"color: #1a7f37;"_s);
        m_ui->lblResult->setText(u"校验通过：营业日志完好，单据、会员余额和财务结算与日志一致。"_s);
    } else {
        m_ui->lblResult->setStyleSheet(u"color: #c00000;"_s);
        m_ui->lblResult->setText(u"发现 "_s + QString::number(report.findings.size())
                                 + u" 处问题：以下数据在程序之外被改动过。"_s);
    }
    m_ui->reportBox->setPlainText(report.summary());
    // Stored in full before the label is built, so the tooltip and the copy button use the whole
    // value while the label shows it elided.
    m_headHash = report.head.hash;
    // A head sequence of 0 means the journal has no entries yet; otherwise the label gives the
    // entry's number, its time and the elided hash.
    m_ui->lblHead->setText(report.head.seq == 0
                               ? u"营业日志还没有记录"_s
                               : u"日志末条：第 "_s + QString::number(report.head.seq) + u" 条（"_s
                                     + report.head.time + u"）\n校验值 "_s
                                     + Elided(report.head.hash));
    m_ui->lblHead->setToolTip(m_headHash);
    m_copyHead->setEnabled(!m_headHash.isEmpty());
}

} // namespace mv
