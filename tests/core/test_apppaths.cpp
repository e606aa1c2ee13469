#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/data/apppaths.h"
#include "core/data/modules.h"
#include "testhome.h"

using namespace Qt::StringLiterals;
using namespace mv;

namespace {

void Touch(const QString &path, const QByteArray &bytes = {})
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Sets an environment variable for one scope, putting back what was there.
class EnvGuard
{
public:
    EnvGuard(const char *name, const QString &value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        qputenv(name, value.toUtf8());
    }
    ~EnvGuard()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    EnvGuard(const EnvGuard &) = delete;
    EnvGuard &operator=(const EnvGuard &) = delete;

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

// A scratch folder with the layouts the program is found in.
struct AppPathsTest : ::testing::Test
{
    QTemporaryDir dir;
    QString user = dir.filePath(u"user/Morvique"_s);

    // <prefix>/bin beside <prefix>/share/morvique, as the package and `dpkg-deb -x` lay it out.
    QString installedBin()
    {
        QDir().mkpath(dir.filePath(u"root/usr/share/morvique"_s));
        QDir().mkpath(dir.filePath(u"root/usr/bin"_s));
        return dir.filePath(u"root/usr/bin"_s);
    }
};

} // namespace

TEST_F(AppPathsTest, HomeFollowsTheProgramFolder)
{
    const QString build = dir.filePath(u"build/bin"_s);
    QDir().mkpath(build);
    const QString installed = installedBin();
    const QString portable = dir.filePath(u"portable/bin"_s);
    QDir().mkpath(dir.filePath(u"portable/share/morvique"_s));
    Touch(portable + u"/data.db"_s);
    const QString portableIni = dir.filePath(u"ini/usr/bin"_s);
    QDir().mkpath(dir.filePath(u"ini/usr/share/morvique"_s));
    Touch(portableIni + u"/config.ini"_s);

    struct Case
    {
        QString program;
        QString home;
    } const cases[] = {
        {build, build},             // a writable build or unpacked folder: beside the program
        {installed, user},          // an installed layout, even where writable
        {portable, portable},       // a portable copy that already holds its data file
        {portableIni, portableIni}, // ... or its config.ini
        {u"/usr/bin"_s, user},      // a system folder (writable when run as root)
        {u"/opt/morvique"_s, user},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AppPaths::chooseHome(c.program, user), c.home) << c.program.toStdString();
}

TEST_F(AppPathsTest, ReadOnlyProgramFolderUsesTheUserFolder)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "every folder is writable for root";
    const QString locked = dir.filePath(u"locked"_s);
    QDir().mkpath(locked);
    Touch(locked + u"/data.db"_s);
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_EQ(AppPaths::chooseHome(locked, user), user);
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(AppPathsTest, ShippedFilesOfAnInstalledProgramAreUnderShare)
{
    const QString installed = installedBin();
    EXPECT_EQ(AppPaths::shippedFor(installed), dir.filePath(u"root/usr/share/morvique"_s));
    const QString build = dir.filePath(u"build/bin"_s);
    QDir().mkpath(build);
    EXPECT_EQ(AppPaths::shippedFor(build), build);
}

TEST_F(AppPathsTest, ModulesOfAnInstalledProgramAreUnderLibAndOfABuildBesideIt)
{
    const QString installed = installedBin();
    // Without the module folder the program's own folder is used, as in a build.
    EXPECT_EQ(Modules::folderFor(installed), installed);
    QDir().mkpath(dir.filePath(u"root/usr/lib/morvique/modules"_s));
    EXPECT_EQ(Modules::folderFor(installed), dir.filePath(u"root/usr/lib/morvique/modules"_s));
    // A portable copy in a folder not called bin keeps its modules beside it.
    const QString portable = dir.filePath(u"shop"_s);
    QDir().mkpath(portable);
    QDir().mkpath(dir.filePath(u"lib/morvique/modules"_s));
    EXPECT_EQ(Modules::folderFor(portable), portable);
}

TEST_F(AppPathsTest, AMissingModuleOrEntryIsNullNotAFailure)
{
    const QString before = Modules::folder();
    Modules::setFolder(dir.path());
    EXPECT_EQ(Modules::entry(u"nothing"_s, "morvique_nothing_module"), nullptr);
    // A file of the module's name that is no library is refused the same way.
    Touch(dir.filePath(u"libmorvique_broken.so"_s), "not a library");
    EXPECT_EQ(Modules::entry(u"broken"_s, "morvique_broken_module"), nullptr);
    Modules::setFolder(before);
}

TEST_F(AppPathsTest, UserFolderFollowsXdgDataHomeAndTheOverrideWins)
{
    {
        const EnvGuard xdg("XDG_DATA_HOME", dir.filePath(u"xdg"_s));
        EXPECT_EQ(AppPaths::userDataFolder(), dir.filePath(u"xdg/Morvique"_s));
    }

    test::TestHome home; // sets MORVIQUE_HOME
    EXPECT_EQ(AppPaths::home(), QDir::cleanPath(home.path()));
    EXPECT_EQ(AppPaths::configFile(), QDir::cleanPath(home.path()) + u"/config.ini"_s);
}

// The owner's copy of a help page wins over the shipped one.
TEST_F(AppPathsTest, ResourceIsTheOwnersCopyFirst)
{
    test::TestHome home;
    const QString shippedPage = AppPaths::shipped() + u"/help/nowhere-else.html"_s;
    EXPECT_EQ(AppPaths::resource(u"help/nowhere-else.html"_s), shippedPage);
    Touch(home.file(u"help/nowhere-else.html"_s));
    EXPECT_EQ(AppPaths::resource(u"help/nowhere-else.html"_s),
              QDir::cleanPath(home.path()) + u"/help/nowhere-else.html"_s);
}

TEST_F(AppPathsTest, AHomeThatCannotBeMadeIsReportedAndNothingIsWritten)
{
    // A folder below a plain file cannot be made, whoever runs the test.
    Touch(dir.filePath(u"blocker"_s), "x");
    const QString wanted = dir.filePath(u"blocker/Morvique"_s);
    QString folder;
    {
        const EnvGuard env("MORVIQUE_HOME", wanted);
        EXPECT_FALSE(AppPaths::prepareHome(&folder));
    }
    EXPECT_EQ(folder, wanted);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList{u"blocker"_s});

    const QString fresh = dir.filePath(u"new/deep/Morvique"_s);
    {
        const EnvGuard env("MORVIQUE_HOME", fresh);
        EXPECT_TRUE(AppPaths::prepareHome(&folder));
    }
    EXPECT_TRUE(QFileInfo(fresh).isDir());
}

TEST_F(AppPathsTest, ShippedTemplatesAreCopiedOnceAndTheOwnersEditsKept)
{
    const QString shipped = dir.filePath(u"share"_s);
    const QString home = dir.filePath(u"home"_s);
    Touch(shipped + u"/prints/会员信息.html"_s, "shipped 1");
    Touch(shipped + u"/prints/单据明细.html"_s, "shipped 2");
    Touch(shipped + u"/prints/readme.txt"_s, "not a template");
    Touch(home + u"/prints/会员信息.html"_s, "edited by the owner");
    QFile::setPermissions(shipped + u"/prints/单据明细.html"_s,
                          QFile::ReadOwner | QFile::ReadOther);

    EXPECT_EQ(AppPaths::copyShippedTemplates(shipped, home), 1);
    EXPECT_EQ(test::ReadAll(home + u"/prints/会员信息.html"_s), "edited by the owner");
    EXPECT_EQ(test::ReadAll(home + u"/prints/单据明细.html"_s), "shipped 2");
    EXPECT_TRUE(QFileInfo(home + u"/prints/单据明细.html"_s).permissions() & QFile::WriteOwner);
    EXPECT_FALSE(QFile::exists(home + u"/prints/readme.txt"_s));
    EXPECT_EQ(AppPaths::copyShippedTemplates(shipped, home), 0);
    // Run from where it was built, the shipped folder is the home folder: nothing to copy.
    EXPECT_EQ(AppPaths::copyShippedTemplates(home, home), 0);
}
