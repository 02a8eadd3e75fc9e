/*
 * Runs every registered test class in one executable. Registration happens through static
 * initializers made by the header's macros, which fill two registries. main first checks for a
 * child name in the environment and, if one is set, runs only that body. Otherwise it starts the
 * server when that kind is selected, runs each selected class through QTest::qExec, and stops the
 * server at the end.
 */
#include "TestRunner.h"

#include "PgServer.h"

#include <QApplication>
#include <QProcess>
#include <QTest>
#include <cstdio>
#include <vector>

namespace TestRunner {
namespace {
struct Entry {
    const char *name;
    std::function<QObject *()> make;
};
struct Child {
    const char *name;
    std::function<int()> body;
};
// Function-local statics are built on first call, so registrations from other files' static
// initializers find the vector ready whatever their order.
std::vector<Child> &children()
{
    static std::vector<Child> c;
    return c;
}
std::vector<Entry> &entries()
{
    static std::vector<Entry> e;
    return e;
}
} // namespace

int add(const char *name, std::function<QObject *()> make)
{
    entries().push_back({name, std::move(make)});
    // Returns the new count so that the registration macros have a value for their static int.
    return int(entries().size());
}
int addChild(const char *name, std::function<int()> body)
{
    children().push_back({name, std::move(body)});
    return int(children().size());
}

QProcess *startChild(const char *name, const QStringList &args)
{
    auto *p = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child inherits this environment plus its name, so main takes the child branch; stderr is
    // forwarded and stdout stays readable by the caller.
    env.insert(QStringLiteral("KAIDAN_TEST_CHILD"), QString::fromLatin1(name));
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start(QCoreApplication::applicationFilePath(), args);
    return p;
}
} // namespace TestRunner

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QByteArray child = qgetenv("KAIDAN_TEST_CHILD");
    if (!child.isEmpty()) {
        for (const auto &c : TestRunner::children())
            if (child == c.name)
                return c.body();
        // An unknown child name returns 99.
        return 99;
    }
    // One class, or several separated by commas.
    const QList<QByteArray> only = qgetenv("KAIDAN_TEST_CLASS").split(',');
    if (PgServer::selected()) {
        QString why;
        if (!PgServer::start(&why)) {
            std::fprintf(stderr, "SKIPPED: the tests of the server kind need a PostgreSQL server: %s\n",
                         qPrintable(why));
            return PgServer::binDir().isEmpty() ? 77 : 1;
        }
    }
    int failed = 0;
    for (const auto &e : TestRunner::entries()) {
        // An unset variable splits into one empty element, which means every class; "A,B" runs
        // only A and B.
        if (!(only.size() == 1 && only.first().isEmpty()) && !only.contains(QByteArray(e.name)))
            continue;
        QObject *t = e.make();
        if (QTest::qExec(t, argc, argv) != 0)
            ++failed;
        delete t;
    }
    PgServer::stop();
    return failed == 0 ? 0 : 1;
}
