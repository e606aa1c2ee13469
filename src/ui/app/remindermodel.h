#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

namespace mv {

// A read-only table of texts for the main window's reminder grids. The first column, "序号",
// numbers the rows from 1.
class ReminderModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ReminderModel(QStringList headers, QObject *parent = nullptr);

    // Each row holds one text per header.
    void setRows(QList<QStringList> rows);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant
    headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QStringList m_headers;
    QList<QStringList> m_rows;
};

} // namespace mv
