// Start-up against a minimal Qt window, each started as a fresh process, in
// turns within one run: the program to its login window painted, and to its
// main window painted after a login typed in by the program's start-up probe.
#include "AppPaths.h"
#include "BenchData.h"
#include "Database.h"
#include "PasswordHash.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{

const QString kPassword = QStringLiteral("bench-pass");

struct Run {
    double wallMs = -1;  // process started → first paint reported
    double loginMs = 0;  // of that, the password check, as the program timed it
};

// One fresh process until it reports its first paint; wall < 0 on failure.
Run startOnce(const QString &program, const QStringList &args, const QProcessEnvironment &env)
{
    Run r;
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    QByteArray out;
    while (!out.contains('\n') && p.waitForReadyRead(20000))
        out += p.readAllStandardOutput();
    if (!out.startsWith("painted")) {
        std::fprintf(stderr, "%s: no paint reported\n%s\n", qPrintable(program), p.readAllStandardError().constData());
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.wallMs = t.nsecsElapsed() / 1e6;
    const int at = out.indexOf("login_ms=");
    if (at >= 0)
        r.loginMs = std::max(0.0, out.mid(at + 9).trimmed().toDouble());
    p.waitForFinished();
    return r;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// A copy of the benchmark shop (10,000 notes, 100,000 products) with the
// administrator's password set, so no "set a password" question follows the login.
bool prepareFolder(const QString &dir)
{
    BenchData::Size size;
    const QString shared = BenchData::dataFolder(size);
    if (shared.isEmpty())
        return false;
    QDir().mkpath(dir);
    if (!QFile::copy(shared + QStringLiteral("/Data.db"), dir + QStringLiteral("/Data.db")))
        return false;
    AppPaths::setDataDir(dir);
    if (!AppPaths::seedDataDir().ok || !Database::open(AppPaths::databaseFile()).ok)
        return false;
    QSqlQuery q(Database::connection());
    q.prepare(QStringLiteral("UPDATE tb_User SET PWD = ? WHERE UserName = ?"));
    q.addBindValue(PasswordHash::hash(kPassword));
    q.addBindValue(QStringLiteral("admin"));
    const bool ok = q.exec();
    Database::close();
    return ok;
}

void BM_Startup(benchmark::State &state)
{
    QTemporaryDir tmp;
    const QString dir = tmp.path() + QStringLiteral("/Data");
    if (!prepareFolder(dir)) {
        state.SkipWithError("data folder not prepared");
        return;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcessEnvironment loginEnv = env;
    loginEnv.insert(QStringLiteral("KAIDAN_STARTUP_PROBE"), QStringLiteral("login"));
    QProcessEnvironment mainEnv = env;
    mainEnv.insert(QStringLiteral("KAIDAN_STARTUP_PROBE"), QStringLiteral("main"));
    mainEnv.insert(QStringLiteral("KAIDAN_PROBE_USER"), QStringLiteral("admin"));
    mainEnv.insert(QStringLiteral("KAIDAN_PROBE_PASSWORD"), kPassword);
    const QStringList kaidanArgs{QStringLiteral("--data-dir"), dir};
    const int n = int(state.range(0));

    // One warm-up of each, so every measured start finds the files cached.
    startOnce(QStringLiteral(KAIDAN_MINIMAL_EXE), {}, env);
    startOnce(QStringLiteral(KAIDAN_EXE), kaidanArgs, loginEnv);
    startOnce(QStringLiteral(KAIDAN_EXE), kaidanArgs, mainEnv);

    std::vector<double> minimal, login, main, mainAfterHash, hash;
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) {
            const Run m = startOnce(QStringLiteral(KAIDAN_MINIMAL_EXE), {}, env);
            const Run l = startOnce(QStringLiteral(KAIDAN_EXE), kaidanArgs, loginEnv);
            const Run w = startOnce(QStringLiteral(KAIDAN_EXE), kaidanArgs, mainEnv);
            if (m.wallMs < 0 || l.wallMs < 0 || w.wallMs < 0) {
                state.SkipWithError("a start failed");
                return;
            }
            minimal.push_back(m.wallMs);
            login.push_back(l.wallMs);
            main.push_back(w.wallMs);
            mainAfterHash.push_back(w.wallMs - w.loginMs);
            hash.push_back(w.loginMs);
        }
    }
    const double base = median(minimal);
    state.counters["minimal_ms"] = base;
    state.counters["login_ms"] = median(login);
    state.counters["main_ms"] = median(main);
    state.counters["check_ms"] = median(hash);
    state.counters["main_no_check_ms"] = median(mainAfterHash);
    state.counters["login_x"] = median(login) / base;
    state.counters["main_no_check_x"] = median(mainAfterHash) / base;
}

BENCHMARK(BM_Startup)->Arg(15)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
