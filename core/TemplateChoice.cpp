/*
 * Reads the chosen template from the Main section of the ini file, preferring the stored file name
 * and falling back to the stored position, and writes both back together.
 */
#include "TemplateChoice.h"

#include "IniHelper.h"

namespace TemplateChoice
{

namespace
{
const QString Main = QStringLiteral("Main");
const QString NameKey = QStringLiteral("DeliveryTemplateName");
const QString IndexKey = QStringLiteral("DeliveryTemplateIndex");
} // namespace

int chosenIndex(const QStringList &names)
{
    if (names.isEmpty())
        return -1;
    const QString name = IniHelper::ReadIniString(Main, NameKey, QString());
    if (!name.isEmpty()) {
        const int i = int(names.indexOf(name));
        if (i >= 0)
            return i;
    }
    const int i = IniHelper::ReadIniInteger(Main, IndexKey, 0);
    // A position outside the list, e.g. 7 with three names, gives 0.
    return i >= 0 && i < names.size() ? i : 0;
}

void remember(const QString &name, int index)
{
    IniHelper::WriteIniStrings(Main, {{NameKey, name}, {IndexKey, QString::number(index)}}, IniHelper::ConfigName);
}

} // namespace TemplateChoice
