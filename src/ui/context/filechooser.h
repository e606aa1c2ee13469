#pragma once

#include <QString>

class QWidget;

namespace mv {

// Every file and folder dialog goes through here; tests answer them with scripted paths.
// Each returns an empty text when the operator cancels.
class FileChooser
{
public:
    virtual ~FileChooser() = default;
    virtual QString openFile(QWidget *parent,
                             const QString &caption,
                             const QString &folder,
                             const QString &filter) = 0;
    // `selectedFilter` receives the filter the operator chose, when given.
    virtual QString saveFile(QWidget *parent,
                             const QString &caption,
                             const QString &folder,
                             const QString &filter,
                             QString *selectedFilter = nullptr) = 0;
    virtual QString folder(QWidget *parent, const QString &caption, const QString &start) = 0;
};

class DialogFileChooser : public FileChooser
{
public:
    QString openFile(QWidget *parent,
                     const QString &caption,
                     const QString &folder,
                     const QString &filter) override;
    QString saveFile(QWidget *parent,
                     const QString &caption,
                     const QString &folder,
                     const QString &filter,
                     QString *selectedFilter) override;
    QString folder(QWidget *parent, const QString &caption, const QString &start) override;
};

} // namespace mv
