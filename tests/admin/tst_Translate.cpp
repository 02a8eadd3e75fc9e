#include "AppPaths.h"
#include "GlobalHelper.h"
#include "IniHelper.h"
#include "LanguageHelper.h"
#include "ListGrid.h"
#include "TestEnv.h"
#include "TestRunner.h"
#include "ufrmHelp.h"
#include "ufrmTranslate.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using LanguageHelper::ReadTranslations;

namespace
{

// Set KAIDAN_GRAB_DIR to look at the windows in the states the tests reach.
void grabIfAsked(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("KAIDAN_GRAB_DIR");
    if (!dir.isEmpty())
        w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

QString languagePath(const QString &name)
{
    return LanguageHelper::LanguageFile(name);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Types any text, CJK included, as key events carrying the characters.
void typeText(QWidget *w, const QString &text)
{
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A fresh data folder whose language in use is a small file of our own,
// and the custom text window over it, shown and active.
struct Fixture {
    TestEnv env{false};
    std::unique_ptr<TfrmTranslate> w;
    ListGrid *sg = nullptr;

    explicit Fixture(const QByteArray &languageFile = QByteArray())
    {
        if (!env.ok())
            return;
        if (!languageFile.isNull()) {
            writeFile(languagePath(QStringLiteral("Test")), languageFile);
            IniHelper::WriteIniString(QStringLiteral("Main"), QStringLiteral("CurrentLanguage"),
                                      QStringLiteral("Test"));
        }
        LanguageHelper::InitCurrentLanguage();
        w = std::make_unique<TfrmTranslate>();
        sg = w->findChild<ListGrid *>(QStringLiteral("sg"));
        w->show();
        w->activateWindow();
    }
    ~Fixture() { GlobalHelper::CurrentLanguage = LanguageHelper::DefaultLanguage; }

    bool ready() { return env.ok() && sg && QTest::qWaitForWindowActive(w.get()); }

    QPoint cellCenter(int row, int col) const { return sg->visualRect(sg->model()->index(row - 1, col)).center(); }
    // Clicks where the cell is; an open editor covering it takes the click.
    void click(int row, int col)
    {
        sg->scrollTo(sg->model()->index(row - 1, col));
        const QPoint p = cellCenter(row, col);
        QWidget *on = sg->viewport()->childAt(p);
        if (on)
            QTest::mouseClick(on, Qt::LeftButton, {}, on->mapFrom(sg->viewport(), p));
        else
            QTest::mouseClick(sg->viewport(), Qt::LeftButton, {}, p);
    }
    void doubleClick(int row, int col)
    {
        sg->scrollTo(sg->model()->index(row - 1, col));
        QTest::mouseDClick(sg->viewport(), Qt::LeftButton, {}, cellCenter(row, col));
        QTest::qWait(30);
    }
    // The open editor; closed ones linger hidden until deleted.
    QLineEdit *editor() const
    {
        for (QLineEdit *e : sg->viewport()->findChildren<QLineEdit *>())
            if (e->isVisible())
                return e;
        return nullptr;
    }
    // Enters the cell with the mouse, replaces its text by typing, and
    // finishes with Enter.
    bool type(int row, const QString &text)
    {
        click(row, 2);
        QLineEdit *e = editor();
        if (!e)
            return false;
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        typeText(e, text);
        QTest::keyClick(e, Qt::Key_Return);
        // The editor commits on a queued call, then moves on.
        QTest::qWait(30);
        return true;
    }
    int rowOf(const QString &key) const
    {
        for (int r = 1; r < sg->rows(); ++r)
            if (sg->cell(r, 1) == key)
                return r;
        return -1;
    }
    QVariant role(int row, int col, int role) const { return sg->model()->index(row - 1, col).data(role); }
    bool red(int row, int col) const { return role(row, col, Qt::ForegroundRole).value<QColor>() == QColor(Qt::red); }
};

const QByteArray SmallFile = "[Translations]\n统计=统计\n删除=移除\n保存=保存\n";

} // namespace

class TestTranslateWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QApplication::setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"))); }

    void listsEveryEntryInFileOrder()
    {
        Fixture f(SmallFile);
        QVERIFY(f.ready());
        QCOMPARE(f.sg->headings(), QStringList({"序号", "默认文字", "自定义文字"}));
        QCOMPARE(f.sg->rows(), 4);
        QCOMPARE(f.sg->rowTexts(1), QStringList({"1", "统计", "统计"}));
        QCOMPARE(f.sg->rowTexts(2), QStringList({"2", "删除", "移除"}));
        QCOMPARE(f.sg->defaultRowHeight(), 25);
        // Only the reworded row is red, in both text columns.
        QVERIFY(!f.red(1, 1) && !f.red(1, 2));
        QVERIFY(f.red(2, 1) && f.red(2, 2) && !f.red(2, 0));
        QCOMPARE(Qt::Alignment(f.role(2, 0, Qt::TextAlignmentRole).toInt()), Qt::AlignHCenter | Qt::AlignVCenter);
        grabIfAsked(f.w.get(), QStringLiteral("frmTranslate"));
    }

    // Only the text column is edited; Enter writes at once and goes on to
    // the next entry's text.
    void typedEntryIsWrittenAtOnce()
    {
        Fixture f(SmallFile);
        QVERIFY(f.ready());
        f.click(1, 1);
        QVERIFY(!f.editor());
        QVERIFY(f.type(1, QStringLiteral("汇总")));
        QCOMPARE(ReadTranslations(QStringLiteral("Test")).at(0).second, QStringLiteral("汇总"));
        QVERIFY(f.red(1, 1));
        QTRY_COMPARE(f.sg->currentRow(), 2);
        QCOMPARE(f.sg->currentCol(), 2);
        QTRY_VERIFY(f.editor());
        // Passing through a cell without changing it writes nothing: a
        // value changed outside meanwhile survives.
        QVERIFY(writeFile(languagePath(QStringLiteral("Test")), "[Translations]\n统计=汇总\n删除=外部\n保存=保存\n"));
        f.click(3, 2);
        QCOMPARE(ReadTranslations(QStringLiteral("Test")).at(1).second, QStringLiteral("外部"));
    }

    // What a language file can hold comes through the window unchanged, both
    // read from the file and typed into a cell; the other lines stay as they are.
    void awkwardValues_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("value");
        QTest::newRow("equals") << QByteArray("统计=a=b=c") << QStringLiteral("a=b=c");
        QTest::newRow("semicolon") << QByteArray("统计=;不是注释") << QStringLiteral(";不是注释");
        QTest::newRow("leading blanks") << QByteArray("统计=\"   前导空格\"") << QStringLiteral("   前导空格");
        const QString longText = QString(2000, QLatin1Char('x'));
        QTest::newRow("2000 characters") << ("统计=" + longText.toUtf8()) << longText;
    }
    void awkwardValues()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, value);
        const QByteArray file = "; top comment\n[Translations]\n" + line + "\n删除=移除\n[Other]\nk=v\n";
        Fixture f(file);
        QVERIFY(f.ready());
        QCOMPARE(f.sg->cell(1, 2), value);
        QCOMPARE(f.sg->cell(1, 1), QStringLiteral("统计"));

        // Rewording the other entry keeps this line and the rest byte for byte.
        QVERIFY(f.type(2, QStringLiteral("删掉")));
        const QByteArray after = readFile(languagePath(QStringLiteral("Test")));
        QCOMPARE(after, QByteArray(file).replace("删除=移除", "删除=删掉"));

        // Typed into a cell, the same value is read back exactly.
        QVERIFY(f.type(2, value));
        const auto entries = ReadTranslations(QStringLiteral("Test"));
        QCOMPARE(entries.at(1).second, value);
        f.w->findChild<QPushButton *>(QStringLiteral("btnRefresh"))->click();
        QCOMPARE(f.sg->cell(2, 2), value);
        QCOMPARE(f.sg->cell(1, 2), value);
    }

    // A value longer than a language file keeps cannot be typed.
    void editorStopsAtWhatTheFileKeeps()
    {
        Fixture f(SmallFile);
        QVERIFY(f.ready());
        QVERIFY(f.type(1, QString(2100, QLatin1Char('y'))));
        QCOMPARE(ReadTranslations(QStringLiteral("Test")).at(0).second.size(), 2047);
    }

    // The seeded language: reword the caption of the help window, see it in
    // the open window and in a new one, then restore it by a double-click.
    void rewordAndRestoreShowInWindows()
    {
        Fixture f;
        QVERIFY(f.ready());
        TfrmHelp help;
        QCOMPARE(help.windowTitle(), QStringLiteral("使用说明"));
        const int row = f.rowOf(QStringLiteral("使用说明"));
        QVERIFY2(row > 0, "the shipped language file has the help window's caption");

        QVERIFY(f.type(row, QStringLiteral("权限说明")));
        QCOMPARE(help.windowTitle(), QStringLiteral("权限说明"));
        QCOMPARE(TfrmHelp().windowTitle(), QStringLiteral("权限说明"));
        QVERIFY(f.red(row, 1));

        f.doubleClick(row, 1);
        QCOMPARE(f.sg->cell(row, 2), QStringLiteral("使用说明"));
        QVERIFY(!f.red(row, 1) && !f.red(row, 2));
        QCOMPARE(IniHelper::ReadIniString(LanguageHelper::Section, QStringLiteral("使用说明"), QString(),
                                          languagePath(LanguageHelper::DefaultLanguage)),
                 QStringLiteral("使用说明"));
        QCOMPARE(help.windowTitle(), QStringLiteral("使用说明"));
        QVERIFY(f.env.sink.messages.isEmpty());
    }

    // The row number restores too; a double-click on the text column only edits.
    void doubleClickByColumn()
    {
        Fixture f(SmallFile);
        QVERIFY(f.ready());
        f.doubleClick(2, 2);
        QCOMPARE(f.sg->cell(2, 2), QStringLiteral("移除"));
        f.doubleClick(2, 0);
        QCOMPARE(f.sg->cell(2, 2), QStringLiteral("删除"));
        QCOMPARE(ReadTranslations(QStringLiteral("Test")).at(1).second, QStringLiteral("删除"));
    }

    // A write that fails is shown and the cell stays marked until a later
    // write of it succeeds. A folder in place of the file defeats root too.
    void failedWriteIsShownAndMarked()
    {
        Fixture f(SmallFile);
        QVERIFY(f.ready());
        const QString path = languagePath(QStringLiteral("Test"));
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkdir(path));

        QVERIFY(f.type(2, QStringLiteral("作废")));
        QTRY_COMPARE(f.env.sink.count(MessageSink::Kind::Error), 1);
        QVERIFY(f.env.sink.lastText().contains(QStringLiteral("未能保存")));
        QVERIFY(f.env.sink.lastText().contains(QDir::toNativeSeparators(path)));
        QVERIFY(f.w->isUnsaved(2));
        QVERIFY(f.role(2, 2, Qt::BackgroundRole).isValid());
        QCOMPARE(f.sg->cell(2, 2), QStringLiteral("作废"));
        grabIfAsked(f.w.get(), QStringLiteral("frmTranslateUnsaved"));

        // Refresh would drop the unsaved text: asked first, No keeps it.
        f.env.sink.answers = {false};
        QTest::mouseClick(f.w->findChild<QPushButton *>(QStringLiteral("btnRefresh")), Qt::LeftButton);
        QCOMPARE(f.env.sink.count(MessageSink::Kind::Confirm), 1);
        QCOMPARE(f.sg->cell(2, 2), QStringLiteral("作废"));

        // With the file back, leaving the marked cell unchanged writes it.
        QVERIFY(QDir().rmdir(path));
        QVERIFY(writeFile(path, SmallFile));
        f.click(2, 2);
        QTest::keyClick(f.editor(), Qt::Key_Return);
        QTest::qWait(30);
        QVERIFY(!f.w->isUnsaved(2));
        QVERIFY(!f.role(2, 2, Qt::BackgroundRole).isValid());
        QCOMPARE(ReadTranslations(QStringLiteral("Test")).at(1).second, QStringLiteral("作废"));
        QCOMPARE(f.env.sink.count(MessageSink::Kind::Error), 1);
    }

    void missingFileGivesHeaderOnly()
    {
        Fixture f(QByteArray(""));
        QVERIFY(QFile::remove(languagePath(QStringLiteral("Test"))));
        QTest::mouseClick(f.w->findChild<QPushButton *>(QStringLiteral("btnRefresh")), Qt::LeftButton);
        QCOMPARE(f.sg->rows(), 1);
        QCOMPARE(f.sg->headings().size(), 3);
    }

    void escClosesWithoutDeleting()
    {
        Fixture f(SmallFile);
        QVERIFY(f.ready());
        // In an open editor Esc only drops the edit.
        f.click(1, 2);
        typeText(f.editor(), QStringLiteral("zz"));
        QTest::keyClick(f.editor(), Qt::Key_Escape);
        QVERIFY(f.w->isVisible());
        QCOMPARE(f.sg->cell(1, 2), QStringLiteral("统计"));
        QTest::keyClick(f.sg, Qt::Key_Escape);
        QVERIFY(!f.w->isVisible());
        QCOMPARE(f.sg->rows(), 4);
    }
};

class TestHelpWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QApplication::setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"))); }

    void showsTheRights()
    {
        TestEnv env(false);
        TfrmHelp w;
        auto *lbl = w.findChild<QLabel *>(QStringLiteral("lblMsg"));
        QVERIFY(lbl);
        QVERIFY(lbl->text().startsWith(QStringLiteral("1、普通用户\r\n     只能添加送货单，不能修改和删除")));
        QVERIFY(lbl->text().endsWith(QStringLiteral("（3）可以添加、修改、删除送货单 ")));
        QCOMPARE(w.windowTitle(), QStringLiteral("使用说明"));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        grabIfAsked(&w, QStringLiteral("frmHelp"));
    }

    void closes_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("click on the text") << QStringLiteral("label");
        QTest::newRow("click beside it") << QStringLiteral("window");
        QTest::newRow("Esc") << QStringLiteral("esc");
    }
    void closes()
    {
        QFETCH(QString, how);
        TestEnv env(false);
        TfrmHelp w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto *lbl = w.findChild<QLabel *>(QStringLiteral("lblMsg"));
        if (how == QLatin1String("label"))
            QTest::mouseClick(lbl, Qt::LeftButton, {}, lbl->rect().center());
        else if (how == QLatin1String("window"))
            QTest::mouseClick(&w, Qt::LeftButton, {}, QPoint(4, 4));
        else
            QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(!w.isVisible());
    }
};

// Switching languages renames the open windows at once; the custom text
// window then lists and edits the new language's file.
class TestLanguageSwitch : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QApplication::setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"))); }
    void cleanup() { GlobalHelper::CurrentLanguage = LanguageHelper::DefaultLanguage; }

    void toEnglishAndBack()
    {
        Fixture f;
        QVERIFY(f.ready());
        TfrmHelp help;
        auto *btnRefresh = f.w->findChild<QPushButton *>(QStringLiteral("btnRefresh"));
        QCOMPARE(btnRefresh->text(), QStringLiteral("刷新数据"));
        const QString chineseFirst = f.sg->cell(1, 1);

        QVERIFY(LanguageHelper::SwitchLanguage(QStringLiteral("English")));
        QCOMPARE(IniHelper::ReadIniString(QStringLiteral("Main"), QStringLiteral("CurrentLanguage"), QString()),
                 QStringLiteral("English"));
        QCOMPARE(help.windowTitle(), QStringLiteral("Instructions"));
        QCOMPARE(f.w->windowTitle(), QStringLiteral("Custom text"));
        QCOMPARE(btnRefresh->text(), QStringLiteral("Reload"));
        QCOMPARE(btnRefresh->accessibleName(), QStringLiteral("Reload"));
        QCOMPARE(f.sg->headings(), QStringList({"No.", "Built-in text", "Custom text"}));
        QCOMPARE(f.w->language(), QStringLiteral("English"));
        const auto english = ReadTranslations(QStringLiteral("English"));
        QCOMPARE(f.sg->dataRows(), int(english.size()));
        QCOMPARE(f.sg->cell(1, 2), english.at(0).second);
        QCOMPARE(TfrmHelp().windowTitle(), QStringLiteral("Instructions"));
        grabIfAsked(f.w.get(), QStringLiteral("frmTranslateEnglish"));

        // Rewording an English entry shows at once too.
        const int row = f.rowOf(QStringLiteral("使用说明"));
        QVERIFY(row > 0);
        QVERIFY(f.type(row, QStringLiteral("How to use")));
        QCOMPARE(help.windowTitle(), QStringLiteral("How to use"));

        QVERIFY(LanguageHelper::SwitchLanguage(LanguageHelper::DefaultLanguage));
        QCOMPARE(help.windowTitle(), QStringLiteral("使用说明"));
        QCOMPARE(btnRefresh->text(), QStringLiteral("刷新数据"));
        QCOMPARE(f.sg->cell(1, 1), chineseFirst);
    }

    void refusesANameOutsideTheFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << QString();
        QTest::newRow("parent folder") << QStringLiteral("../Config");
        QTest::newRow("slash") << QStringLiteral("a/b");
    }
    void refusesANameOutsideTheFolder()
    {
        QFETCH(QString, name);
        TestEnv env(false);
        LanguageHelper::InitCurrentLanguage();
        TfrmHelp help;
        QVERIFY(!LanguageHelper::SwitchLanguage(name));
        QCOMPARE(GlobalHelper::CurrentLanguage, LanguageHelper::DefaultLanguage);
        QCOMPARE(IniHelper::ReadIniString(QStringLiteral("Main"), QStringLiteral("CurrentLanguage"), QString()),
                 LanguageHelper::DefaultLanguage);
        QCOMPARE(help.windowTitle(), QStringLiteral("使用说明"));
    }
};

KAIDAN_TEST(TestTranslateWindow)
KAIDAN_TEST(TestLanguageSwitch)
KAIDAN_TEST(TestHelpWindow)
#include "tst_Translate.moc"
