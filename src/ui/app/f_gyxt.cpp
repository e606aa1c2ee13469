/*
 * Shows the about window: fills the labels with the product name, a version text built from
 * kVersionCode, the build version and the data folder, and closes as accepted on btn1.
 */
#include "ui/app/f_gyxt.h"

#include <QDir>

#include "core/buildversion.h"
#include "core/data/apppaths.h"
#include "ui/context/appinfo.h"
#include "ui_f_gyxt.h"

using namespace Qt::StringLiterals;

namespace mv {

Tt_gyxt::Tt_gyxt(AppContext &ctx, QWidget *parent)
    : Tt_base_1(ctx, parent)
    , m_ui(std::make_unique<Ui::Tt_gyxt>())
{
    m_ui->setupUi(this);
    const QString version = versionFromCode(kVersionCode);
    setWindowTitle(kProductName + u" "_s + version);
    m_ui->productLabel->setText(kProductName);
    m_ui->versionLabel->setText(u"版本: "_s + version);
    m_ui->buildLabel->setText(u"构建版本: "_s + BuildVersion());
    m_ui->homeLabel->setText(u"数据文件夹: "_s + QDir::toNativeSeparators(AppPaths::home()));
    connect(m_ui->btn1, &QPushButton::clicked, this, &QDialog::accept);
}

Tt_gyxt::~Tt_gyxt() = default;

QString Tt_gyxt::versionFromCode(const QString &code)
{
    // Each character becomes one part, so an empty code gives "Ver" alone and a code with a dot,
    // "1.5", gives "Ver1...5".
    QStringList digits;
    for (const QChar c : code)
        digits << QString(c);
    return u"Ver"_s + digits.join(u'.');
}

} // namespace mv
