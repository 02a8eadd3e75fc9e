#include "GlobalHelper.h"

#include "ADOHelper.h"
#include "IniHelper.h"

#include <QComboBox>

namespace GlobalHelper {

QString CurrentUserName;
QString CurrentRealName;
QString CurrentPower;
QString CurrentLanguage = QStringLiteral("简体中文");
QString BackupFolder;

bool IsAdmin() { return CurrentPower == PowerAdmin; }

int BindLoginUserNames(QComboBox *combo)
{
    const int n = ADOHelper::BindComboBox1(combo, QStringLiteral("SELECT UserName FROM tb_User WHERE Status = ? ORDER BY ID"),
                                           {StatusActive}, QStringLiteral("UserName"));
    combo->setEditText(IniHelper::ReadIniString(QStringLiteral("Main"), QStringLiteral("LastLogin"), QStringLiteral("admin")));
    return n;
}

} // namespace GlobalHelper
