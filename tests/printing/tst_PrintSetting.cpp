/*
 * Exercises the print settings form: it loads from the tb_PrintSetting row with id 1 and from the
 * Main section of the settings file, and it saves the first page to that row and the copy and
 * orientation page to the settings file. Each test builds a fresh TestEnv before the form, so
 * every form reads a known starting state. Results are checked through the form's named child
 * controls, its window caption, the table and the settings file. The Chooser helper replaces the
 * form's file dialog with a scripted answer.
 */
#include "ADOHelper.h"
#include "AppPaths.h"
#include "IniHelper.h"
#include "TestEnv.h"
#include "TestRunner.h"
#include "ufrmPrintSetting.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace
{

QString dbText(const QString &column)
{
    QSqlQuery q;
    // column names are this test's constants
    if (!ADOHelper::GetQuery(q, QStringLiteral("SELECT %1 FROM tb_PrintSetting WHERE id = 1").arg(column)) || !q.next())
        return QStringLiteral("<none>");
    return q.value(0).toString();
}

QString ini(const QString &key)
{
    return IniHelper::ReadIniString(QStringLiteral("Main"), key, QStringLiteral("<none>"));
}

// Aborts the whole run with qFatal when no child has that object name, so a renamed control fails
// loudly instead of dereferencing null.
template <class T> T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QLatin1String(name));
    if (!c)
        qFatal("no control %s", name);
    return c;
}

// While alive, it answers every file dialog of TfrmPrintSetting with `next` and counts the calls
// in `calls`; an empty `next` stands for a cancelled dialog.
struct Chooser {
    QString next;
    int calls = 0;
    Chooser()
    {
        // The lambda captures this, so the Chooser must outlive any form that can open the dialog;
        // in the tests it is declared before the form and so destroyed after it.
        TfrmPrintSetting::setFileChooser([this](QWidget *, const QString &title, const QString &) {
            ++calls;
            Q_UNUSED(title);
            return next;
        });
    }
    ~Chooser()
    {
        // Leaves behind a chooser that always answers with an empty string, so later code gets a
        // cancel and never reaches the destroyed object.
        TfrmPrintSetting::setFileChooser([](QWidget *, const QString &, const QString &) { return QString(); });
    }
};

} // namespace

class TestPrintSetting : public QObject
{
    Q_OBJECT
private slots:
    // Set before any form is built, so the Chinese captions in the optional screenshots use this
    // font family.
    void initTestCase() { QApplication::setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"))); }

    // The stored values are written before the form is constructed, because the form reads them
    // only when it is created.
    void loadsStoredSettings()
    {
        TestEnv env;
        QVERIFY(ADOHelper::UpdateData(
            QStringLiteral("UPDATE tb_PrintSetting SET DeliveryTitle = ?, BottomRemark = ? WHERE id = 1"),
            {QStringLiteral("砚溪五金"), QStringLiteral("地址：木渎\r\n电话：0512\r\n谢谢惠顾")}));
        QVERIFY(IniHelper::WriteIniBool(QStringLiteral("Main"), QStringLiteral("isPortrait"), false));
        QVERIFY(IniHelper::WriteIniBool(QStringLiteral("Main"), QStringLiteral("isLian3"), true));
        TfrmPrintSetting w;
        QCOMPARE(child<QLineEdit>(&w, "edtDeliveryTitle")->text(), QStringLiteral("砚溪五金"));
        // The stored remark uses CRLF, and its three lines must come back as three blocks with no
        // stray empty lines.
        QCOMPARE(child<QPlainTextEdit>(&w, "mmBottomRemark")->document()->blockCount(), 3);
        QVERIFY(child<QRadioButton>(&w, "rbtnLandscape")->isChecked());
        // With isLian3 true and nothing stored for isLian2, only the third caption field is
        // editable; chkLian1 stays disabled whatever is stored.
        QVERIFY(!child<QLineEdit>(&w, "edtLian2")->isEnabled());
        QVERIFY(child<QLineEdit>(&w, "edtLian3")->isEnabled());
        QVERIFY(!child<QCheckBox>(&w, "chkLian1")->isEnabled());
        QCOMPARE(w.windowTitle(), QStringLiteral("打印设置"));
        // Screenshots of both tabs are taken only when KAIDAN_RENDER_DIR is set.
        if (!qEnvironmentVariableIsEmpty("KAIDAN_RENDER_DIR")) {
            w.show();
            w.grab().save(qEnvironmentVariable("KAIDAN_RENDER_DIR") + QStringLiteral("/frmPrintSetting1.png"));
            child<QTabWidget>(&w, "spgcntrl1")->setCurrentIndex(1);
            w.grab().save(qEnvironmentVariable("KAIDAN_RENDER_DIR") + QStringLiteral("/frmPrintSetting2.png"));
        }
    }

    // Expects the title to be trimmed and the remark's leading and trailing blank lines to be
    // dropped, with LF joined as CRLF. For example, "\n第一行 O'Neil\n第二行\n第三行\n\n" is stored as
    // three CRLF-separated lines. Apostrophes must reach the table unchanged.
    void saveBaseStoresTextIntact()
    {
        TestEnv env;
        TfrmPrintSetting w;
        child<QLineEdit>(&w, "edtDeliveryTitle")->setText(QStringLiteral("  老王's 五金  "));
        child<QPlainTextEdit>(&w, "mmBottomRemark")
            ->setPlainText(QStringLiteral("\n第一行 O'Neil\n第二行\n第三行\n\n"));
        QTest::mouseClick(child<QPushButton>(&w, "btnSaveBase"), Qt::LeftButton);
        QCOMPARE(dbText(QStringLiteral("DeliveryTitle")), QStringLiteral("老王's 五金"));
        QCOMPARE(dbText(QStringLiteral("BottomRemark")), QStringLiteral("第一行 O'Neil\r\n第二行\r\n第三行"));
        QCOMPARE(w.windowTitle(), QStringLiteral("打印设置 提示: 保存成功 10:00:00"));
        QCOMPARE(env.sink.messages.size(), 0);
    }

    // Enter saves whichever tab is showing: tab 0 saves to the table and tab 1 saves to the
    // settings file. The form is shown so that focus and key events reach the fields.
    void enterSavesThePageInView()
    {
        TestEnv env;
        TfrmPrintSetting w;
        w.show();
        auto *title = child<QLineEdit>(&w, "edtDeliveryTitle");
        title->setText(QStringLiteral("回车保存"));
        title->setFocus();
        QTest::keyClick(title, Qt::Key_Return);
        QCOMPARE(dbText(QStringLiteral("DeliveryTitle")), QStringLiteral("回车保存"));
        // Enter in the remark starts a new line instead of saving
        auto *remark = child<QPlainTextEdit>(&w, "mmBottomRemark");
        remark->setFocus();
        QTest::keyClick(remark, Qt::Key_Return);
        QCOMPARE(remark->document()->blockCount(), 2);
        child<QTabWidget>(&w, "spgcntrl1")->setCurrentIndex(1);
        auto *copies = child<QLineEdit>(&w, "edtPrintCopies");
        copies->setFocus();
        // Selecting all first makes the typed "3" replace the current value instead of being
        // appended to it.
        copies->selectAll();
        QTest::keyClicks(copies, QStringLiteral("3"));
        QTest::keyClick(copies, Qt::Key_Return);
        QCOMPARE(ini(QStringLiteral("PrintCopies")), QStringLiteral("3"));
    }

    void saveBaseWithoutRowReportsFailure()
    {
        TestEnv env;
        TfrmPrintSetting w;
        // The row is deleted only after the form has loaded it, so loading succeeds and only the
        // save meets a missing row.
        QVERIFY(ADOHelper::DeleteData(QStringLiteral("DELETE FROM tb_PrintSetting")));
        QTest::mouseClick(child<QPushButton>(&w, "btnSaveBase"), Qt::LeftButton);
        QCOMPARE(w.windowTitle(), QStringLiteral("打印设置 提示: 保存失败 10:00:00"));
    }

    // A chosen path is kept whole, quotes included, shown, previewed and
    // stored; cancelling the dialog puts the remembered path back.
    void choosePictureKeepsWholePath()
    {
        TestEnv env;
        Chooser chooser;
        const QString folder = env.path(QStringLiteral("O'Brien's pictures"));
        QVERIFY(QDir().mkpath(folder));
        const QString png = folder + QStringLiteral("/logo.png");
        QImage img(60, 20, QImage::Format_RGB32);
        img.fill(Qt::red);
        QVERIFY(img.save(png));
        TfrmPrintSetting w;
        auto *edt = child<QLineEdit>(&w, "edtLogo");
        auto *preview = child<QLabel>(&w, "imgLogo");
        chooser.next = png;
        QTest::mouseClick(child<QToolButton>(&w, "imgSelectLogo"), Qt::LeftButton);
        QCOMPARE(edt->text(), png);
        QVERIFY(!preview->pixmap().isNull());
        QTest::mouseClick(child<QPushButton>(&w, "btnSaveBase"), Qt::LeftButton);
        QCOMPARE(dbText(QStringLiteral("Logo")), png);

        edt->setText(QStringLiteral("typed over"));
        chooser.next.clear(); // cancelled
        // Clicking the preview label opens the same chooser, which makes two calls in total. A
        // cancel restores the last chosen path, not the text typed over it.
        QTest::mouseClick(preview, Qt::LeftButton);
        QCOMPARE(chooser.calls, 2);
        QCOMPARE(edt->text(), png);

        // a file that is no picture is refused when chosen, with the reason,
        // and the QR code stays as it was
        const QString bad = env.path(QStringLiteral("broken.png"));
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a png");
        f.close();
        chooser.next = bad;
        const QString qrBefore = child<QLineEdit>(&w, "edtQRCode")->text();
        QTest::mouseClick(child<QToolButton>(&w, "imgSelectQRCode"), Qt::LeftButton);
        // Exactly one warning must appear, and its text must name the refused file.
        QCOMPARE(env.sink.count(MessageSink::Kind::Warning), 1);
        QVERIFY2(env.sink.lastText().contains(QStringLiteral("broken.png")), qPrintable(env.sink.lastText()));
        QCOMPARE(child<QLineEdit>(&w, "edtQRCode")->text(), qrBefore);
    }

    void copyCaptionsAndOrientation()
    {
        TestEnv env;
        TfrmPrintSetting w;
        w.show();
        child<QTabWidget>(&w, "spgcntrl1")->setCurrentIndex(1);
        auto *chk2 = child<QCheckBox>(&w, "chkLian2");
        auto *edt2 = child<QLineEdit>(&w, "edtLian2");
        // The checkbox toggles whether its caption field is enabled. Text typed while the field
        // was enabled is still saved after it is disabled, alongside isLian2 = 0.
        QTest::mouseClick(chk2, Qt::LeftButton);
        QVERIFY(edt2->isEnabled());
        edt2->setText(QStringLiteral("②送货联"));
        QTest::mouseClick(chk2, Qt::LeftButton);
        QVERIFY(!edt2->isEnabled());
        QTest::mouseClick(child<QRadioButton>(&w, "rbtnLandscape"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(&w, "btnSaveLian"), Qt::LeftButton);
        QCOMPARE(ini(QStringLiteral("isPortrait")), QStringLiteral("0"));
        QCOMPARE(ini(QStringLiteral("isLian2")), QStringLiteral("0"));
        QCOMPARE(ini(QStringLiteral("Lian2")), QStringLiteral("②送货联"));
        QCOMPARE(w.windowTitle(), QStringLiteral("打印设置 提示: 保存成功 10:00:00"));
        // A second form must read the landscape choice back from the settings file.
        TfrmPrintSetting again;
        QVERIFY(child<QRadioButton>(&again, "rbtnLandscape")->isChecked());
    }

    // Rows trace the copies field. "a2b" keeps only "2"; "123" loses its third digit and stays
    // "12"; "0" and an empty field are refused and leave the stored 1.
    void copiesField_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("stored"); // <none>: refused, the old value stays
        QTest::newRow("digits") << QStringLiteral("12") << QStringLiteral("12") << QStringLiteral("12");
        QTest::newRow("letters ignored") << QStringLiteral("a2b") << QStringLiteral("2") << QStringLiteral("2");
        QTest::newRow("zero refused") << QStringLiteral("0") << QString() << QStringLiteral("1");
        QTest::newRow("three digits") << QStringLiteral("123") << QStringLiteral("12") << QStringLiteral("12");
        QTest::newRow("empty refused") << QString() << QString() << QStringLiteral("1");
    }

    // Copies must be a whole number from 1 to 99; anything else is refused
    // in the field and at saving, with a message, and nothing is written.
    void copiesField()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, stored);
        TestEnv env;
        TfrmPrintSetting w;
        auto *copies = child<QLineEdit>(&w, "edtPrintCopies");
        copies->setFocus();
        // The field starts as "1", so one Backspace empties it before typing.
        QTest::keyClick(copies, Qt::Key_Backspace); // Backspace edits as usual
        QCOMPARE(copies->text(), QString());
        QTest::keyClicks(copies, typed);
        QCOMPARE(copies->text(), shown);
        QTest::mouseClick(child<QPushButton>(&w, "btnSaveLian"), Qt::LeftButton);
        QCOMPARE(ini(QStringLiteral("PrintCopies")), stored);
        // The refusal caption is checked only for rows the field leaves empty.
        if (shown.isEmpty())
            QCOMPARE(w.windowTitle(), QStringLiteral("打印设置 提示: 打印份数须为 1 到 99 的整数，未保存 10:00:00"));
    }

    void pastedCopiesAreFiltered()
    {
        TestEnv env;
        TfrmPrintSetting w;
        auto *copies = child<QLineEdit>(&w, "edtPrintCopies");
        copies->selectAll();
        // insert() passes through the validator as a paste would, so the whole text is rejected
        // and "1" remains.
        copies->insert(QStringLiteral("五份")); // what a paste does: rejected by the validator
        QCOMPARE(copies->text(), QStringLiteral("1"));
    }

    void failedSettingsWriteIsReported()
    {
        TestEnv env;
        TfrmPrintSetting w;
        // a folder where the settings file should be cannot be written
        QVERIFY(QFile::remove(AppPaths::configFile()));
        QVERIFY(QDir().mkpath(AppPaths::configFile()));
        QTest::mouseClick(child<QPushButton>(&w, "btnSaveLian"), Qt::LeftButton);
        QCOMPARE(w.windowTitle(), QStringLiteral("打印设置 提示: 保存失败，无法写入设置文件 10:00:00"));
    }

    void captionReturnsWithinFiveSeconds()
    {
        TestEnv env;
        TfrmPrintSetting w;
        QTest::mouseClick(child<QPushButton>(&w, "btnSaveLian"), Qt::LeftButton);
        QVERIFY(w.windowTitle() != QStringLiteral("打印设置"));
        // Polls the caption for up to 5.5 seconds until it returns to the bare title.
        QTRY_COMPARE_WITH_TIMEOUT(w.windowTitle(), QStringLiteral("打印设置"), 5500);
    }
};

KAIDAN_TEST(TestPrintSetting)
#include "tst_PrintSetting.moc"
