/*
 * Tests LanguageHelper, which reads a language .ini from the Language folder and rewrites the
 * visible texts of a window's controls. A text is keyed either by its built-in wording or by a
 * Form.object.property name. TfrmSample holds one control of each kind and translates itself at
 * the end of its constructor, so each test first picks a language with useLanguage and only then
 * builds the window. Other tests cover translating again from the remembered built-in texts,
 * broken files, and names that must stay inside the folder. They also cover the language list,
 * switching languages, writing entries and collecting missing keys.
 */
#include "AppPaths.h"
#include "GlobalHelper.h"
#include "IniHelper.h"
#include "LanguageHelper.h"
#include "ListGrid.h"
#include "TestEnv.h"
#include "TestRunner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

using namespace LanguageHelper;

// A small window holding one control of every kind the translation touches.
class TfrmSample : public QWidget
{
    Q_OBJECT
public:
    // Every control gets its Chinese built-in text before TranslateForm runs, which is why
    // translation comes last. Object names matter only for form-specific keys such as
    // TfrmSample.btnAdd.text or TfrmSample.pgcMain.tab1.
    explicit TfrmSample(QWidget *parent = nullptr) : QWidget(parent)
    {
        setWindowTitle(QStringLiteral("销量统计"));
        auto *lay = new QVBoxLayout(this);
        auto *bar = new QMenuBar(this);
        QMenu *file = bar->addMenu(QStringLiteral("文件"));
        file->setObjectName(QStringLiteral("mniFile"));
        mniExport = file->addAction(QStringLiteral("导出Excel"));
        mniExport->setObjectName(QStringLiteral("mniExport"));
        file->addSeparator();
        lay->setMenuBar(bar);
        btnStat = new QPushButton(QStringLiteral("统计"), this);
        btnStat->setObjectName(QStringLiteral("btnStat"));
        btnStat->setToolTip(QStringLiteral("开始统计"));
        btnStat->setAccessibleName(QStringLiteral("统计"));
        btnDel = new QPushButton(QStringLiteral("删除"), this);
        btnDel->setObjectName(QStringLiteral("btnDel"));
        btnAdd = new QPushButton(QStringLiteral("统计"), this); // same text, other control
        btnAdd->setObjectName(QStringLiteral("btnAdd"));
        lblTitle = new QLabel(QStringLiteral("客户名称："), this);
        // The two-line label, the label with a colon and blank inside, and the number 0 are not
        // collected as texts to translate.
        lblNote = new QLabel(QStringLiteral("备份说明\n第二行"), this);
        lblMsg = new QLabel(QStringLiteral("提示: 增加成功！"), this);
        lblMsg->setObjectName(QStringLiteral("lblMsg"));
        lblCount = new QLabel(QStringLiteral("0"), this);
        chkAll = new QCheckBox(QStringLiteral("全部"), this);
        rbDay = new QRadioButton(QStringLiteral("按日"), this);
        // The line edit and combo box hold user data, so their 统计 stays untranslated.
        edtName = new QLineEdit(QStringLiteral("统计"), this);
        cbbKind = new QComboBox(this);
        cbbKind->addItem(QStringLiteral("统计"));
        grpQuery = new QGroupBox(QStringLiteral("查询条件"), this);
        tabs = new QTabWidget(this);
        tabs->setObjectName(QStringLiteral("pgcMain"));
        tabs->addTab(new QWidget, QStringLiteral("开单"));
        tabs->addTab(new QWidget, QStringLiteral("历史记录"));
        sgList = new ListGrid(this);
        sgList->setObjectName(QStringLiteral("sgList"));
        sgList->setHeadings({QStringLiteral("序号"), QStringLiteral("ID"), QStringLiteral("客户名称")});
        // Width -1 hides column 1, whose heading ID is then left untranslated.
        sgList->setColumnWidthPx(1, -1);
        tvOther = new QTableView(this);
        // A plain QTableView's model headers are translated too, not only ListGrid headings.
        auto *model = new QStandardItemModel(0, 2, tvOther);
        model->setHorizontalHeaderLabels({QStringLiteral("单价"), QStringLiteral("金额")});
        tvOther->setModel(model);
        for (QWidget *w : std::initializer_list<QWidget *>{btnStat, btnDel, btnAdd, lblTitle, lblNote, lblMsg, lblCount,
                                                           chkAll, rbDay, edtName, cbbKind, grpQuery, tabs, sgList})
            lay->addWidget(w);
        LanguageHelper::TranslateForm(this);
    }
    QAction *mniExport;
    QPushButton *btnStat, *btnDel, *btnAdd;
    QLabel *lblTitle, *lblNote, *lblMsg, *lblCount;
    QCheckBox *chkAll;
    QRadioButton *rbDay;
    QLineEdit *edtName;
    QComboBox *cbbKind;
    QGroupBox *grpQuery;
    QTabWidget *tabs;
    ListGrid *sgList;
    QTableView *tvOther;
};

namespace
{
// Creates parent folders first, so a file can be written before Language/ exists.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Writes the language file, stores its name as CurrentLanguage and reloads. A TfrmSample built
// afterwards is therefore translated with this file.
void useLanguage(const QString &name, const QByteArray &content)
{
    writeFile(AppPaths::languageDir() + QLatin1Char('/') + name + QStringLiteral(".ini"), content);
    QVERIFY(IniHelper::WriteIniString(QStringLiteral("Main"), QStringLiteral("CurrentLanguage"), name));
    InitCurrentLanguage();
    QCOMPARE(GlobalHelper::CurrentLanguage, name);
}
} // namespace

class TestLanguageHelper : public QObject
{
    Q_OBJECT
private slots:
    void translatesEveryKind()
    {
        TestEnv env(false);
        // Keys are trimmed and matched in any letter case, and a blank value keeps the built-in
        // text. A form-specific key overrides the plain one for that control only.
        useLanguage(QStringLiteral("English"),
                    "[Translations]\n"
                    "销量统计=Sales\n"
                    "  统计  =  Stat  \n"
                    "导出EXCEL=Export\n" // letter case ignored
                    "文件=File\n"
                    "开始统计=Run the count\n"
                    "删除=   \n" // blank: keeps the built-in text
                    "客户名称：=Customer:\n"
                    "客户名称=Customer\n"
                    "提示: 增加成功！=Never\n"
                    "备份说明=Never\n"
                    "全部=All\n按日=Daily\n查询条件=Query\n历史记录=History\n"
                    "序号=No.\nID=Never\n单价=Price\n"
                    "TfrmSample.btnAdd.text=Add\n"); // one control only
        TfrmSample w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Sales"));
        QCOMPARE(w.btnStat->text(), QStringLiteral("Stat"));
        QCOMPARE(w.btnStat->accessibleName(), QStringLiteral("Stat"));
        QCOMPARE(w.btnStat->toolTip(), QStringLiteral("Run the count"));
        QCOMPARE(w.btnAdd->text(), QStringLiteral("Add"));
        QCOMPARE(w.btnDel->text(), QStringLiteral("删除"));
        QCOMPARE(w.mniExport->text(), QStringLiteral("Export"));
        QCOMPARE(w.findChild<QMenu *>()->title(), QStringLiteral("File"));
        QCOMPARE(w.lblTitle->text(), QStringLiteral("Customer:"));
        QCOMPARE(w.lblNote->text(), QStringLiteral("备份说明\n第二行"));
        QCOMPARE(w.lblMsg->text(), QStringLiteral("提示: 增加成功！"));
        QCOMPARE(w.chkAll->text(), QStringLiteral("All"));
        QCOMPARE(w.rbDay->text(), QStringLiteral("Daily"));
        QCOMPARE(w.grpQuery->title(), QStringLiteral("Query"));
        // 开单 has no entry, so the first tab keeps its text while the second is translated.
        QCOMPARE(w.tabs->tabText(0), QStringLiteral("开单"));
        QCOMPARE(w.tabs->tabText(1), QStringLiteral("History"));
        QCOMPARE(w.sgList->headings(), (QStringList{"No.", "ID", "Customer"})); // hidden column untouched
        QCOMPARE(w.tvOther->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Price"));
        QCOMPARE(w.tvOther->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("金额"));
        QCOMPARE(w.edtName->text(), QStringLiteral("统计"));
        QCOMPARE(w.cbbKind->itemText(0), QStringLiteral("统计"));
    }

    void translatingAgainStartsFromBuiltIn()
    {
        TestEnv env(false);
        // Stat=Wrong would apply only if a pass started from the already translated text.
        useLanguage(QStringLiteral("Chain"), "[Translations]\n统计=Stat\nStat=Wrong\n");
        TfrmSample w;
        QCOMPARE(w.btnStat->text(), QStringLiteral("Stat"));
        // The second pass starts again from the remembered 统计, so it gives Stat, not Wrong.
        TranslateForm(&w);
        QCOMPARE(w.btnStat->text(), QStringLiteral("Stat"));
        // A text the window set itself since then is its new built-in text.
        w.btnStat->setText(QStringLiteral("Stat"));
        w.btnDel->setText(QStringLiteral("统计"));
        TranslateForm(&w);
        QCOMPARE(w.btnDel->text(), QStringLiteral("Stat"));
        // Another language file brings the built-in texts back where it has no entry.
        TranslateFormWith(&w, env.path(QStringLiteral("none.ini")));
        QCOMPARE(w.btnStat->text(), QStringLiteral("统计"));
        QCOMPARE(w.windowTitle(), QStringLiteral("销量统计"));
    }

    void missingOrEmptyFileKeepsBuiltIn()
    {
        TestEnv env(false);
        // An empty file, and a language whose file does not exist, both leave built-in texts.
        // CurrentLanguage is global, so it is set back for the tests that follow.
        useLanguage(QStringLiteral("Empty"), "");
        TfrmSample w;
        QCOMPARE(w.btnStat->text(), QStringLiteral("统计"));
        GlobalHelper::CurrentLanguage = QStringLiteral("Nowhere");
        TfrmSample w2;
        QCOMPARE(w2.btnStat->text(), QStringLiteral("统计"));
        GlobalHelper::CurrentLanguage = DefaultLanguage;
    }

    void brokenFileIsReadWithoutHarm()
    {
        TestEnv env(false);
        QByteArray content("\x01\x02 garbage\n[Translations\n=novalue\nnoequals\n[Translations]\n");
        // The 100000-character value is cut to 2047. For 全部, given twice, the first value wins,
        // and a=b=c splits at its first =.
        content += "统计=" + QByteArray(100000, 'x') + "\n";
        content += "unknown key that no window has=whatever\n";
        content += "a=b=c\n";
        content += "全部=first\n全部=second\n";
        useLanguage(QStringLiteral("Broken"), content);
        TfrmSample w;
        QCOMPARE(w.btnStat->text().size(), 2047); // a value is cut where settings values are
        QCOMPARE(w.chkAll->text(), QStringLiteral("first"));
        bool ok = false;
        // Keys and values come back as lists of equal length, with a key given twice listed once.
        const QStringList keys = GetTranslationKeys(&ok);
        QVERIFY(ok);
        const QStringList values = GetTranslationValues(&ok);
        QCOMPARE(keys.size(), values.size());
        QCOMPARE(values.value(keys.indexOf(QStringLiteral("a"))), QStringLiteral("b=c"));
        QCOMPARE(keys.count(QStringLiteral("全部")), 1);

        // Bytes that are no text at all change nothing.
        QByteArray noise;
        // 70000 repeatable bytes that form no text; the window must keep its built-in texts.
        for (int i = 0; i < 70000; ++i)
            noise += char((i * 7919) % 251);
        useLanguage(QStringLiteral("Noise"), noise);
        TfrmSample w2;
        QCOMPARE(w2.btnDel->text(), QStringLiteral("删除"));
    }

    void languageNamesThatLeaveTheFolderAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("used");
        // Names with a separator, a parent step, only blanks or a control character are refused,
        // and the default language is used instead. Dots inside a name are allowed.
        QTest::newRow("plain") << QStringLiteral("English") << QStringLiteral("English");
        QTest::newRow("dots inside a name") << QStringLiteral("zh.CN") << QStringLiteral("zh.CN");
        QTest::newRow("parent") << QStringLiteral("../evil") << DefaultLanguage;
        QTest::newRow("two dots") << QStringLiteral("..") << DefaultLanguage;
        QTest::newRow("slash") << QStringLiteral("sub/evil") << DefaultLanguage;
        QTest::newRow("absolute") << QStringLiteral("/tmp/evil") << DefaultLanguage;
        QTest::newRow("backslash") << QStringLiteral("..\\evil") << DefaultLanguage;
        QTest::newRow("blank") << QStringLiteral("  ") << DefaultLanguage;
        QTest::newRow("control character") << QStringLiteral("a\tb") << DefaultLanguage;
    }
    void languageNamesThatLeaveTheFolderAreRefused()
    {
        QFETCH(QString, name);
        QFETCH(QString, used);
        TestEnv env(false);
        // A file outside Language/ that a refused name would reach.
        writeFile(AppPaths::dataDir() + QStringLiteral("/evil.ini"), "[Translations]\n统计=Hacked\n");
        writeFile(AppPaths::languageDir() + QStringLiteral("/sub/evil.ini"), "[Translations]\n统计=Hacked\n");
        QVERIFY(IniHelper::WriteIniString(QStringLiteral("Main"), QStringLiteral("CurrentLanguage"), name));
        QCOMPARE(LanguageFromSettings(), used);
        InitCurrentLanguage();
        QCOMPARE(GlobalHelper::CurrentLanguage, used);
        // Setting the refused name straight into the global skips the settings check. Translation
        // and WriteTranslation must still stay with the file of the name used.
        GlobalHelper::CurrentLanguage = name; // even if set by hand
        TfrmSample w;
        QVERIFY(w.btnStat->text() != QStringLiteral("Hacked"));
        // The write lands in the file of the language actually used, and both outside files keep
        // their exact bytes.
        QVERIFY(WriteTranslation(Section, QStringLiteral("统计"), QStringLiteral("Written")));
        QVERIFY(QFileInfo::exists(LanguageFile(used)));
        for (const QString &outside : {AppPaths::dataDir() + QStringLiteral("/evil.ini"),
                                       AppPaths::languageDir() + QStringLiteral("/sub/evil.ini")}) {
            QFile f(outside);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("[Translations]\n统计=Hacked\n"));
        }
        GlobalHelper::CurrentLanguage = DefaultLanguage;
    }

    void languageList()
    {
        TestEnv env(false);
        const QString dir = AppPaths::languageDir();
        writeFile(dir + QStringLiteral("/English.ini"), "");
        // Upper.INI counts as a language; notes.txt and a folder named folder.ini do not. The
        // default language comes last, and with the folder removed the list is empty.
        writeFile(dir + QStringLiteral("/Upper.INI"), "");
        writeFile(dir + QStringLiteral("/notes.txt"), "");
        QVERIFY(QDir().mkpath(dir + QStringLiteral("/folder.ini")));
        // A user's file saved as Upper.INI is a language too, found under its own name.
        QCOMPARE(GetLanguageList(), (QStringList{QStringLiteral("English"), QStringLiteral("Upper"), DefaultLanguage}));
        QCOMPARE(LanguageFile(QStringLiteral("Upper")), dir + QStringLiteral("/Upper.INI"));
        QDir(dir).removeRecursively();
        QCOMPARE(GetLanguageList(), QStringList());
    }

    // A settings file that cannot be written does not undo the switch: the
    // language is in use for this run, and the caller learns it is not kept.
    void switchNotRemembered()
    {
        TestEnv env(false);
        QFile::remove(AppPaths::configFile());
        // A folder at the config path makes saving the choice fail. SwitchLanguage still returns
        // true and uses English, but reports remembered as false. A refused name returns false and
        // leaves English in use.
        QVERIFY(QDir().mkpath(AppPaths::configFile())); // a folder where the file should be
        bool remembered = true;
        QVERIFY(SwitchLanguage(QStringLiteral("English"), &remembered));
        QVERIFY(!remembered);
        QCOMPARE(GlobalHelper::CurrentLanguage, QStringLiteral("English"));
        QVERIFY(!SwitchLanguage(QStringLiteral("../evil"), &remembered));
        QCOMPARE(GlobalHelper::CurrentLanguage, QStringLiteral("English"));
        GlobalHelper::CurrentLanguage = DefaultLanguage;
    }

    void readAndWriteEntries()
    {
        TestEnv env(false);
        QVERIFY(IniHelper::WriteIniString(QStringLiteral("Main"), QStringLiteral("CurrentLanguage"),
                                          QStringLiteral("新语言")));
        bool ok = true;
        // 新语言 has no file yet, so keys come back empty with ok false. The first WriteTranslation
        // creates the file.
        QCOMPARE(GetTranslationKeys(&ok), QStringList());
        QVERIFY(!ok); // no file yet
        QVERIFY(WriteTranslation(Section, QStringLiteral("统计"), QStringLiteral("汇总")));
        // Blanks around a written value survive a read. Writing 统计 again changes its value in
        // place, before 删除, and a key with a line break is refused.
        QVERIFY(WriteTranslation(Section, QStringLiteral("删除"), QStringLiteral(" 去掉 ")));
        QVERIFY(WriteTranslation(Section, QStringLiteral("统计"), QStringLiteral("合计")));
        QVERIFY(!WriteTranslation(Section, QStringLiteral("a\nb"), QStringLiteral("x")));
        QCOMPARE(GetTranslationKeys(&ok), (QStringList{QStringLiteral("统计"), QStringLiteral("删除")}));
        QVERIFY(ok);
        QCOMPARE(GetTranslationValues(), (QStringList{QStringLiteral("合计"), QStringLiteral(" 去掉 ")}));
        QVERIFY(QFileInfo::exists(LanguageFile(QStringLiteral("新语言"))));
    }

    void collectAndAppendMissingKeys()
    {
        TestEnv env(false);
        TfrmSample w;
        // Each collected text has a plain key (its built-in wording) and a specificKey of
        // form.object.property. Tabs and headings are numbered from zero, so tab1 is 历史记录 and
        // heading2 is 客户名称.
        const QList<TextItem> items = CollectTexts(&w);
        QStringList keys, specific;
        for (const TextItem &i : items) {
            keys << i.key;
            specific << i.specificKey;
        }
        for (const char *k : {"销量统计", "文件", "导出Excel", "统计", "开始统计", "删除", "客户名称：", "全部", "按日",
                              "查询条件", "开单", "历史记录", "序号", "客户名称"})
            QVERIFY2(keys.contains(QString::fromUtf8(k)), k);
        for (const char *k : {"提示: 增加成功！", "备份说明\n第二行", "0", "ID"})
            QVERIFY2(!keys.contains(QString::fromUtf8(k)), k);
        QVERIFY(specific.contains(QStringLiteral("TfrmSample.windowTitle")));
        QVERIFY(specific.contains(QStringLiteral("TfrmSample.btnStat.toolTip")));
        QVERIFY(specific.contains(QStringLiteral("TfrmSample.pgcMain.tab1")));
        QVERIFY(specific.contains(QStringLiteral("TfrmSample.sgList.heading2")));
        QVERIFY(specific.contains(QStringLiteral("TfrmSample.mniFile.text")));

        const QString file = env.path(QStringLiteral("lang.ini"));
        writeFile(file, "; wording\n[Translations]\n统计=汇总\n");
        // MissingKeys lists each plain key absent from the file, each at most once, and skips keys
        // the file already has.
        const QStringList missing = MissingKeys(&w, file);
        QVERIFY(!missing.contains(QStringLiteral("统计")));
        QCOMPARE(missing.count(QStringLiteral("客户名称")), 1);
        // AppendMissingKeys returns how many keys it added and uses each key's own text as its
        // value. It keeps existing entries and the leading comment, and a second call adds
        // nothing.
        QCOMPARE(AppendMissingKeys(missing, file), int(missing.size()));
        QCOMPARE(MissingKeys(&w, file), QStringList());
        QCOMPARE(AppendMissingKeys(missing, file), 0);
        QCOMPARE(IniHelper::ReadIniString(Section, QStringLiteral("统计"), QString(), file), QStringLiteral("汇总"));
        QCOMPARE(IniHelper::ReadIniString(Section, QStringLiteral("导出Excel"), QString(), file),
                 QStringLiteral("导出Excel"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().startsWith("; wording\n"));
    }

    void shippedFileIsWellFormed()
    {
        const QString file = sourceDir() + QStringLiteral("/resources/Data/Language/简体中文.ini");
        QVERIFY(QFileInfo::exists(file));
        // Every key must be translatable text with a non-blank value, and no two keys may match
        // after case folding.
        const auto entries = IniHelper::ReadSection(Section, file);
        QSet<QString> seen;
        for (const auto &kv : entries) {
            QVERIFY2(IsTranslatableText(kv.first), qPrintable(kv.first));
            QVERIFY2(!kv.second.trimmed().isEmpty(), qPrintable(kv.first));
            QVERIFY2(!seen.contains(kv.first.toCaseFolded()), qPrintable(kv.first));
            seen.insert(kv.first.toCaseFolded());
        }
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Raw lines with = that are no comments must match the parsed entries. A duplicate key is
        // parsed once but counted twice here.
        int keyLines = 0;
        for (const QByteArray &line : f.readAll().split('\n'))
            keyLines += line.contains('=') && !line.startsWith(';') ? 1 : 0;
        QCOMPARE(keyLines, int(entries.size())); // no entry hidden by a duplicate
    }
};

KAIDAN_TEST(TestLanguageHelper)
#include "tst_LanguageHelper.moc"
