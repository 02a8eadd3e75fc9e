/*
 * Drives the template window through its widgets as a user would. The ListGrid named sg lists
 * templates, buttons refresh, open the folder, create, copy, rename and delete, and a double-click
 * on a row opens the designer. Each test builds a fresh TestEnv and window. Dialogs that block in
 * their own event loop are answered from a QTimer callback queued before the action. Results are
 * read back from the file system and from the warnings and confirmations counted by env.sink.
 */
#include "AppPaths.h"
#include "designer/ufrmDesigner.h"
#include "ListGrid.h"
#include "TestEnv.h"
#include "TestRunner.h"
#include "StatementPrint.h"
#include "ufrmTemplate.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace
{

// True only when the whole array was written; zero bytes count as written, which the empty
// bad-template row relies on.
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The grid row showing the named template, -1 when it is not listed.
int rowOf(ListGrid *sg, const QString &name)
{
    // Grid row 0 holds the headings, so data rows start at 1, and the template name is in column
    // 1.
    for (int r = 1; r < sg->rows(); ++r)
        if (sg->cell(r, 1) == name)
            return r;
    return -1;
}

void doubleClickRow(ListGrid *sg, int row)
{
    // Clicks only land once the window is on screen.
    QVERIFY(QTest::qWaitForWindowExposed(sg->window()));
    // Grid rows count the heading row while model rows do not, hence row - 1.
    sg->scrollTo(sg->model()->index(row - 1, 1));
    const QRect r = sg->visualRect(sg->model()->index(row - 1, 1));
    // A single click selects the row first, then the double-click acts on it.
    QTest::mouseClick(sg->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(sg->viewport(), Qt::LeftButton, {}, r.center());
}

} // namespace

class TestTemplateWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QApplication::setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"))); }

    void listsTemplatesAndRefreshes()
    {
        TestEnv env;
        TfrmTemplate w;
        w.show();
        auto *sg = w.findChild<ListGrid *>(QStringLiteral("sg"));
        // Grid row 9 is the last of nine data rows, and column 0 holds a running number starting
        // at 1.
        QCOMPARE(sg->headings(), (QStringList{QStringLiteral("序号"), QStringLiteral("模板名称")}));
        // The eight note templates and, last, the statement's.
        QCOMPARE(sg->dataRows(), 9);
        QCOMPARE(sg->cell(9, 1), QStringLiteral("对账单/客户对账单"));
        QCOMPARE(sg->cell(1, 0), QStringLiteral("1"));
        const QString dir = AppPaths::templateDir();
        // Of these three new entries, only Sample should appear after a refresh: Upper has its
        // suffix in capitals and Folder.fr3 is a directory.
        QVERIFY(writeFile(dir + QStringLiteral("/Sample.fr3"), "<TfrxReport/>"));
        QVERIFY(writeFile(dir + QStringLiteral("/Upper.FR3"), "<TfrxReport/>"));
        QVERIFY(QDir().mkpath(dir + QStringLiteral("/Folder.fr3")));
        // The list is read when the window is built and on btnRefresh, not when the folder
        // changes.
        QCOMPARE(sg->dataRows(), 9); // not before a refresh
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("btnRefresh")), Qt::LeftButton);
        QCOMPARE(sg->dataRows(), 10);
        QVERIFY(rowOf(sg, QStringLiteral("Sample")) > 0);
        QCOMPARE(rowOf(sg, QStringLiteral("Upper")), -1);
        QCOMPARE(rowOf(sg, QStringLiteral("Folder")), -1);
        QVERIFY(sg->columnWidthPx(1) > 200);
    }

    void openFolderHandsItToTheShell()
    {
        TestEnv env;
        QStringList opened;
        // The replaced opener starts nothing and records each path it is given.
        TfrmTemplate::setFolderOpener([&](const QString &f) {
            opened << f;
            return true;
        });
        TfrmTemplate w;
        w.show();
        auto *btn = w.findChild<QPushButton *>(QStringLiteral("btnOpenFolder"));
        QTest::mouseClick(btn, Qt::LeftButton);
        QCOMPARE(opened, QStringList{QDir::toNativeSeparators(AppPaths::templateDir())});
        // Without the folder nothing happens and the list is empty.
        QVERIFY(QDir(AppPaths::templateDir()).removeRecursively());
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("btnRefresh")), Qt::LeftButton);
        QCOMPARE(w.findChild<ListGrid *>(QStringLiteral("sg"))->dataRows(), 0);
        QTest::mouseClick(btn, Qt::LeftButton);
        QCOMPARE(opened.size(), 1);
        // The opener is static and outlives this window, so it is set to one that only returns
        // true for later tests.
        TfrmTemplate::setFolderOpener(nullptr);
        TfrmTemplate::setFolderOpener([](const QString &) { return true; });
    }

    void doubleClickOpensDesignerModally()
    {
        TestEnv env;
        TfrmTemplate w;
        w.show();
        auto *sg = w.findChild<ListGrid *>(QStringLiteral("sg"));
        const int row = rowOf(sg, QStringLiteral("二等分（固定行数）"));
        QVERIFY(row > 0);
        QString title;
        bool modal = false;
        // doubleClickRow blocks while the designer runs its modal loop, so the check is queued
        // beforehand. After 50 ms it records the modal widget's title and modality, then rejects
        // it so the loop ends. Had no modal designer appeared, title would stay empty.
        QTimer::singleShot(50, [&] {
            if (auto *d = qobject_cast<TfrmDesigner *>(QApplication::activeModalWidget())) {
                title = d->windowTitle();
                modal = d->isModal();
                d->reject();
            }
        });
        doubleClickRow(sg, row);
        QCOMPARE(title, QStringLiteral("报表设计器 - 二等分（固定行数）"));
        QVERIFY(modal);
    }

    void headingDoubleClickDoesNothing()
    {
        TestEnv env;
        TfrmTemplate w;
        w.show();
        auto *sg = w.findChild<ListGrid *>(QStringLiteral("sg"));
        const QStringList before = QDir(AppPaths::templateDir()).entryList(QDir::Files);
        bool opened = false;
        QTimer::singleShot(50, [&] {
            if (auto *d = qobject_cast<TfrmDesigner *>(QApplication::activeModalWidget())) {
                opened = true;
                d->reject();
            }
        });
        QHeaderView *h = sg->horizontalHeader();
        // Double-clicks the heading of the name column, 20 pixels into the section.
        QTest::mouseDClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionPosition(1) + 20, h->height() / 2));
        // Waits past the 50 ms timer, so a designer that had opened would have been seen.
        QTest::qWait(100);
        QVERIFY(!opened);
        // No file may appear or vanish in the folder.
        QCOMPARE(QDir(AppPaths::templateDir()).entryList(QDir::Files), before);
    }

    void badTemplateIsReportedAndLeftUntouched_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not xml") << QByteArray("this is no template \x01\x02");
        QTest::newRow("other root") << QByteArray("<?xml version=\"1.0\"?><html><body/></html>");
        QTest::newRow("cut off") << QByteArray("<TfrxReport><TfrxReportPage Name=\"Page1\">");
        // An empty file is still listed, since writeFile succeeds for zero bytes.
        QTest::newRow("empty") << QByteArray();
    }

    void badTemplateIsReportedAndLeftUntouched()
    {
        QFETCH(QByteArray, content);
        TestEnv env;
        const QString path = AppPaths::templateDir() + QStringLiteral("/坏模板.fr3");
        QVERIFY(writeFile(path, content));
        TfrmTemplate w;
        w.show();
        auto *sg = w.findChild<ListGrid *>(QStringLiteral("sg"));
        bool opened = false;
        QTimer::singleShot(50, [&] {
            if (auto *d = qobject_cast<TfrmDesigner *>(QApplication::activeModalWidget())) {
                opened = true;
                d->reject();
            }
        });
        doubleClickRow(sg, rowOf(sg, QStringLiteral("坏模板")));
        QVERIFY(!opened);
        // A template that fails to load gives exactly one warning, naming the file and saying it
        // was not changed. No designer opens, the bytes stay the same and no .bak file is made.
        QCOMPARE(env.sink.count(MessageSink::Kind::Warning), 1);
        QVERIFY(env.sink.lastText().contains(QStringLiteral("坏模板.fr3")));
        QVERIFY(env.sink.lastText().contains(QStringLiteral("没有被修改")));
        QCOMPARE(readAll(path), content);
        QVERIFY(!QFile::exists(path + QStringLiteral(".bak")));
    }

    void unsafeNamesAreNeverPaths_data()
    {
        QTest::addColumn<QString>("name");
        // Names that would point outside the template folder, or name nothing; designTemplate must
        // return false and warn once.
        QTest::newRow("parent") << QStringLiteral("..");
        QTest::newRow("slash") << QStringLiteral("../Config");
        QTest::newRow("backslash") << QStringLiteral("..\\Data");
        QTest::newRow("empty") << QString();
    }

    void unsafeNamesAreNeverPaths()
    {
        QFETCH(QString, name);
        TestEnv env;
        TfrmTemplate w;
        QVERIFY(!w.designTemplate(name));
        QCOMPARE(env.sink.count(MessageSink::Kind::Warning), 1);
    }

    // The statement's template opens in the designer like the notes'.
    void statementTemplateOpens()
    {
        TestEnv env;
        TfrmTemplate w;
        w.show();
        auto *sg = w.findChild<ListGrid *>(QStringLiteral("sg"));
        QString title;
        QTimer::singleShot(50, [&] {
            if (auto *d = qobject_cast<TfrmDesigner *>(QApplication::activeModalWidget())) {
                title = d->windowTitle();
                d->reject();
            }
        });
        // The statement template is listed under a name containing a slash, and it still has to
        // open.
        doubleClickRow(sg, rowOf(sg, QStringLiteral("对账单/客户对账单")));
        QVERIFY2(title.contains(QStringLiteral("客户对账单")), qPrintable(title));
    }

    // 新建, 复制模板, 重命名 and 删除模板 through their buttons and the name
    // dialog: a bad or clashing name is refused with its reason and the
    // dialog stays; a good one makes, copies, renames or deletes the file.
    void manageTemplates()
    {
        TestEnv env;
        TfrmTemplate w;
        w.show();
        auto *sg = w.findChild<ListGrid *>(QStringLiteral("sg"));
        const QString dir = AppPaths::templateDir() + QLatin1Char('/');
        // Types each name in turn into the name dialog and presses 确定; the
        // designer a new template opens in is closed at once.
        auto answer = [](QStringList names, int start) {
            auto *timer = new QTimer;
            QObject::connect(timer, &QTimer::timeout, [timer, names, start, idle = 0]() mutable {
                QWidget *modal = QApplication::activeModalWidget();
                idle = modal ? 0 : idle + 1;
                if (auto *d = qobject_cast<TfrmDesigner *>(modal)) {
                    d->reject();
                } else if (auto *dlg = qobject_cast<TfrmTemplateName *>(modal)) {
                    if (names.isEmpty())
                        return; // a later answer's dialog
                    auto *edit = dlg->findChild<QLineEdit *>(QStringLiteral("edtName"));
                    edit->selectAll();
                    edit->insert(names.takeFirst()); // as the input method puts Chinese text in
                    if (start >= 0)
                        dlg->findChild<QComboBox *>(QStringLiteral("cbbStart"))->setCurrentIndex(start);
                    QTest::mouseClick(dlg->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok),
                                      Qt::LeftButton);
                } else if (names.isEmpty() && idle > 60) {
                    timer->stop();
                    timer->deleteLater();
                }
            });
            timer->start(30);
        };
        // Clicks the named button, then gives queued events 50 ms.
        auto press = [&](const char *button) {
            QTest::mouseClick(w.findChild<QPushButton *>(QString::fromLatin1(button)), Qt::LeftButton);
            QTest::qWait(50);
        };

        // New from an empty 二等分 page (fourth start): a clash in another
        // case and a path character are refused first.
        answer({QStringLiteral("a4纸张（固定行数）"), QStringLiteral("a/b"), QStringLiteral("我的模板")}, 3);
        // The first two names are refused with one warning each while the dialog stays open for
        // the third. a4纸张（固定行数） clashes with the listed A4 name because names are compared without
        // case, and a/b contains a path separator.
        press("btnNew");
        QCOMPARE(env.sink.count(MessageSink::Kind::Warning), 2);
        QVERIFY(QFile::exists(dir + QStringLiteral("我的模板.fr3")));
        // A template new from the fourth start carries that page's paper size in its file.
        QVERIFY(readAll(dir + QStringLiteral("我的模板.fr3")).contains("PaperWidth=\"241\" PaperHeight=\"140\""));
        QVERIFY(rowOf(sg, QStringLiteral("我的模板")) > 0);

        // Copy the selected one, then rename the copy.
        sg->setCurrentCell(rowOf(sg, QStringLiteral("三等分（固定行数）")), 1);
        answer({QStringLiteral("三等分 副本")}, -1);
        press("btnCopy");
        // A copy matches the selected file byte for byte.
        QCOMPARE(readAll(dir + QStringLiteral("三等分 副本.fr3")), readAll(dir + QStringLiteral("三等分（固定行数）.fr3")));
        sg->setCurrentCell(rowOf(sg, QStringLiteral("三等分 副本")), 1);
        answer({QStringLiteral("小票")}, -1);
        press("btnRename");
        QVERIFY(!QFile::exists(dir + QStringLiteral("三等分 副本.fr3")));
        QVERIFY(QFile::exists(dir + QStringLiteral("小票.fr3")));

        // Delete asks first (the answer is 是 here).
        sg->setCurrentCell(rowOf(sg, QStringLiteral("小票")), 1);
        // Counting before and after makes earlier confirmations in this test irrelevant.
        const int confirms = env.sink.count(MessageSink::Kind::Confirm);
        press("btnDelete");
        QCOMPARE(env.sink.count(MessageSink::Kind::Confirm), confirms + 1);
        QVERIFY(!QFile::exists(dir + QStringLiteral("小票.fr3")));
        QCOMPARE(rowOf(sg, QStringLiteral("小票")), -1);

        // The statement's template is never renamed or deleted from here.
        sg->setCurrentCell(rowOf(sg, QStringLiteral("对账单/客户对账单")), 1);
        // Deleting the statement template is refused with a warning, and its file stays where
        // StatementPrint looks for it.
        const int warnings = env.sink.count(MessageSink::Kind::Warning);
        press("btnDelete");
        QCOMPARE(env.sink.count(MessageSink::Kind::Warning), warnings + 1);
        QVERIFY(QFile::exists(StatementPrint::templatePath()));
    }

    void escapeOnlyHides()
    {
        TestEnv env;
        TfrmTemplate w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Escape hides the window rather than destroying it, so showing it again gives the same
        // nine rows.
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(w.isHidden());
        w.show();
        QCOMPARE(w.findChild<ListGrid *>(QStringLiteral("sg"))->dataRows(), 9);
        // When KAIDAN_RENDER_DIR is set, a screenshot of the window is saved there.
        const QString dir = qEnvironmentVariable("KAIDAN_RENDER_DIR");
        if (!dir.isEmpty())
            w.grab().save(dir + QStringLiteral("/frmTemplate.png"));
    }
};

KAIDAN_TEST(TestTemplateWindow)
#include "tst_TemplateWindow.moc"
