/*
 * Serves lists of texts to table views, shifting every text one column right to make room for a
 * row number generated on the fly; setRows replaces the whole content through a model reset, so
 * views fetch everything again.
 */
#include "ui/app/remindermodel.h"

using namespace Qt::StringLiterals;

namespace mv {

ReminderModel::ReminderModel(QStringList headers, QObject *parent)
    : QAbstractTableModel(parent)
    , m_headers(std::move(headers))
{}

void ReminderModel::setRows(QList<QStringList> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int ReminderModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: no index has child rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ReminderModel::columnCount(const QModelIndex &parent) const
{
    // One column more than the headers for the number, so three headers give four columns.
    return parent.isValid() ? 0 : int(m_headers.size()) + 1;
}

QVariant ReminderModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (index.column() == 0) {
        if (role == Qt::DisplayRole)
            return index.row() + 1;
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        return {};
    }
    if (role == Qt::DisplayRole)
        return m_rows.at(index.row()).value(index.column() - 1);
    return {};
}

QVariant ReminderModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    if (section == 0)
        return u"序号"_s;
    // Section 1 takes the first header; a section past the last header gets an empty string.
    return m_headers.value(section - 1);
}

} // namespace mv
