/*
 * Keeps the signed-in user's details and the current language in process-wide strings, and gathers
 * the database and file helpers that forms share. Every name-list operation first passes its table
 * through nameListTable, which admits only ProductUnitTable and RemarkTable and supplies the
 * spelling that is pasted into SQL. Grids are filled from a flat row-major cell buffer with a
 * running number in column 0. The product picker lists 100 rows at once and gives the grid a
 * loader that reads 500 more per call by descending ID. TwoDecimals rounds prices to two decimals
 * by digit arithmetic on the text.
 */
#include "GlobalHelper.h"

#include "ADOHelper.h"
#include "AppPaths.h"
#include "IniHelper.h"
#include "LanguageHelper.h"
#include "ListGrid.h"
#include "SearchFileHelper.h"
#include "SqlDialect.h"
#include "SqlText.h"

#include <QComboBox>

#include <functional>
#include <memory>
#include <QGroupBox>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QVariant>

namespace GlobalHelper
{

QString CurrentUserName;
QString CurrentRealName;
QString CurrentPower;
// Starts as the language name "简体中文"; DateForms reads it when an editor is set up.
QString CurrentLanguage = QStringLiteral("简体中文");
QString BackupFolder;

QString FileNameFrom(const QString &text)
{
    QString name = text;
    for (QChar &c : name)
        if (QStringLiteral("\\/:*?\"<>|").contains(c) || c.unicode() < 32)
            c = QLatin1Char('_');
    return name;
}

bool IsAdmin()
{
    return CurrentPower == PowerAdmin;
}

namespace
{

// The table name goes into the SQL text, so only the two name lists pass.
bool nameListTable(const QString &table, const char *operation, QString *canonical)
{
    // Matching ignores case, but the constant's own spelling is what goes into the SQL, never the
    // caller's text.
    if (table.compare(ProductUnitTable, Qt::CaseInsensitive) == 0)
        *canonical = ProductUnitTable;
    else if (table.compare(RemarkTable, Qt::CaseInsensitive) == 0)
        *canonical = RemarkTable;
    else {
        ADOHelper::ShowErrorBox(QString::fromLatin1(operation), QStringLiteral("EArgumentError"),
                                QStringLiteral("不是名称表：%1").arg(table));
        return false;
    }
    return true;
}

// Text such as "" or "12a" fails, and the callers then skip the update or delete.
bool idValue(const QString &id, qlonglong *out)
{
    bool ok = false;
    *out = id.trimmed().toLongLong(&ok);
    return ok;
}

// An index of -1 alone leaves an editable combo's typed text in place, so that text is cleared as
// well.
void clearSelection(QComboBox *combo)
{
    combo->setCurrentIndex(-1);
    if (combo->isEditable())
        combo->setEditText(QString());
}

// Fills the grid from an open query: column 0 the running number, the
// query's columns after it, each through cellText. One model reset.
int fillNumbered(ListGrid *grid, QSqlQuery &q, int queryColumns,
                 const std::function<QString(int column, const QVariant &value)> &cellText)
{
    // The grid is only ever widened; columns beyond the query's stay empty.
    if (grid->columns() < queryColumns + 1)
        grid->setColumns(queryColumns + 1);
    const int cols = grid->columns();
    std::vector<QString> cells;
    int n = 0;
    while (q.next()) {
        // Row n starts at n*cols. The buffer is grown before the row pointer is taken because
        // growing it may move its storage. Rows are numbered from 1.
        cells.resize(cells.size() + size_t(cols));
        QString *row = &cells[size_t(n) * cols];
        row[0] = QString::number(n + 1);
        for (int c = 0; c < queryColumns; ++c)
            row[c + 1] = cellText(c, q.value(c));
        ++n;
    }
    grid->fill(std::move(cells));
    return n;
}

QString plainText(int, const QVariant &v) { return v.toString(); }

} // namespace

bool NameExists(const QString &table, const QString &name)
{
    QString t;
    if (!nameListTable(table, "NameExists", &t))
        return false;
    return ADOHelper::Exists(t, QStringLiteral("Name"), name, true);
}

int LoadNameList(const QString &table, ListGrid *grid, QGroupBox *group)
{
    QString t;
    if (!nameListTable(table, "LoadNameList", &t))
        return -1;
    QSqlQuery q;
    if (!ADOHelper::GetQuery(q, QStringLiteral("SELECT ID, Name FROM %1 ORDER BY ID DESC").arg(t)))
        return -1;
    // The two query columns, ID and Name, land in grid columns 1 and 2, newest first.
    const int n = fillNumbered(grid, q, 2, plainText);
    if (group)
        group->setTitle(LanguageHelper::Text(QStringLiteral("记录总数:")) + QLatin1Char(' ') + QString::number(n));
    return n;
}

bool AddName(const QString &table, const QString &name)
{
    QString t;
    if (!nameListTable(table, "AddName", &t))
        return false;
    return ADOHelper::InsertData(QStringLiteral("INSERT INTO %1(Name) VALUES(?)").arg(t), {name});
}

bool UpdateName(const QString &table, const QString &id, const QString &name)
{
    QString t;
    qlonglong key = 0;
    if (!nameListTable(table, "UpdateName", &t) || !idValue(id, &key))
        return false;
    return ADOHelper::UpdateData(QStringLiteral("UPDATE %1 SET Name = ? WHERE ID = ?").arg(t), {name, key});
}

bool DeleteName(const QString &table, const QString &id)
{
    QString t;
    qlonglong key = 0;
    if (!nameListTable(table, "DeleteName", &t) || !idValue(id, &key))
        return false;
    return ADOHelper::DeleteData(QStringLiteral("DELETE FROM %1 WHERE ID = ?").arg(t), {key});
}

int BindRecentNames(const QString &table, QComboBox *combo)
{
    QString t;
    if (!nameListTable(table, "BindRecentNames", &t))
        return 0;
    // Lists the 30 most recently added names, then clears the selection so none is preselected.
    const int n = ADOHelper::BindComboBox1(
        combo, QStringLiteral("SELECT Name FROM %1 ORDER BY ID DESC LIMIT 30").arg(t), {}, QStringLiteral("Name"));
    clearSelection(combo);
    return n;
}

int BindUserRealNames(QComboBox *combo)
{
    const int n = ADOHelper::BindComboBox1(combo, QStringLiteral("SELECT RealName FROM tb_User ORDER BY ID"), {},
                                           QStringLiteral("RealName"));
    clearSelection(combo);
    return n;
}

int BindCustomerNames(QComboBox *combo)
{
    const int n = ADOHelper::BindComboBox1(combo, QStringLiteral("SELECT CustomerName FROM tb_Customer ORDER BY ID"),
                                           {}, QStringLiteral("CustomerName"));
    clearSelection(combo);
    return n;
}

int BindLoginUserNames(QComboBox *combo)
{
    const int n =
        ADOHelper::BindComboBox1(combo, QStringLiteral("SELECT UserName FROM tb_User WHERE Status = ? ORDER BY ID"),
                                 {StatusActive}, QStringLiteral("UserName"));
    // Shows the name last used to log in from the ini file, or "admin" when none is stored.
    combo->setEditText(
        IniHelper::ReadIniString(QStringLiteral("Main"), QStringLiteral("LastLogin"), QStringLiteral("admin")));
    return n;
}

// Invalid text gives "0.00". Otherwise the third decimal decides rounding half up, worked on the
// digit text so no binary rounding enters. For example "-1.995" gives whole "1" and frac "995";
// the digits "199" round up to "200", so the result is "-2.00".
QString TwoDecimals(const QString &number)
{
    QString t = number.trimmed();
    bool neg = false;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        neg = t[0] == QLatin1Char('-');
        t = t.mid(1);
    }
    // A value the database hands back in exponent form goes through the
    // shortest decimal text of the double first.
    if (t.contains(QLatin1Char('e'), Qt::CaseInsensitive)) {
        bool ok = false;
        // For example "1e-05" is read as a double and rewritten as "0.00001" before the digit
        // pass.
        const double d = QLocale::c().toDouble(t, &ok);
        if (!ok)
            return QStringLiteral("0.00");
        t = QLocale::c().toString(d, 'f', QLocale::FloatingPointShortest);
    }
    const int dot = t.indexOf(QLatin1Char('.'));
    QString whole = dot < 0 ? t : t.left(dot);
    QString frac = dot < 0 ? QString() : t.mid(dot + 1);
    // A bare "." or an empty text, after any sign has been removed, counts as zero.
    if (whole.isEmpty() && frac.isEmpty())
        return QStringLiteral("0.00");
    for (QChar c : whole + frac)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return QStringLiteral("0.00");
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    // Only the third decimal matters: "0.0049" has '4' there and rounds down to "0.00".
    const bool roundUp = frac.size() > 2 && frac[2] >= QLatin1Char('5');
    frac = (frac + QStringLiteral("00")).left(2);
    QString digits = whole + frac; // cents as decimal text
    if (roundUp) {
        int i = int(digits.size()) - 1;
        // The carry runs through trailing nines: "9.995" gives digits "999", which become "000",
        // and a leading 1 makes "1000", read as "10.00".
        while (i >= 0 && digits[i] == QLatin1Char('9')) {
            digits[i] = QLatin1Char('0');
            --i;
        }
        if (i < 0)
            digits.prepend(QLatin1Char('1'));
        else
            digits[i] = QChar(digits[i].unicode() + 1);
    }
    QString intPart = digits.left(digits.size() - 2);
    // Leading zeros go but one digit stays, so "007.5" becomes "7.50" and ".5" becomes "0.50".
    while (intPart.size() > 1 && intPart[0] == QLatin1Char('0'))
        intPart.remove(0, 1);
    const QString out = intPart + QLatin1Char('.') + digits.right(2);
    const bool zero = out == QLatin1String("0.00");
    // A value that rounds to zero, such as "-0.001", is printed without a minus sign.
    return (neg && !zero ? QStringLiteral("-") : QString()) + out;
}

namespace {
// Prices come back as numbers that were stored from two-decimal text, so
// the nearest two-decimal text of the number is that text again; this runs
// once per listed product on every keystroke, so it avoids a text round trip.
QString priceText(const QVariant &v)
{
    // Doubles are printed with two decimals, integers get ".00" appended, and anything else, such
    // as text, goes through TwoDecimals.
    switch (v.typeId()) {
    case QMetaType::Double: return QString::number(v.toDouble(), 'f', 2);
    case QMetaType::LongLong:
    case QMetaType::Int: return QString::number(v.toLongLong()) + QStringLiteral(".00");
    default: return TwoDecimals(v.toString());
    }
}
} // namespace

namespace {

// A search over every product would list up to 100,000 rows on a keystroke;
// the picker shows ten. It lists the first rows at once and the rest a batch
// at a time as the list is scrolled, each batch read by key below the last
// product listed.
constexpr int PickerFirstRows = 100;
constexpr int PickerMoreRows = 500;

// State of one search, shared by its first read and every later batch. done is set once a batch
// comes back short or a query fails.
struct ProductSearch {
    QString where;        // the typed text's condition, or empty
    QVariantList params;
    int columns = 0;
    qint64 lastId = 0;    // lowest ID listed so far
    int listed = 0;
    bool done = false;
};

bool readProducts(ProductSearch &s, int limit, std::vector<QString> *cells)
{
    // where is either empty or begins with " WHERE (", which decides whether the key condition is
    // joined with WHERE or AND.
    QString sql = QStringLiteral("SELECT ID, Code, Name, Unit, Price, Remark FROM tb_Product") + s.where;
    QVariantList params = s.params;
    // Paging by key instead of OFFSET: if the first 100 rows end at ID 901, the next batch reads
    // only IDs below 901 in the same descending order.
    if (s.listed > 0) {
        sql += s.where.isEmpty() ? QStringLiteral(" WHERE ID < ?") : QStringLiteral(" AND ID < ?");
        params << s.lastId;
    }
    sql += QStringLiteral(" ORDER BY ID DESC LIMIT ?");
    params << limit;
    QSqlQuery q;
    q.setForwardOnly(true);
    if (!ADOHelper::GetQuery(q, sql, params)) {
        s.done = true;
        return false;
    }
    int n = 0;
    while (q.next()) {
        cells->resize(cells->size() + size_t(s.columns));
        QString *row = &(*cells)[size_t(n) * s.columns];
        // Running numbers continue across batches, so after 100 rows the next batch starts at 101.
        row[0] = QString::number(s.listed + n + 1);
        // Query columns 1 to 5 follow ID into grid columns 1 to 5; only Price, column 4, is
        // reformatted.
        for (int c = 1; c <= 5; ++c)
            row[c] = c == 4 ? priceText(q.value(c)) : q.value(c).toString();
        s.lastId = q.value(0).toLongLong();
        ++n;
    }
    s.listed += n;
    // A batch shorter than its limit means no rows remain.
    s.done = n < limit;
    return true;
}

} // namespace

int SearchProducts(ListGrid *grid, const QString &text)
{
    // The previous search's loader is removed before a new search fills the grid.
    grid->gridModel()->setMoreRows(nullptr);
    // Shared ownership keeps the search state alive inside the loader after this function returns.
    auto search = std::make_shared<ProductSearch>();
    const QString typed = text.trimmed();
    if (!typed.isEmpty()) {
        const QString like = SqlText::likeContains(typed);
        // A barcode finds its product whole, as scanned or typed.
        search->where = QStringLiteral(" WHERE (") + SqlDialect::likeClause(QStringLiteral("Code"))
                        + QStringLiteral(" OR ") + SqlDialect::likeClause(QStringLiteral("Name"))
                        + QStringLiteral(" OR Barcode = ?)");
        // The order matches the placeholders: the LIKE pattern for Code and for Name, then the
        // exact trimmed text for Barcode.
        search->params = {like, like, typed};
    }
    if (grid->columns() < 6)
        grid->setColumns(6);
    search->columns = grid->columns();
    std::vector<QString> cells;
    if (!readProducts(*search, PickerFirstRows, &cells))
        return -1;
    grid->fill(std::move(cells));
    // A loader is installed only when the first read could have more rows; it returns an empty
    // batch once done is set.
    if (!search->done)
        grid->gridModel()->setMoreRows([search] {
            std::vector<QString> batch;
            if (!search->done)
                readProducts(*search, PickerMoreRows, &batch);
            return batch;
        });
    grid->setVisibleRows(10);
    // The count of rows listed so far, not of every matching product.
    return search->listed;
}

QStringList GetTemplateNames()
{
    return SearchFileHelper::SearchFiles(AppPaths::templateDir(), true, QStringLiteral(".fr3"));
}

QString TemplatePath(const QString &name)
{
    // A name with a slash or backslash, or one that is "." or "..", gives an empty path, so the
    // result is always a file directly inside the template folder.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name == QLatin1String("..") || name == QLatin1String("."))
        return QString();
    return AppPaths::templateDir() + QLatin1Char('/') + name + QStringLiteral(".fr3");
}

int BindTemplateNames(QComboBox *combo)
{
    const int n = SearchFileHelper::SearchFileToComboBox(AppPaths::templateDir(), combo, true, QStringLiteral(".fr3"));
    // The first template is selected whenever any is found.
    if (n > 0)
        combo->setCurrentIndex(0);
    return n;
}

int LoadTemplateNames(ListGrid *grid)
{
    return SearchFileHelper::SearchFileToGrid(AppPaths::templateDir(), grid, true, QStringLiteral(".fr3"));
}

QStringList GetProductUnitNames()
{
    return ADOHelper::GetFieldList(QStringLiteral("SELECT Name FROM tb_ProductUnit ORDER BY ID"));
}

QStringList GetRemarkNames()
{
    return ADOHelper::GetFieldList(QStringLiteral("SELECT Name FROM tb_Remark ORDER BY ID"));
}

bool CustomerExists(const QString &customerName)
{
    return ADOHelper::Exists(QStringLiteral("tb_Customer"), QStringLiteral("CustomerName"), customerName, true);
}

bool AddCustomer(const QString &code, const QString &customerName, const QString &contact, const QString &phone,
                 const QString &address)
{
    return ADOHelper::InsertData(QStringLiteral("INSERT INTO tb_Customer(Code, CustomerName, CustomerRealName, "
                                                "CustomerPhone, CustomerAddress) VALUES(?, ?, ?, ?, ?)"),
                                 {code, customerName, contact, phone, address});
}

bool ProductExists(const QString &productName)
{
    return ADOHelper::Exists(QStringLiteral("tb_Product"), QStringLiteral("Name"), productName, true);
}

bool AddProduct(const QString &code, const QString &name, const QString &unit, const QString &price,
                const QString &remark)
{
    const QString p = price.trimmed();
    // Accepts an optional sign and digits with an optional fraction, or a fraction led by a dot:
    // "12", "12.", ".5" and "-3.25" pass, while "1e3", "1,000" and "" fail.
    static const QRegularExpression number(QStringLiteral("^[-+]?([0-9]+\\.?[0-9]*|\\.[0-9]+)$"));
    if (!number.match(p).hasMatch()) {
        // The error box quotes the price as typed, while the insert below uses the trimmed text.
        ADOHelper::ShowErrorBox(QStringLiteral("AddProduct"), QStringLiteral("EConvertError"),
                                QStringLiteral("单价“%1”不是有效的数字").arg(price));
        return false;
    }
    // The text goes in as typed; the column's numeric affinity stores 12.5
    // as the number 12.5 without a detour through the program's doubles.
    return ADOHelper::InsertData(
        QStringLiteral("INSERT INTO tb_Product(Code, Name, Unit, Price, Remark) VALUES(?, ?, ?, ?, ?)"),
        {code, name, unit, p, remark});
}

} // namespace GlobalHelper
