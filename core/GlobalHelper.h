#pragma once
#include <QString>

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

} // namespace GlobalHelper
