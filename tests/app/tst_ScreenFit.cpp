/*
 * Verifies that every registered window, and the template designer, fits a 1024 × 768 screen, and
 * that a remembered window place round-trips through the ini file. The fit check runs in a child
 * process started through TestRunner on Qt's offscreen platform, using a screen configuration file
 * the parent writes first. The child prints one line per fault and returns the fault count as its
 * exit code, which the parent requires to be zero. The geometry test writes a place under
 * WindowGeometry, lets WindowPlacement::place restore it, and checks that remember writes back
 * exactly what the next place reads.
 */
#include "AppPaths.h"
#include "designer/DesignerDocument.h"
#include "designer/ufrmDesigner.h"
#include "GlobalHelper.h"
#include "IniHelper.h"
#include "TestEnv.h"
#include "TestRunner.h"
#include "ufrmMain.h"
#include "WindowPlacement.h"
#include "WindowRegistry.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>

namespace
{

// The parent writes this size into the offscreen config. The child refuses to measure anything
// (exit 101) if the primary screen's available geometry differs from it.
const QSize Screen(1024, 768);

void say(const QString &line)
{
    std::fprintf(stderr, "%s\n", line.toUtf8().constData());
}

// Each window, shown the way the menus show it, on a 1024 × 768 screen:
// its frame lies inside the screen less a task bar, its layout's own
// minimum fits there (nothing squeezed), and the first showing is centred
// on the main window. Runs in a child started on such a screen; prints one
// line per fault and returns their count.
int fitAll()
{
    TestEnv env;
    // A failed environment returns 100, which the parent's zero exit-code check reports as a
    // failure.
    if (!env.ok())
        return 100;
    loginAs(GlobalHelper::PowerAdmin);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    if (screen.size() != Screen) {
        say(QStringLiteral("screen is %1×%2").arg(screen.width()).arg(screen.height()));
        return 101;
    }
    // Every frame and every minimum size is measured against usableArea, the screen less what
    // WindowPlacement keeps free, not against the raw screen.
    const QRect area = WindowPlacement::usableArea(screen);
    // Placement is installed and the registry filled before the main window is created, so every
    // window shown below is shown under it.
    WindowPlacement::install();
    WindowRegistry::clear();
    WindowCatalog::registerAll();
    TfrmMain main;
    main.createWindows();
    main.show();
    QCoreApplication::processEvents();

    int faults = 0;
    // Centring is only checked when the frame is more than 4 pixels smaller than the area both
    // ways, because a window filling the area cannot also sit on the main window's centre. The
    // allowed drift is 8 pixels of Manhattan distance: an offset of (5,3) passes, (5,4) fails.
    auto check = [&](QWidget *w, const QString &name, bool centred) {
        const QRect frame = w->frameGeometry();
        if (!area.contains(frame)) {
            say(QStringLiteral("%1: frame %2,%3 %4×%5 outside the screen")
                    .arg(name)
                    .arg(frame.x())
                    .arg(frame.y())
                    .arg(frame.width())
                    .arg(frame.height()));
            ++faults;
        }
        const QSize need = w->minimumSizeHint();
        if (need.width() > area.width() || need.height() > area.height()) {
            say(QStringLiteral("%1: needs %2×%3").arg(name).arg(need.width()).arg(need.height()));
            ++faults;
        }
        const QPoint off = frame.center() - main.frameGeometry().center();
        if (centred && frame.size().width() < area.width() - 4 && frame.size().height() < area.height() - 4 &&
            off.manhattanLength() > 8) {
            say(QStringLiteral("%1: not centred (off by %2,%3)").arg(name).arg(off.x()).arg(off.y()));
            ++faults;
        }
    };
    // The main window is exempt from the centring check; it is what the others are centred on.
    check(&main, QStringLiteral("TfrmMain"), false);
    for (const QString &name : WindowRegistry::names()) {
        // Each window is shown through the same call the menus use and hidden afterwards, so
        // windows are measured one at a time.
        main.showWindow(name);
        QWidget *w = main.shellWindow(name);
        if (!w) {
            say(name + QStringLiteral(": not made"));
            ++faults;
            continue;
        }
        check(w, name, true);
        w->hide();
    }
    // The designer is not among the registry windows, so it is built directly from an empty
    // template and a path inside the template folder.
    TfrmDesigner designer(Designer::DesignerDocument::emptyTemplate(),
                          AppPaths::templateDir() + QStringLiteral("/新模板.fr3"), &main);
    designer.show();
    check(&designer, QStringLiteral("TfrmDesigner"), true);
    designer.hide();
    return faults;
}

KAIDAN_TEST_CHILD(screenFit, fitAll)

} // namespace

class TestScreenFit : public QObject
{
    Q_OBJECT
private slots:
    void everyWindowFitsA1024By768Screen()
    {
        QTemporaryDir dir;
        const QString config = dir.filePath(QStringLiteral("screen.json"));
        QFile f(config);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("{\"screens\":[{\"name\":\"S\",\"x\":0,\"y\":0,\"width\":%1,\"height\":%2,"
                               "\"logicalDpi\":96,\"logicalBaseDpi\":96,\"dpr\":1}]}")
                    .arg(Screen.width())
                    .arg(Screen.height())
                    .toUtf8());
        f.close();
        std::unique_ptr<QProcess> p(TestRunner::startChild(
            "screenFit", {QStringLiteral("-platform"), QStringLiteral("offscreen:configfile=") + config}));
        QVERIFY(p->waitForFinished(120000));
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 0);
    }

    // A window opens where the user last left it, and a remembered place
    // off the screen (a smaller screen since) is pulled back inside.
    void geometryIsRemembered_data()
    {
        QTest::addColumn<QRect>("left");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("on screen") << QRect(30, 40, 300, 200) << QRect(30, 40, 300, 200);
        // An expected x of -1 marks the right-edge row. The test then works out the expected x so
        // the window ends at the usable area's right edge.
        QTest::newRow("past the right edge") << QRect(5000, 40, 300, 200) << QRect(-1, 40, 300, 200);
    }
    void geometryIsRemembered()
    {
        QFETCH(QRect, left);
        QFETCH(QRect, expected);
        TestEnv env;
        QVERIFY(env.ok());
        IniHelper::WriteIniString(
            QStringLiteral("WindowGeometry"), QStringLiteral("frmPlaced"),
            QStringLiteral("%1,%2,%3,%4").arg(left.x()).arg(left.y()).arg(left.width()).arg(left.height()));
        QWidget w(nullptr, Qt::Window);
        w.setObjectName(QStringLiteral("frmPlaced"));
        WindowPlacement::place(&w);
        const QRect area = WindowPlacement::usableArea(w.screen()->availableGeometry());
        // The frame's extra width is subtracted so the decorations also stay inside. Example: with
        // a frame 10 pixels wider than the widget and an area right of 1023, the widget's right
        // edge must be 1013.
        if (expected.x() < 0)
            expected.moveRight(area.right() - (w.frameGeometry().width() - w.width()));
        QCOMPARE(w.geometry(), expected);
        w.setGeometry(50, 60, 320, 210);
        WindowPlacement::remember(&w);
        QCOMPARE(IniHelper::ReadIniString(QStringLiteral("WindowGeometry"), QStringLiteral("frmPlaced"), QString()),
                 QStringLiteral("50,60,320,210"));
        // What is written is what the next start restores, start after start.
        for (int start = 0; start < 5; ++start) {
            // Repeated place/remember cycles would show any offset added on each round, such as
            // mixing frame and client geometry.
            QWidget again(nullptr, Qt::Window);
            again.setObjectName(QStringLiteral("frmPlaced"));
            WindowPlacement::place(&again);
            WindowPlacement::remember(&again);
            QCOMPARE(again.geometry(), QRect(50, 60, 320, 210));
        }
    }
};

KAIDAN_TEST(TestScreenFit)
#include "tst_ScreenFit.moc"
