/*
 * Helpers for printing tests. insertNote writes a delivery note and its detail lines straight into
 * the tables through ADOHelper. pdfText and pdfPages read a PDF through the pdftotext and pdfinfo
 * command-line tools. inkShare measures how much of an image is dark.
 */
#include "PrintFixture.h"

#include "ADOHelper.h"

#include <QImage>
#include <QProcess>
#include <QRegularExpression>

namespace PrintFixture
{

bool insertNote(const QString &no, int lines, const QString &customer)
{
    // The total is summed in cents to avoid rounding. Three lines give 1250 + 2500 + 3750 = 7500
    // cents, written as 75.00. The remainder is padded to two digits, so 1250 cents becomes 12.50.
    qint64 cents = 0;
    for (int i = 1; i <= lines; ++i)
        cents += qint64(i) * 1250;
    const QString total = QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
    // If the main row or any detail row fails, false is returned at once and no further rows are
    // written.
    if (!ADOHelper::InsertData(
            QStringLiteral("INSERT INTO tb_DeliveryMain (DeliveryNO, DeliveryDate, CustomerName, CustomerRealName, "
                           "CustomerPhone, CustomerAddress, TotalMoney, TotalMoneyBig, Remark, CreateRealName) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {no, QStringLiteral("2026-03-31 09:15:00"), customer, QStringLiteral("王建国"),
             QStringLiteral("13800138000"), QStringLiteral("江苏省苏州市吴中区东山镇太湖路88号"), total,
             // the words are the delivery module's; any stored text prints as it is
             QStringLiteral("壹仟伍佰元整"), QStringLiteral("货到请验收"), QStringLiteral("李会计")}))
        return false;
    for (int i = lines; i >= 1; --i) {
        const qint64 sub = qint64(i) * 1250;
        if (!ADOHelper::InsertData(
                QStringLiteral("INSERT INTO tb_DeliveryDetail (\"index\", DeliveryNO, Product, ProUnit, Price, Num, "
                               "SubTotal, Remark, Money1, Money2, Money3) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {i, no, QStringLiteral("商品%1 不锈钢螺丝M%1").arg(i), QStringLiteral("盒"), 12.5, i,
                 QStringLiteral("%1.%2").arg(sub / 100).arg(sub % 100, 2, 10, QLatin1Char('0')),
                 i == 1 ? QStringLiteral("加急") : QStringLiteral(""), QStringLiteral("0"), QStringLiteral("5"),
                 QStringLiteral("2")}))
            return false;
    }
    return true;
}

QString pdfText(const QString &pdfPath)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdfPath, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

int pdfPages(const QString &pdfPath)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdfPath});
    if (!p.waitForFinished(30000))
        return -1;
    // The count comes from the "Pages:" line of pdfinfo's output. The result is -1 when the tool
    // does not finish within 30 seconds or no such line appears.
    const auto m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

double inkShare(const QImage &img)
{
    const QImage g = img.convertToFormat(QImage::Format_Grayscale8);
    qint64 dark = 0;
    for (int y = 0; y < g.height(); ++y) {
        const uchar *line = g.constScanLine(y);
        for (int x = 0; x < g.width(); ++x)
            dark += line[x] < 128 ? 1 : 0;
    }
    // A pixel counts as ink when its grey value is below 128. A null image gives 0 rather than a
    // division by zero.
    return g.isNull() ? 0 : double(dark) / (qint64(g.width()) * g.height());
}

} // namespace PrintFixture
