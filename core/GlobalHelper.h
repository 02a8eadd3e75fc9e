#pragma once
#include <QString>
#include <QStringList>

class QComboBox;

// Shared data operations and the run's shared variables.
namespace GlobalHelper {

// The current user, fixed by the login for the whole run.
extern QString CurrentUserName;
extern QString CurrentRealName;
extern QString CurrentPower;      // "管理员" or "普通用户"
extern QString CurrentLanguage;   // name of the language file in use
extern QString BackupFolder;

inline const QString PowerAdmin = QStringLiteral("管理员");
inline const QString PowerUser = QStringLiteral("普通用户");
inline const QString StatusActive = QStringLiteral("有效");
inline const QString StatusDisabled = QStringLiteral("失效");

bool IsAdmin();   // the current user has administrator rights

// Names of all active accounts into the login box; its text becomes LastLogin.
int BindLoginUserNames(QComboBox *combo);

// Print templates: names of the regular files in Template/ ending in exactly
// ".fr3", without that ending, sorted by name (the chosen template is kept
// as a position in this list, so its order must not depend on the folder).
QStringList GetTemplateNames();
QString TemplatePath(const QString &name);   // empty for a name that would leave the folder

} // namespace GlobalHelper
