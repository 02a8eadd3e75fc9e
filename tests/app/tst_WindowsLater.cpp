#include "ADOHelper.h"
#include "AppPaths.h"
#include "DeliveryNumber.h"
#include "TestEnv.h"
#include "TestRunner.h"
#include "ListGrid.h"
#include "WindowRegistry.h"
#include "ufrmImportCustomer.h"
#include "ufrmMain.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

// The main window no longer makes every other window before it shows: they
// are made after its first paint, or at once when asked for earlier. Either
// way they must behave as if they had been there from the start.
class TestWindowsLater : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QApplication::setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"))); }
    void cleanup() { WindowRegistry::clear(); }

    // The plugin's windows (statistics, imports, printing) are the exception:
    // they wait for their first use, so their libraries are not loaded before.
    void everyWindowMadeAfterTheFirstPaint()
    {
        TestEnv env;
        WindowCatalog::registerAll();
        TfrmMain main;
        main.createWindowsLater();
        const QStringList names = WindowRegistry::names();
        QStringList early, onDemand;
        for (const QString &name : names)
            (WindowRegistry::onDemand(name) ? onDemand : early) << name;
        QVERIFY(early.size() > 10);
        for (const char *name : {"TfrmStatSale", "TfrmStatDelivery", "TfrmReceipt", "TfrmStatement", "TfrmTemplate",
                                 "TfrmPrintSetting", "TfrmImportCustomer", "TfrmImportProduct"})
            QVERIFY2(onDemand.contains(QLatin1String(name)), name);
        for (const QString &name : names)
            QVERIFY2(!main.madeWindow(name), qPrintable(name));
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        for (const QString &name : early) {
            QTRY_VERIFY2(main.madeWindow(name), qPrintable(name));
            QWidget *w = main.madeWindow(name);
            QVERIFY(w->isWindow() && !w->isVisible());
            QCOMPARE(w->parent(), &main);
            QCOMPARE(main.shellWindow(name), w); // made once
        }
        // Every early one is made by now, one per turn of the event loop.
        QTest::qWait(50);
        for (const QString &name : onDemand) {
            QVERIFY2(!main.madeWindow(name), qPrintable(name));
            QWidget *w = main.shellWindow(name);
            QVERIFY2(w && w->isWindow() && !w->isVisible(), qPrintable(name));
            QCOMPARE(w->parent(), &main);
            QCOMPARE(main.shellWindow(name), w);
        }
        QCOMPARE(env.sink.messages.size(), 0);
    }

    // The import window comes from the plugin, whose classes the program does
    // not link; its runs still reload the customer list the program made.
    void importFromThePluginReloadsTheList()
    {
        TestEnv env;
        WindowCatalog::registerAll();
        TfrmMain main;
        auto *grid = main.shellWindow(QStringLiteral("TfrmCustomer"))->findChild<ListGrid *>(QStringLiteral("sgList"));
        QVERIFY(grid);
        const int before = grid->rows();
        QVERIFY(ADOHelper::InsertData(QStringLiteral("INSERT INTO tb_Customer (Code, CustomerName) VALUES ('', ?)"),
                                      {QStringLiteral("新到客户")}));
        QCOMPARE(grid->rows(), before);
        auto *importer = qobject_cast<TfrmImportCustomer *>(main.shellWindow(QStringLiteral("TfrmImportCustomer")));
        QVERIFY(importer);
        emit importer->imported();
        QCOMPARE(grid->rows(), before + 1);
    }

    // A numbering saved in a window made on demand still reaches the entry page.
    void numberingWindowMadeOnDemandFeedsTheEntry()
    {
        TestEnv env;
        WindowCatalog::registerAll();
        TfrmMain main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QVERIFY(!main.madeWindow(QStringLiteral("TfrmDeliveryNO")));
        main.menuAction(QStringLiteral("mniDeliveryNO"))->trigger();
        QWidget *numbering = main.shellWindow(QStringLiteral("TfrmDeliveryNO"));
        QVERIFY(numbering && numbering->isVisible());
        auto *counter = numbering->findChild<QLineEdit *>(QStringLiteral("edtBeginNum"));
        counter->selectAll();
        QTest::keyClicks(counter, QStringLiteral("0000777"));
        QTest::mouseClick(numbering->findChild<QPushButton *>(QStringLiteral("btnSave")), Qt::LeftButton);
        const QString entryNumber = main.findChild<QLineEdit *>(QStringLiteral("edtDeliveryNO"))->text();
        QVERIFY2(entryNumber.endsWith(QStringLiteral("777")), qPrintable(entryNumber));
        QCOMPARE(entryNumber, GlobalHelper::MakeDeliveryNO());
    }

    // A window first made after the language was switched speaks the new one,
    // and follows the next switch like any other.
    void windowMadeAfterASwitchIsWorded()
    {
        TestEnv env;
        QFile f(AppPaths::languageDir() + QStringLiteral("/English.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Translations]\n保存=Save\n");
        f.close();
        WindowCatalog::registerAll();
        TfrmMain main;
        main.show();
        QMenu *languages = main.findChild<QMenu *>(QStringLiteral("mniLanguage"));
        QAction *english = nullptr;
        QAction *chinese = nullptr;
        for (QAction *a : languages->actions())
            (a->text() == QLatin1String("English") ? english : chinese) = a;
        QVERIFY(english && chinese);
        english->trigger();
        main.menuAction(QStringLiteral("mniDeliveryNO"))->trigger();
        auto *save = main.shellWindow(QStringLiteral("TfrmDeliveryNO"))->findChild<QPushButton *>(QStringLiteral("btnSave"));
        QCOMPARE(save->text(), QStringLiteral("Save"));
        chinese->trigger();
        QCOMPARE(save->text(), QStringLiteral("保存"));
        QCOMPARE(env.sink.messages.size(), 0);
    }
};

KAIDAN_TEST(TestWindowsLater)
#include "tst_WindowsLater.moc"
