/*
 * Exercises GlobalHelper's database-backed helpers against a TestEnv database: unit and remark
 * name lists, customers and products, product search, two-decimal formatting, combo and grid
 * binding, and report template listing. Each test opens its own TestEnv and judges the helpers by
 * their return values, the grids and combos they fill, and the messages recorded in env.sink. The
 * anonymous helpers read one scalar, create an empty file and read one grid column below the
 * heading row.
 */
#include "ADOHelper.h"
#include "AppPaths.h"
#include "GlobalHelper.h"
#include "ListGrid.h"
#include "SearchFileHelper.h"
#include "TestEnv.h"
#include "TestRunner.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QSqlQuery>
#include <QTest>

using namespace GlobalHelper;

namespace
{
QString one(const QString &sql, const QVariantList &params = {})
{
    QSqlQuery q;
    if (!ADOHelper::GetQuery(q, sql, params) || !q.next())
        return QStringLiteral("<none>");
    return q.value(0).toString();
}

// Creates an empty file or truncates an existing one; a failed QVERIFY here returns only from this
// helper, so the failure is recorded but the caller goes on.
void touch(const QString &path)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
}

// Starts at row 1 because row 0 of a ListGrid holds the headings, as cell(0, 2) shows below.
QStringList column(const ListGrid &g, int col)
{
    QStringList out;
    for (int r = 1; r < g.rows(); ++r)
        out << g.cell(r, col);
    return out;
}
} // namespace

class TestGlobalHelper : public QObject
{
    Q_OBJECT
private slots:
    void nameLists_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("units") << ProductUnitTable;
        QTest::newRow("remarks") << RemarkTable;
    }
    // Runs once per name table, so units and remarks must behave alike.
    void nameLists()
    {
        QFETCH(QString, table);
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        ListGrid grid;
        grid.setHeadings({QStringLiteral("序号"), QStringLiteral("ID"), QStringLiteral("名称")});
        QGroupBox group;
        // An empty table still leaves the heading row, hence 0 returned while rows() is 1; the
        // group box title carries the count.
        QCOMPARE(LoadNameList(table, &grid, &group), 0);
        QCOMPARE(grid.rows(), 1);
        QCOMPARE(group.title(), QStringLiteral("记录总数: 0"));

        QVERIFY(AddName(table, QStringLiteral("箱")));
        // A name with apostrophes must be stored and found like any other.
        QVERIFY(AddName(table, QStringLiteral("O'Neil's Box")));
        QVERIFY(AddName(table, QStringLiteral("Kg")));
        // Lookup ignores letter case: Kg is found when asked for as kG.
        QVERIFY(NameExists(table, QStringLiteral("kG")));
        QVERIFY(NameExists(table, QStringLiteral("o'neil's box")));
        QVERIFY(!NameExists(table, QStringLiteral("袋")));

        QCOMPARE(LoadNameList(table, &grid, &group), 3);
        QCOMPARE(group.title(), QStringLiteral("记录总数: 3"));
        QCOMPARE(column(grid, 0), (QStringList{"1", "2", "3"}));
        // Rows come back newest first, numbered 1 to 3 in column 0, with each record's ID in
        // column 1.
        QCOMPARE(column(grid, 2), (QStringList{"Kg", "O'Neil's Box", QStringLiteral("箱")})); // newest first
        QCOMPARE(grid.cell(0, 2), QStringLiteral("名称"));

        // Row 1 holds Kg, the newest entry, so its ID comes from column 1 of that row.
        const QString kgId = grid.cell(1, 1);
        QVERIFY(UpdateName(table, kgId, QStringLiteral("公斤")));
        // An ID that matches no row, or one that is not a plain number, makes the update report
        // failure without changing any row.
        QVERIFY(!UpdateName(table, QStringLiteral("9999"), QStringLiteral("x")));
        QVERIFY(!UpdateName(table, QStringLiteral("1 OR 1=1"), QStringLiteral("x")));
        // Row 3 is 箱, the oldest, so deleting it leaves 公斤 and O'Neil's Box.
        QVERIFY(DeleteName(table, grid.cell(3, 1)));
        QVERIFY(!DeleteName(table, QStringLiteral("abc")));
        // A null group box is accepted when only the grid is wanted.
        QCOMPARE(LoadNameList(table, &grid, nullptr), 2);
        QCOMPARE(column(grid, 2), (QStringList{QStringLiteral("公斤"), "O'Neil's Box"}));
        // The refused update and delete above fail quietly: no message reaches the sink.
        QCOMPARE(env.sink.messages.size(), 0);
    }

    void otherTablesAreRefused()
    {
        TestEnv env;
        ListGrid grid;
        // Only the name-list tables are accepted; any other table name, even one with a statement
        // appended, fails with one error message each, three in all, and tb_User keeps its single
        // row.
        QVERIFY(!AddName(QStringLiteral("tb_User"), QStringLiteral("x")));
        QVERIFY(!NameExists(QStringLiteral("tb_ProductUnit; DROP TABLE tb_User"), QStringLiteral("x")));
        QCOMPARE(LoadNameList(QStringLiteral("tb_Customer"), &grid, nullptr), -1);
        QCOMPARE(env.sink.count(MessageSink::Kind::Error), 3);
        QCOMPARE(one(QStringLiteral("SELECT COUNT(*) FROM tb_User")), QStringLiteral("1"));
    }

    void recentNamesAreTheThirtyNewest()
    {
        TestEnv env;
        for (int i = 1; i <= 31; ++i)
            QVERIFY(AddName(RemarkTable, QStringLiteral("备注%1").arg(i)));
        QComboBox combo;
        combo.setEditable(true);
        // Of 31 remarks the combo gets the 30 newest, 备注31 down to 备注2, and no item is selected,
        // so the editable text starts empty.
        QCOMPARE(BindRecentNames(RemarkTable, &combo), 30);
        QCOMPARE(combo.count(), 30);
        QCOMPARE(combo.itemText(0), QStringLiteral("备注31"));
        QCOMPARE(combo.itemText(29), QStringLiteral("备注2"));
        QCOMPARE(combo.currentIndex(), -1);
        QCOMPARE(combo.currentText(), QString());
    }

    void peopleCombos()
    {
        TestEnv env;
        QVERIFY(ADOHelper::InsertData(
            QStringLiteral("INSERT INTO tb_User(UserName, RealName, Power, Status) VALUES(?, ?, ?, ?)"),
            {QStringLiteral("li"), QStringLiteral("李四"), PowerUser, StatusDisabled}));
        QVERIFY(AddCustomer(QString(), QStringLiteral("甲公司"), QString(), QString(), QString()));
        QComboBox users, customers;
        // Two names: the account already present in a fresh TestEnv plus the disabled one added
        // here, since disabled accounts are not filtered out.
        QCOMPARE(BindUserRealNames(&users), 2); // disabled accounts too
        QCOMPARE(users.itemText(1), QStringLiteral("李四"));
        QCOMPARE(users.currentIndex(), -1);
        QCOMPARE(BindCustomerNames(&customers), 1);
        QCOMPARE(customers.itemText(0), QStringLiteral("甲公司"));
        QCOMPARE(customers.currentIndex(), -1);
    }

    // Six products are added in code order A001 to F06, so newest first runs from F06 down to
    // A001.
    void searchProducts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("codes"); // newest first
        QTest::newRow("empty lists all") << QString() << QStringList{"F06", "E05", "D04", "C_03", "b-02", "A001"};
        QTest::newRow("blanks only") << QStringLiteral("   ")
                                     << QStringList{"F06", "E05", "D04", "C_03", "b-02", "A001"};
        // Surrounding blanks are dropped before matching, and names are searched as well as codes:
        // bolt hits Bolt M8 and bolt small.
        QTest::newRow("trimmed") << QStringLiteral(" bolt ") << QStringList{"E05", "b-02"};
        QTest::newRow("case ignored") << QStringLiteral("BOLT") << QStringList{"E05", "b-02"};
        QTest::newRow("code") << QStringLiteral("a00") << QStringList{"A001"};
        QTest::newRow("CJK") << QStringLiteral("螺丝") << QStringList{"A001"};
        // % and _ are matched as plain characters, not as pattern wildcards, so each hits only
        // C_03.
        QTest::newRow("percent is literal") << QStringLiteral("50%") << QStringList{"C_03"};
        QTest::newRow("underscore is literal") << QStringLiteral("_") << QStringList{"C_03"};
        QTest::newRow("quote") << QStringLiteral("O'B") << QStringList{"D04"};
        // A lone backslash matches only F06, whose name is C:\path.
        QTest::newRow("backslash") << QStringLiteral("\\") << QStringList{"F06"};
        QTest::newRow("nothing") << QStringLiteral("不存在") << QStringList{};
    }
    void searchProducts()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, codes);
        TestEnv env;
        QVERIFY(AddProduct(QStringLiteral("A001"), QStringLiteral("螺丝钉"), QStringLiteral("盒"), QStringLiteral("3"),
                           QString()));
        QVERIFY(AddProduct(QStringLiteral("b-02"), QStringLiteral("Bolt M8"), QStringLiteral("个"),
                           QStringLiteral("12.5"), QStringLiteral("热镀")));
        QVERIFY(AddProduct(QStringLiteral("C_03"), QStringLiteral("50%折扣品"), QString(), QStringLiteral("0.125"),
                           QString()));
        QVERIFY(AddProduct(QStringLiteral("D04"), QStringLiteral("O'Brien锤"), QString(), QStringLiteral("2.005"),
                           QString()));
        QVERIFY(AddProduct(QStringLiteral("E05"), QStringLiteral("bolt small"), QString(), QStringLiteral("-1.5"),
                           QString()));
        QVERIFY(
            AddProduct(QStringLiteral("F06"), QStringLiteral("C:\\path"), QString(), QStringLiteral("100"), QString()));
        ListGrid grid;
        QCOMPARE(SearchProducts(&grid, typed), int(codes.size()));
        QCOMPARE(column(grid, 1), codes);
        QCOMPARE(column(grid, 0).size(), codes.size());
        if (!codes.isEmpty())
            QCOMPARE(grid.cell(1, 0), QStringLiteral("1"));
        QCOMPARE(env.sink.messages.size(), 0);
    }

    void searchProductColumns()
    {
        TestEnv env;
        QVERIFY(AddProduct(QStringLiteral("A1"), QStringLiteral("角钢"), QStringLiteral("米"), QStringLiteral("3"),
                           QStringLiteral("镀锌")));
        QVERIFY(AddProduct(QStringLiteral("A2"), QStringLiteral("扁钢"), QStringLiteral("米"), QStringLiteral("12.5"),
                           QString()));
        ListGrid grid;
        QCOMPARE(SearchProducts(&grid, QStringLiteral("钢")), 2);
        // Columns are number, code, name, unit, price with two decimals and remark; the newer A2
        // comes first and its missing remark shows as empty text.
        QCOMPARE(grid.rowTexts(1),
                 (QStringList{"1", "A2", QStringLiteral("扁钢"), QStringLiteral("米"), "12.50", QString()}));
        QCOMPARE(grid.rowTexts(2), (QStringList{"2", "A1", QStringLiteral("角钢"), QStringLiteral("米"), "3.00",
                                                QStringLiteral("镀锌")}));
    }

    // Rounding is half away from zero at the third decimal: 2.005 gives 2.01 and -2.005 gives
    // -2.01, while 9.995 carries to 10.00. A result that rounds to zero loses its sign, exponent
    // forms are read, and blank or non-numeric text gives 0.00.
    void twoDecimals_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("integer") << "3"
                                 << "3.00";
        QTest::newRow("one decimal") << "12.5"
                                     << "12.50";
        QTest::newRow("half up") << "2.005"
                                 << "2.01";
        QTest::newRow("half away from zero") << "-2.005"
                                             << "-2.01";
        QTest::newRow("down") << "0.994"
                              << "0.99";
        QTest::newRow("carry") << "9.995"
                               << "10.00";
        QTest::newRow("carry into new digit") << "99.999"
                                              << "100.00";
        QTest::newRow("tiny negative is zero") << "-0.001"
                                               << "0.00";
        QTest::newRow("leading point") << ".5"
                                       << "0.50";
        QTest::newRow("exponent from the database") << "1e+06"
                                                    << "1000000.00";
        QTest::newRow("blank") << " "
                               << "0.00";
        QTest::newRow("text") << "abc"
                              << "0.00";
    }
    void twoDecimals()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(TwoDecimals(in), out);
    }

    void customersAndProducts()
    {
        TestEnv env;
        // Customer names compare without case: abc, added next, is then found as ABC.
        QVERIFY(!CustomerExists(QStringLiteral("ABC")));
        QVERIFY(AddCustomer(QString(), QStringLiteral("abc"), QStringLiteral("张三"), QStringLiteral("13800000000"),
                            QStringLiteral("O'Street 1")));
        QVERIFY(CustomerExists(QStringLiteral("ABC")));
        // The concatenation yields |O'Street 1 only if Code is stored as an empty string and not
        // NULL, since concatenating NULL gives NULL.
        QCOMPARE(one(QStringLiteral("SELECT Code || '|' || CustomerAddress FROM tb_Customer")),
                 QStringLiteral("|O'Street 1"));

        QVERIFY(AddProduct(QStringLiteral("P1"), QStringLiteral("Nut"), QStringLiteral("个"), QStringLiteral(" 12.5 "),
                           QString()));
        QVERIFY(ProductExists(QStringLiteral("NUT")));
        // The price text is trimmed and stored as a REAL, so typeof gives real and the value 12.5.
        QCOMPARE(one(QStringLiteral("SELECT typeof(Price) || ':' || Price FROM tb_Product WHERE Code = ?"),
                     {QStringLiteral("P1")}),
                 QStringLiteral("real:12.5"));
        // Empty, non-numeric, comma-decimal, exponent and infinite prices are each refused with
        // exactly one error; unlike TwoDecimals, which reads 1e+06, AddProduct turns down the
        // exponent form.
        for (const QString &bad :
             {QString(), QStringLiteral("abc"), QStringLiteral("1,5"), QStringLiteral("1e3"), QStringLiteral("inf")}) {
            // Cleared each round so the count covers this attempt alone.
            env.sink.clear();
            QVERIFY2(!AddProduct(QStringLiteral("P2"), QStringLiteral("Bad"), QString(), bad, QString()),
                     qPrintable(bad));
            QCOMPARE(env.sink.count(MessageSink::Kind::Error), 1);
        }
        QVERIFY(!ProductExists(QStringLiteral("Bad")));
    }

    void editorLists()
    {
        TestEnv env;
        QVERIFY(AddName(ProductUnitTable, QStringLiteral("个")));
        QVERIFY(AddName(ProductUnitTable, QStringLiteral("箱")));
        QVERIFY(AddName(RemarkTable, QStringLiteral("急件")));
        // The plain string lists give 个 before 箱, the reverse of the newest-first grid order.
        QCOMPARE(GetProductUnitNames(), (QStringList{QStringLiteral("个"), QStringLiteral("箱")}));
        QCOMPARE(GetRemarkNames(), QStringList{QStringLiteral("急件")});
    }

    void templateLists()
    {
        TestEnv env(false);
        const QString dir = AppPaths::templateDir();
        // Files shipped in the template folder are removed so only the ones made below can be
        // listed.
        for (const QFileInfo &shipped : QDir(dir).entryInfoList(QDir::Files))   // start from an empty folder
            QVERIFY(QFile::remove(shipped.filePath()));
        // A directory named C.fr3 checks that only regular files are listed.
        QVERIFY(QDir().mkpath(dir + QStringLiteral("/C.fr3"))); // a folder, never listed
        // Only names ending in lowercase .fr3 with something before the extension are listed:
        // b.FR3 fails on case, .fr3 has an empty stem and m.fr3.bak ends otherwise, while
        // .hidden.fr3 counts.
        for (const char *n : {"z.fr3", "a.fr3", "b.FR3", "c.txt", ".fr3", "m.fr3.bak", ".hidden.fr3"})
            touch(dir + QLatin1Char('/') + QString::fromLatin1(n));
        // Names are sorted and shown without the extension, so .hidden comes first.
        const QStringList expected{QStringLiteral(".hidden"), QStringLiteral("a"), QStringLiteral("z")};
        QCOMPARE(GetTemplateNames(), expected);
        QComboBox combo;
        // A stale item checks that binding replaces the combo's contents and then selects the
        // first name.
        combo.addItem(QStringLiteral("old"));
        QCOMPARE(BindTemplateNames(&combo), 3);
        QCOMPARE(combo.count(), 3);
        QCOMPARE(combo.currentIndex(), 0);
        QCOMPARE(combo.currentText(), QStringLiteral(".hidden"));
        ListGrid grid;
        grid.setHeadings({QStringLiteral("序号"), QStringLiteral("模板名称")});
        QCOMPARE(LoadTemplateNames(&grid), 3);
        QCOMPARE(grid.rowTexts(3), (QStringList{"3", "z"}));
        QCOMPARE(grid.cell(0, 1), QStringLiteral("模板名称"));
        // With the extension given, SearchFiles lists c.txt from this folder, and a folder that
        // does not exist gives an empty list.
        QCOMPARE(SearchFileHelper::SearchFiles(dir, false, QStringLiteral(".txt")), QStringList{"c.txt"});
        QCOMPARE(SearchFileHelper::SearchFiles(dir + QStringLiteral("/none"), true, QStringLiteral(".fr3")),
                 QStringList());
        // A name that climbs out of the template folder yields an empty path.
        QCOMPARE(TemplatePath(QStringLiteral("../x")), QString());
    }
};

KAIDAN_TEST(TestGlobalHelper)
#include "tst_GlobalHelper.moc"
