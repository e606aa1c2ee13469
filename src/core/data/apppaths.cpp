#include "core/data/apppaths.h"

#include <QCoreApplication>
#include <QDir>

using namespace Qt::StringLiterals;

namespace mv {

QString AppPaths::home()
{
    const QString env = qEnvironmentVariable("MORVIQUE_HOME");
    if (!env.isEmpty())
        return QDir::cleanPath(QDir(env).absolutePath());
    return QCoreApplication::applicationDirPath();
}

QString AppPaths::file(const QString &name)
{
    return home() + u'/' + name;
}

QString AppPaths::configFile()
{
    return file(u"config.ini"_s);
}

QString AppPaths::defaultDataFile()
{
    return file(u"data.db"_s);
}

} // namespace mv
