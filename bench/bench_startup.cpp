// Start-up as the cashier sees it: from starting the program to its login window painted, beside
// the floor (startup_floor: the plainest Qt Widgets program showing a Chinese login dialog in the
// same font). Each round starts the floor and then the program, so that both meet the same load;
// the medians of both and their ratio are reported. The program runs on a home folder of its own
// with an existing data file, as on any day after the first; with no display (DISPLAY unset and
// no QT_QPA_PLATFORM) both draw offscreen.
#include <algorithm>
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "core/admin/password.h"
#include "core/data/schema.h"

extern char **environ;

using namespace Qt::StringLiterals;

namespace {

// Wall time of one run of `program` to its end, in milliseconds; -1 when it failed.
double RunToEnd(const char *program)
{
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    char *argv[] = {const_cast<char *>(program), nullptr};
    if (posix_spawn(&pid, program, nullptr, nullptr, argv, environ) != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return double(timer.nsecsElapsed()) / 1e6;
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_StartToLogin(benchmark::State &state)
{
    QTemporaryDir home;
    mv::CreateDataFile(QDir(home.path()).filePath(u"data.db"_s),
                       mv::HashPassword(mv::kDefaultUserPassword));
    qputenv("MORVIQUE_HOME", home.path().toUtf8());
    qputenv("MORVIQUE_EXIT_AT_LOGIN", "1");
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The first start of each lays down what the system caches (fonts, libraries) for both.
    RunToEnd(MORVIQUE_STARTUP_FLOOR);
    RunToEnd(MORVIQUE_PROGRAM);

    std::vector<double> program;
    std::vector<double> floor;
    for (auto _ : state) {
        const double f = RunToEnd(MORVIQUE_STARTUP_FLOOR);
        const double p = RunToEnd(MORVIQUE_PROGRAM);
        if (f < 0 || p < 0) {
            state.SkipWithError("a run did not reach its login window");
            return;
        }
        floor.push_back(f);
        program.push_back(p);
        state.SetIterationTime((f + p) / 1000.0);
    }
    state.counters["program_ms"] = Median(program);
    state.counters["floor_ms"] = Median(floor);
    state.counters["ratio"] = Median(program) / std::max(Median(floor), 1e-9);
}
BENCHMARK(BM_StartToLogin)->Iterations(21)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
