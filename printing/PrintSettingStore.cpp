/*
 * Loads and saves the print settings from two places: four text columns of tb_PrintSetting row 1
 * through SQL, and the copy and caption keys of the Main ini section. isValidCopies is the rule
 * PrintService also applies when it reads the copies count.
 */
#include "PrintSettingStore.h"

#include "ADOHelper.h"
#include "IniHelper.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace PrintSettingStore
{

namespace
{
const QString Main = QStringLiteral("Main");
}

std::optional<BaseSettings> loadBase()
{
    QSqlQuery q;
    // The !q.next() test covers a missing row 1, so a failed query and an absent row both give
    // nullopt.
    if (!ADOHelper::GetQuery(q, QStringLiteral("SELECT Logo, QRCode, DeliveryTitle, BottomRemark "
                                               "FROM tb_PrintSetting WHERE id = 1")) ||
        !q.next())
        return std::nullopt;
    BaseSettings s;
    s.logo = q.value(0).toString();
    s.qrCode = q.value(1).toString();
    s.deliveryTitle = q.value(2).toString();
    s.bottomRemark = q.value(3).toString();
    return s;
}

SaveResult saveBase(const BaseSettings &s)
{
    const int rows = ADOHelper::ExecSqlRows(
        QStringLiteral("UPDATE tb_PrintSetting SET Logo = ?, QRCode = ?, DeliveryTitle = ?, "
                       "BottomRemark = ? WHERE id = 1"),
        {s.logo, s.qrCode, s.deliveryTitle, s.bottomRemark}, ADOHelper::Access, QStringLiteral("btnSaveBaseClick"));
    // A negative count is taken as failure; zero rows means the UPDATE matched no row 1, which
    // NoRow lets the caller tell apart.
    if (rows < 0)
        return SaveResult::Failed;
    return rows > 0 ? SaveResult::Saved : SaveResult::NoRow;
}

CopySettings loadCopies()
{
    CopySettings s;
    s.printCopies = IniHelper::ReadIniString(Main, QStringLiteral("PrintCopies"), QStringLiteral("1"));
    s.portrait = IniHelper::ReadIniBool(Main, QStringLiteral("isPortrait"), true);
    s.lian2 = IniHelper::ReadIniBool(Main, QStringLiteral("isLian2"), false);
    s.lian3 = IniHelper::ReadIniBool(Main, QStringLiteral("isLian3"), false);
    // The caption defaults come from the struct's initializers, so a missing key shows the
    // built-in caption.
    s.lian1 = IniHelper::ReadIniString(Main, QStringLiteral("Lian1"), s.lian1);
    s.lian2Text = IniHelper::ReadIniString(Main, QStringLiteral("Lian2"), s.lian2Text);
    s.lian3Text = IniHelper::ReadIniString(Main, QStringLiteral("Lian3"), s.lian3Text);
    return s;
}

bool saveCopies(const CopySettings &s)
{
    // Booleans are stored as "1" and "0".
    auto b = [](bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); };
    // All seven keys are written in a single call, so they are saved together.
    return IniHelper::WriteIniStrings(Main,
                                      {{QStringLiteral("isPortrait"), b(s.portrait)},
                                       {QStringLiteral("PrintCopies"), s.printCopies},
                                       {QStringLiteral("isLian2"), b(s.lian2)},
                                       {QStringLiteral("isLian3"), b(s.lian3)},
                                       {QStringLiteral("Lian1"), s.lian1},
                                       {QStringLiteral("Lian2"), s.lian2Text},
                                       {QStringLiteral("Lian3"), s.lian3Text}},
                                      IniHelper::ConfigName);
}

bool isValidCopies(const QString &text)
{
    // Compiled once. "1" and "99" match; "0", "05", "100" and " 3" do not, so callers must trim
    // first, as readOptions does.
    static const QRegularExpression re(QStringLiteral("^[1-9][0-9]?$"));
    return re.match(text).hasMatch();
}

} // namespace PrintSettingStore
