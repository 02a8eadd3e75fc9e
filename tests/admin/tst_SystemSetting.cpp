/*
 * Each test builds a TestEnv, saves GlobalHelper::CurrentPower and puts it back through a scope
 * guard, logs in with one power and opens TfrmSystemSetting. The administrator test seeds
 * CreditLimitRefuse as true and checks that the window loads both boxes from the file. It then
 * flips both boxes, ends with Ok or Cancel, and reads the keys back from section Main. The
 * ordinary-user test checks that the controls are disabled and that the static write refuses with
 * the text shown in the status label, so neither key becomes true.
 */
#include "FormDriver.h"
#include "GlobalHelper.h"
#include "IniHelper.h"
#include "TestEnv.h"
#include "TestRunner.h"
#include "ufrmSystemSetting.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

// 系统设置: the two switches are read from and written to Config.ini by an
// administrator through the window's buttons; anyone else can neither in
// the window nor below it.
class TestSystemSetting : public QObject
{
    Q_OBJECT

    static bool key(const char *name)
    {
        // Reads from section Main with false as the default, so a key never written reads as
        // false.
        return IniHelper::ReadIniBool(QStringLiteral("Main"), QString::fromLatin1(name), false);
    }

private slots:
    void adminSetsBothKeys_data()
    {
        QTest::addColumn<bool>("accept"); // 确定 rather than 取消
        QTest::newRow("确定 writes") << true;
        QTest::newRow("取消 leaves the file") << false;
    }
    void adminSetsBothKeys()
    {
        QFETCH(bool, accept);
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        const QString before = GlobalHelper::CurrentPower;
        // The guard also runs when a failed QVERIFY returns early, so the login given below never
        // leaks into later tests.
        const auto restore = qScopeGuard([&] { GlobalHelper::CurrentPower = before; });
        loginAs(GlobalHelper::PowerAdmin);
        // Only one key is seeded, so loading is checked against two different values: scan absent
        // reads false, refuse reads true.
        QVERIFY(IniHelper::WriteIniBool(QStringLiteral("Main"), QStringLiteral("CreditLimitRefuse"), true));
        TfrmSystemSetting w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *scan = w.findChild<QCheckBox *>(QStringLiteral("chkScanAddsQuantity"));
        auto *refuse = w.findChild<QCheckBox *>(QStringLiteral("chkCreditLimitRefuse"));
        QVERIFY(scan && refuse);
        QVERIFY(!scan->isChecked());
        QVERIFY(refuse->isChecked()); // as the file holds it
        // On the box itself: the check box is wider than its caption.
        for (QCheckBox *c : {scan, refuse})
            QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(8, c->height() / 2));
        // Both boxes are now the reverse of the file: scan true, refuse false.
        QVERIFY(scan->isChecked() && !refuse->isChecked());
        grabIfAsked(&w, QStringLiteral("system-settings"));
        auto *box = w.findChild<QDialogButtonBox *>(QStringLiteral("btnBox"));
        QTest::mouseClick(box->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel), Qt::LeftButton);
        QVERIFY(!w.isVisible());
        // With Ok the file takes the flipped values, scan true and refuse false; with Cancel it
        // keeps the seeded ones, scan absent so false and refuse true. Either way scan equals
        // accept.
        QCOMPARE(key("ScanAddsQuantity"), accept);
        QCOMPARE(key("CreditLimitRefuse"), !accept);
    }

    void ordinaryUserCannotChange()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        const QString before = GlobalHelper::CurrentPower;
        const auto restore = qScopeGuard([&] { GlobalHelper::CurrentPower = before; });
        loginAs(GlobalHelper::PowerUser);
        TfrmSystemSetting w;
        w.show();
        QVERIFY(!w.findChild<QCheckBox *>(QStringLiteral("chkScanAddsQuantity"))->isEnabled());
        QVERIFY(!w.findChild<QCheckBox *>(QStringLiteral("chkCreditLimitRefuse"))->isEnabled());
        QVERIFY(!w.findChild<QDialogButtonBox *>(QStringLiteral("btnBox"))->button(QDialogButtonBox::Ok)->isEnabled());
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("lblStatus"))->text(), QStringLiteral("只有管理员才能修改系统设置"));
        QString why;
        // Calls the writer directly, under the window, and it must refuse the user whatever values
        // it is given.
        QVERIFY(!TfrmSystemSetting::write({true, true}, &why));
        QCOMPARE(why, QStringLiteral("只有管理员才能修改系统设置"));
        // Both keys still read as the false default, so the refused write set neither of them.
        QVERIFY(!key("ScanAddsQuantity") && !key("CreditLimitRefuse"));
    }
};

KAIDAN_TEST(TestSystemSetting)
#include "tst_SystemSetting.moc"
