// Start-up against a minimal Qt window, each started as a fresh process, in
// turns within one run: the program to its login window painted, and to its
// main window painted after a login typed in by the program's start-up probe.
#include "BenchData.h"
#include "Database.h"
#include "Paired.h"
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
    int libs = 0;        // shared libraries mapped when it painted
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
        r.loginMs = std::max(0.0, out.mid(at + 9).split(' ').value(0).trimmed().toDouble());
    const int libsAt = out.indexOf("libs=");
    if (libsAt >= 0)
        r.libs = out.mid(libsAt + 5).trimmed().toInt();
    p.waitForFinished();
    return r;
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
    if (!BenchData::openDataFolderAt(dir))
        return false;
    QSqlQuery q(Database::connection());
    q.prepare(QStringLiteral("UPDATE tb_User SET PWD = ? WHERE UserName = ?"));
    q.addBindValue(PasswordHash::hash(kPassword));
    q.addBindValue(QStringLiteral("admin"));
    const bool ok = q.exec();
    Database::close();
    return ok;
}

// Fresh processes in turns: the minimal window, then the program to its
// login window painted (arg 0, target 1.5×) or to its main window painted
// after a real login with a known password, the password check included
// (arg 1), or to its login against a minimal window painting a Chinese word
// (arg 2); the side that starts first swaps every pair.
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
    const bool toMain = state.range(0) == 1;
    // Arg 2: the login against a minimal window painting a Chinese word, so
    // both sides load a CJK font; reported beside the headline pair (arg 0).
    const QStringList minimalArgs =
        state.range(0) == 2 ? QStringList{QStringLiteral("砚溪开单宝")} : QStringList();
    QProcessEnvironment ours = env;
    ours.insert(QStringLiteral("KAIDAN_STARTUP_PROBE"), toMain ? QStringLiteral("main") : QStringLiteral("login"));
    if (toMain) {
        ours.insert(QStringLiteral("KAIDAN_PROBE_USER"), QStringLiteral("admin"));
        ours.insert(QStringLiteral("KAIDAN_PROBE_PASSWORD"), kPassword);
    }
    const QStringList kaidanArgs{QStringLiteral("--data-dir"), dir};

    // One warm-up of each, so every measured start finds the files cached.
    startOnce(QStringLiteral(KAIDAN_MINIMAL_EXE), minimalArgs, env);
    startOnce(QStringLiteral(KAIDAN_EXE), kaidanArgs, ours);

    std::vector<double> oursNs, baseNs, check;
    bool oursFirst = true;
    for (auto _ : state) {
        Run m, k;
        if (oursFirst) {
            k = startOnce(QStringLiteral(KAIDAN_EXE), kaidanArgs, ours);
            m = startOnce(QStringLiteral(KAIDAN_MINIMAL_EXE), minimalArgs, env);
        } else {
            m = startOnce(QStringLiteral(KAIDAN_MINIMAL_EXE), minimalArgs, env);
            k = startOnce(QStringLiteral(KAIDAN_EXE), kaidanArgs, ours);
        }
        oursFirst = !oursFirst;
        if (m.wallMs < 0 || k.wallMs < 0) {
            state.SkipWithError("a start failed");
            return;
        }
        oursNs.push_back(k.wallMs * 1e6);
        baseNs.push_back(m.wallMs * 1e6);
        check.push_back(k.loginMs);
        state.counters["libs"] = k.libs;
        state.SetIterationTime(k.wallMs / 1e3);
    }
    Paired::report(state, oursNs, baseNs, state.range(0) == 0 ? 1.5 : 0);
    if (toMain)
        state.counters["check_ms"] = Paired::median(check);
}

BENCHMARK(BM_Startup)->Arg(0)->Arg(1)->Arg(2)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
