#pragma once
#include <QString>
#include <QStringList>

class QComboBox;
class QGroupBox;
class ListGrid;

// Shared data operations and the run's shared variables. Every value reaches
// the database as a bound parameter; callers pass plain texts, never SQL.
namespace GlobalHelper
{

// The current user, fixed by the login for the whole run.
extern QString CurrentUserName;
extern QString CurrentRealName;
extern QString CurrentPower;    // "管理员" or "普通用户"
extern QString CurrentLanguage; // name of the language file in use
extern QString BackupFolder;

inline const QString PowerAdmin = QStringLiteral("管理员");
inline const QString PowerUser = QStringLiteral("普通用户");
inline const QString StatusActive = QStringLiteral("有效");
inline const QString StatusDisabled = QStringLiteral("失效");

// The two name lists.
inline const QString ProductUnitTable = QStringLiteral("tb_ProductUnit");
inline const QString RemarkTable = QStringLiteral("tb_Remark");

bool IsAdmin(); // the current user has administrator rights

// A text (a note number, a window caption) made fit to be a file name: the
// characters a file name cannot hold become "_".
QString FileNameFrom(const QString &text);

// --- name lists (tb_ProductUnit, tb_Remark; any other table is refused) ---
bool NameExists(const QString &table, const QString &name); // letter case ignored
// Newest first into the grid: column 0 the running number, 1 the ID, 2 the
// name; the group box (may be null) gets "记录总数: N". Returns N, or -1
// when the query failed (the grid then keeps what it held).
int LoadNameList(const QString &table, ListGrid *grid, QGroupBox *group);
bool AddName(const QString &table, const QString &name);
bool UpdateName(const QString &table, const QString &id, const QString &name);
bool DeleteName(const QString &table, const QString &id);
// The 30 newest names, newest first, with nothing selected and empty text.
int BindRecentNames(const QString &table, QComboBox *combo);

// --- combo boxes of people (nothing selected afterwards) ---
int BindUserRealNames(QComboBox *combo); // every account, active or not
int BindCustomerNames(QComboBox *combo);
// Names of all active accounts into the login box; its text becomes LastLogin.
int BindLoginUserNames(QComboBox *combo);

// --- product picker of the entry grid ---
// Products whose code or name contains the trimmed text (letter case ignored
// for Latin letters; % _ and quotes match themselves) or whose barcode is
// exactly that text, newest first: column 0
// the running number, 1 code, 2 name, 3 unit, 4 price with two decimals,
// 5 remark. The grid is then made ten rows tall. The first rows are listed
// at once, the rest as the grid is scrolled towards its end. Returns the
// rows listed now, or -1.
int SearchProducts(ListGrid *grid, const QString &text);

// --- print templates ---
// Names of the regular files in Template/ ending in exactly ".fr3", without
// that ending, sorted by name (the chosen template is kept as a position in
// this list, so its order must not depend on the folder).
QStringList GetTemplateNames();
QString TemplatePath(const QString &name); // empty for a name that would leave the folder
int BindTemplateNames(QComboBox *combo);   // selects the first when there is one
int LoadTemplateNames(ListGrid *grid);     // column 0 running number, 1 name

// --- lists for the entry grid's editors ---
QStringList GetProductUnitNames();
QStringList GetRemarkNames();

// --- customers and products ---
bool CustomerExists(const QString &customerName); // letter case ignored
bool AddCustomer(const QString &code, const QString &customerName, const QString &contact, const QString &phone,
                 const QString &address);
bool ProductExists(const QString &productName); // letter case ignored
// The price must be a decimal number ("12.5", " 3 "); other text is refused
// with the database error box, as the database would refuse it.
bool AddProduct(const QString &code, const QString &name, const QString &unit, const QString &price,
                const QString &remark);

// Decimal text with exactly two decimals, halves away from zero ("12.5" →
// "12.50", "2.005" → "2.01"); text that is no number gives "0.00".
QString TwoDecimals(const QString &number);

} // namespace GlobalHelper
