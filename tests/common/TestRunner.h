#pragma once
#include <QObject>
#include <QStringList>
#include <functional>

class QProcess;

// Each tst_*.cpp registers its test classes; one executable per module runs
// them all (KAIDAN_TEST_CLASS=Name runs one).
namespace TestRunner {
int add(const char *name, std::function<QObject *()> make);

// A helper body the test executable runs instead of its tests when started
// with KAIDAN_TEST_CHILD=name (for tests that kill a writer mid-work).
int addChild(const char *name, std::function<int()> body);

// Starts this executable as the named child; the caller owns the process.
QProcess *startChild(const char *name, const QStringList &args);
} // namespace TestRunner

#define KAIDAN_TEST(Class) \
    static const int kaidanTestReg_##Class = TestRunner::add(#Class, [] { return new Class; });

#define KAIDAN_TEST_CHILD(Name, Fn) \
    static const int kaidanChildReg_##Name = TestRunner::addChild(#Name, Fn);
