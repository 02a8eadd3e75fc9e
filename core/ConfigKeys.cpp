#include "ConfigKeys.h"

#include "IniHelper.h"

#include <QDir>
#include <QRegularExpression>

namespace ConfigKeys {

QString defaultBackupFolder()
{
    return QDir::homePath() + QStringLiteral("/砚溪开单宝畅行版（备份目录）");
}

QString backupFolderSetting()
{
    const QString v = IniHelper::ReadIniString(QStringLiteral("Main"), QStringLiteral("DatabaseBackupPath"),
                                               defaultBackupFolder())
                          .trimmed();
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    if (v.isEmpty() || drive.match(v).hasMatch() || v.contains(QLatin1Char('\\')) || QDir::isRelativePath(v))
        return defaultBackupFolder();
    return v;
}

const QList<Entry> &mainEntries()
{
    static const QList<Entry> entries = {
        {QStringLiteral("LastLogin"), nullptr, QStringLiteral("admin")},
        {QStringLiteral("CurrentLanguage"), nullptr, QStringLiteral("简体中文")},
        {QStringLiteral("UpdateCurTime"), nullptr, QStringLiteral("1")},
        {QStringLiteral("DeliveryListFilter"), nullptr, QStringLiteral("0")},
        {QStringLiteral("DeliveryTemplateIndex"), nullptr, QStringLiteral("0")},
        // The chosen template's file name; wins over the position above.
        {QStringLiteral("DeliveryTemplateName"), nullptr, QString()},
        {QStringLiteral("DatabaseBackupPath"), &defaultBackupFolder, QString()},
        // Automatic backups (one per close) kept in the backup folder, newest first; 0 keeps all.
        {QStringLiteral("AutoBackupKeep"), nullptr, QStringLiteral("30")},
        {QStringLiteral("isPortrait"), nullptr, QStringLiteral("1")},
        {QStringLiteral("PrintCopies"), nullptr, QStringLiteral("1")},
        {QStringLiteral("isLian2"), nullptr, QStringLiteral("0")},
        {QStringLiteral("isLian3"), nullptr, QStringLiteral("0")},
        {QStringLiteral("Lian1"), nullptr, QStringLiteral("①存根联")},
        {QStringLiteral("Lian2"), nullptr, QStringLiteral("②客户联")},
        {QStringLiteral("Lian3"), nullptr, QStringLiteral("③财务联")},
        {QStringLiteral("ActiveSkin"), nullptr, QStringLiteral("1")},
        {QStringLiteral("Skin"), nullptr, QStringLiteral("Notes Sport")},
        {QStringLiteral("WindowState"), nullptr, QStringLiteral("0")},
        // Zoom of the print preview in percent; 0 fits the whole page.
        {QStringLiteral("PreviewZoom"), nullptr, QStringLiteral("0")},
        // Addresses behind the help menu's web and chat items; empty until the shop sets them.
        {QStringLiteral("HomePageUrl"), nullptr, QString()},
        {QStringLiteral("ContactQQUrl"), nullptr, QString()},
        {QStringLiteral("ContactWangWangUrl"), nullptr, QString()},
        {QStringLiteral("StatShowStyle"), nullptr, QStringLiteral("0")},
        {QStringLiteral("StatDeliveryNO"), nullptr, QStringLiteral("1")},
        {QStringLiteral("StatDeliveryDate"), nullptr, QStringLiteral("1")},
        {QStringLiteral("StatCustomerName"), nullptr, QStringLiteral("1")},
        {QStringLiteral("StatCreateRealName"), nullptr, QStringLiteral("1")},
        {QStringLiteral("DeliveryNOPreCustom"), nullptr, QString()},
        {QStringLiteral("DeliveryNOPreDate"), nullptr, QStringLiteral("0")},
        {QStringLiteral("DeliveryNOBeginNum"), nullptr, QStringLiteral("0000001")},
        // Capital-money words of new notes: 1 the accountants' form (贰佰零柒元整),
        // 0 every place written (贰佰零拾柒元零角零分) for forms that want it.
        {QStringLiteral("TotalMoneyBigStyle"), nullptr, QStringLiteral("1")},
        // A product picked for a customer costs what that customer paid last time: 1 on, 0 off.
        {QStringLiteral("UseCustomerLastPrice"), nullptr, QStringLiteral("1")},
        // Formerly built into the program; kept as a setting with the same
        // value, since the server kinds' stored passwords are enciphered
        // with it. (DatabasePassword, which the file database never used,
        // is no longer written; an old file's value is still read.)
        {QStringLiteral("CipherKey"), nullptr, QStringLiteral("YanxiKaidanBo")},
    };
    return entries;
}

} // namespace ConfigKeys
