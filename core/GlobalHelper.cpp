#include "GlobalHelper.h"

#include "ADOHelper.h"
#include "AppPaths.h"
#include "IniHelper.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>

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

QStringList GetTemplateNames()
{
    QStringList names;
    const QDir dir(AppPaths::templateDir());
    const QFileInfoList files = dir.entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo &fi : files) {
        const QString n = fi.fileName();
        if (n.endsWith(QLatin1String(".fr3"), Qt::CaseSensitive) && n.size() > 4)
            names << n.chopped(4);
    }
    return names;
}

QString TemplatePath(const QString &name)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name == QLatin1String("..") || name == QLatin1String("."))
        return QString();
    return AppPaths::templateDir() + QLatin1Char('/') + name + QStringLiteral(".fr3");
}

} // namespace GlobalHelper
