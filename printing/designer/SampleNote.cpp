/*
 * Supplies the designer with the columns, Chinese captions and a made-up delivery note for the
 * three print datasets. fields asks the database for a table's columns through a query that
 * returns no rows, and falls back to a fixed list when the table cannot be read. dataSets then
 * fills one main row, several detail rows and a settings row in exactly that column order, so the
 * sample lines up with whatever the tables hold. Every database read goes through quietQuery,
 * which mutes message boxes while it runs.
 */
#include "SampleNote.h"

#include "PrintService.h"

#include "ADOHelper.h"
#include "Clock.h"
#include "MessageSink.h"

#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>

namespace Designer::SampleNote
{

namespace
{

// Maps a dataset name to its table; any other name gives an empty string, which fields takes to
// mean no columns at all.
QString tableOf(const QString &dataSet)
{
    if (dataSet == MainName)
        return QStringLiteral("tb_DeliveryMain");
    if (dataSet == DetailName)
        return QStringLiteral("tb_DeliveryDetail");
    if (dataSet == SettingName)
        return QStringLiteral("tb_PrintSetting");
    return QString();
}

// The contract's fields, for a database that cannot be asked.
QStringList builtInFields(const QString &dataSet)
{
    if (dataSet == MainName)
        return {"ID",
                "DeliveryNO",
                "DeliveryDate",
                "CustomerName",
                "CustomerRealName",
                "CustomerPhone",
                "CustomerAddress",
                "TotalMoney",
                "TotalMoneyBig",
                "Remark",
                "CreateRealName"};
    // The nine Money columns appear only in this list; caption names them by their digit rather
    // than through its map.
    if (dataSet == DetailName)
        return {"ID",     "index",  "DeliveryNO", "Product", "ProUnit", "Price",  "Num",    "SubTotal", "Remark",
                "Money1", "Money2", "Money3",     "Money4",  "Money5",  "Money6", "Money7", "Money8",   "Money9"};
    if (dataSet == SettingName)
        return {"id", "Logo", "QRCode", "DeliveryTitle", "BottomRemark", "ReceiptTitle", "RightRemark"};
    return {};
}

// Reads without any message box: a missing table only means the built-in list.
bool quietQuery(QSqlQuery &q, const QString &sql)
{
    // Returns false for every message, so nothing reaches the screen while this object is the
    // sink.
    struct Silent : MessageSink::Sink {
        bool show(MessageSink::Kind, const QString &, const QString &) override { return false; }
    } silent;
    // The previous sink is put back right after the query, whether it succeeded or not, so later
    // reads report their errors again.
    MessageSink::Sink *before = MessageSink::sink();
    MessageSink::setSink(&silent);
    const bool ok = ADOHelper::GetQuery(q, sql);
    MessageSink::setSink(before);
    return ok;
}

} // namespace

QStringList fields(const QString &dataSet)
{
    const QString table = tableOf(dataSet);
    if (table.isEmpty())
        return {};
    QSqlQuery q;
    QStringList out;
    // WHERE 1 = 0 returns no rows, yet the record still carries every column name, so the table's
    // layout is read without fetching any data.
    if (quietQuery(q, QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(table))) {
        const QSqlRecord r = q.record();
        // Columns listed in PrintService::UnprintedFields are dropped, compared
        // case-insensitively.
        for (int i = 0; i < r.count(); ++i)
            if (!PrintService::UnprintedFields.contains(r.fieldName(i), Qt::CaseInsensitive))
                out << r.fieldName(i);
    }
    // A failed query and a table whose columns are all unprinted both leave out empty, and both
    // fall back to the built-in list.
    return out.isEmpty() ? builtInFields(dataSet) : out;
}

QString caption(const QString &dataSet, const QString &field)
{
    static const QHash<QString, QString> main = {
        {"id", "编号"},
        {"deliveryno", "送货单号"},
        {"deliverydate", "送货日期"},
        {"customername", "客户名称"},
        {"customerrealname", "联系人"},
        {"customerphone", "联系电话"},
        {"customeraddress", "送货地址"},
        {"totalmoney", "合计金额"},
        {"totalmoneybig", "合计金额（大写）"},
        {"remark", "备注"},
        {"createrealname", "制单人"},
    };
    static const QHash<QString, QString> detail = {
        {"id", "编号"},          {"index", "序号"},  {"deliveryno", "送货单号"}, {"product", "名称及规格"},
        {"prounit", "单位"},     {"price", "单价"},  {"num", "数量"},            {"subtotal", "金额"},
        {"remark", "行备注"},
    };
    static const QHash<QString, QString> setting = {
        {"id", "编号"},
        {"logo", "标志图片"},
        {"qrcode", "二维码图片"},
        {"deliverytitle", "送货单标题"},
        {"bottomremark", "底部备注"},
        {"receipttitle", "收据标题"},
        {"rightremark", "右侧竖排备注"},
    };
    // Lookups use the lower-cased name, so CustomerName and customername get the same caption.
    const QString key = field.toLower();
    // Money1 to Money9 of the detail set get a caption built from their digit; Money10 has seven
    // characters, skips this branch and finds no map entry, so it comes back empty.
    if (dataSet == DetailName && key.startsWith(QLatin1String("money")) && key.size() == 6 && key[5].isDigit())
        return QStringLiteral("金额第%1位").arg(key[5]);
    // An unknown dataset name leaves map null and gives an empty caption.
    const QHash<QString, QString> *map = dataSet == MainName     ? &main
                                         : dataSet == DetailName  ? &detail
                                         : dataSet == SettingName ? &setting
                                                                  : nullptr;
    return map ? map->value(key) : QString();
}

QList<Report::DataSet> dataSets(int lines)
{
    // The sample note number is SH, today's date as eight digits, then 0001.
    const QString no =
        QStringLiteral("SH") + Clock::today().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("0001");
    const QStringList products = {QStringLiteral("PPR 热水管 25mm"), QStringLiteral("不锈钢合页 4寸"),
                                  QStringLiteral("内墙乳胶漆 18L"), QStringLiteral("六角螺栓 M8×40")};
    const QStringList units = {QStringLiteral("米"), QStringLiteral("副"), QStringLiteral("桶"), QStringLiteral("盒")};
    const QStringList detailFields = fields(DetailName);
    QList<QVariantList> detailRows;
    qint64 totalCents = 0;
    // Line i costs 1250 × i cents and counts i units, so the subtotal grows with the square: three
    // lines give 12.50, 50.00 and 112.50, and a total of 175.00. Amounts are summed in whole cents
    // before they are formatted.
    for (int i = 1; i <= lines; ++i) {
        const qint64 priceCents = 1250 * i;
        const qint64 sub = priceCents * i;
        totalCents += sub;
        QVariantList row;
        // Values follow fields(DetailName) column by column, so a table with extra or reordered
        // columns still gets rows of the right width. Unknown columns, the Money columns among
        // them, get empty strings. Products and units cycle every four lines.
        for (const QString &f : detailFields) {
            const QString k = f.toLower();
            if (k == QLatin1String("id") || k == QLatin1String("index"))
                row << i;
            else if (k == QLatin1String("deliveryno"))
                row << no;
            else if (k == QLatin1String("product"))
                row << products[(i - 1) % products.size()];
            else if (k == QLatin1String("prounit"))
                row << units[(i - 1) % units.size()];
            else if (k == QLatin1String("price"))
                row << QString::number(priceCents / 100.0, 'f', 2);
            else if (k == QLatin1String("num"))
                row << QString::number(i) + QStringLiteral(".00");
            else if (k == QLatin1String("subtotal"))
                row << QString::number(sub / 100.0, 'f', 2);
            else
                row << QString();
        }
        detailRows << row;
    }

    const QStringList mainFields = fields(MainName);
    QVariantList mainRow;
    // The main row is built the same way; its TotalMoney is the sum of the detail subtotals worked
    // out above.
    for (const QString &f : mainFields) {
        const QString k = f.toLower();
        if (k == QLatin1String("id"))
            mainRow << 1;
        else if (k == QLatin1String("deliveryno"))
            mainRow << no;
        else if (k == QLatin1String("deliverydate"))
            mainRow << Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        else if (k == QLatin1String("customername"))
            mainRow << QStringLiteral("示例客户建材商行");
        else if (k == QLatin1String("customerrealname"))
            mainRow << QStringLiteral("张先生");
        else if (k == QLatin1String("customerphone"))
            mainRow << QStringLiteral("138 0000 0000");
        else if (k == QLatin1String("customeraddress"))
            mainRow << QStringLiteral("示例市建设路 88 号");
        else if (k == QLatin1String("totalmoney"))
            mainRow << QString::number(totalCents / 100.0, 'f', 2);
        else if (k == QLatin1String("totalmoneybig"))
            mainRow << QStringLiteral("（示例）人民币大写金额");
        else if (k == QLatin1String("remark"))
            mainRow << QStringLiteral("这是一张示例送货单");
        else if (k == QLatin1String("createrealname"))
            mainRow << QStringLiteral("管理员");
        else
            mainRow << QString();
    }

    Report::DataSet setting;
    QSqlQuery q;
    // Only the settings row with id 1 is read; a failed query or a missing row leaves setting with
    // no rows.
    if (quietQuery(q, QStringLiteral("SELECT * FROM tb_PrintSetting WHERE id = 1")))
        setting = Report::DataSet::fromQuery(SettingName, q);
    if (setting.rowCount() == 0) {
        const QStringList f = fields(SettingName);
        QVariantList row;
        for (const QString &name : f)
            row << (name.compare(QLatin1String("DeliveryTitle"), Qt::CaseInsensitive) == 0
                        ? QVariant(QStringLiteral("示例商行送货单"))
                        : QVariant(QString()));
        setting = Report::DataSet(SettingName, f, {row});
    }
    // The order main, detail, setting matters: the designer's preview takes the three sets by
    // position.
    return {Report::DataSet(MainName, mainFields, {mainRow}), Report::DataSet(DetailName, detailFields, detailRows),
            setting};
}

} // namespace Designer::SampleNote
