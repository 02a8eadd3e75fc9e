/*
 * Finds the tools plugin, first among statically linked instances and otherwise in the first
 * plugin folder that holds the library file, and keeps the module in a static for every later
 * call. When nothing usable is found it shows a warning naming the user's task and the reason, and
 * returns nullptr so the caller can carry on.
 */
#include "ToolsModule.h"

#include "ADOHelper.h"
#include "LanguageHelper.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

namespace Tools
{

namespace
{

QString failureText(Use use, const QString &why)
{
    switch (use) {
    case Use::Statistics:
        return QStringLiteral("无法加载统计模块：%1").arg(why);
    case Use::Printing:
        return QStringLiteral("无法加载打印模块：%1").arg(why);
    case Use::Spreadsheets:
        break;
    }
    // Spreadsheets breaks out to here, and so does any value outside the listed cases; both get
    // the table message.
    return QStringLiteral("无法加载表格模块：%1").arg(why);
}

ToolsModule *linkedIn()
{
    for (QObject *o : QPluginLoader::staticInstances())
        if (auto *m = qobject_cast<ToolsModule *>(o))
            return m;
    return nullptr;
}

} // namespace

QString pluginFileName()
{
    return QStringLiteral("libkaidan_tools.so");
}

QStringList pluginFolders()
{
    const QString exeDir = QCoreApplication::applicationDirPath();
    // KAIDAN_PLUGIN_RELDIR is a string literal pasted after "/"; cleanPath folds ".." and doubled
    // separators in the result.
    return {exeDir + QStringLiteral("/plugins"), QDir::cleanPath(exeDir + QStringLiteral("/" KAIDAN_PLUGIN_RELDIR))};
}

ToolsModule *module(Use use)
{
    // Loaded once and kept for the rest of the run; a failed load is tried
    // again next time, so a plugin put back in place works without a restart.
    static ToolsModule *loaded = nullptr;
    if (loaded)
        return loaded;
    if ((loaded = linkedIn()))
        return loaded;
    QString why;
    for (const QString &dir : pluginFolders()) {
        const QString path = dir + QLatin1Char('/') + pluginFileName();
        if (!QFileInfo::exists(path))
            continue;
        QPluginLoader loader(path);
        QObject *instance = loader.instance();
        // qobject_cast gives nullptr both for an object without this interface and for a failed
        // load that returned no instance.
        if ((loaded = qobject_cast<ToolsModule *>(instance)))
            return loaded;
        why = instance ? LanguageHelper::Message(QStringLiteral("%1 不是本程序的插件").arg(QDir::toNativeSeparators(path)))
                       : loader.errorString();
        // Only the first existing file is tried: a bad file there stops the search instead of
        // falling back to the other folder.
        break;
    }
    if (why.isEmpty())
        why = LanguageHelper::Message(QStringLiteral("找不到 %1").arg(pluginFileName()));
    ADOHelper::ShowWarningBox(failureText(use, why));
    return nullptr;
}

} // namespace Tools
