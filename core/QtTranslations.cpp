/*
 * Installs Qt's own qtbase translation for the program's chosen language and keeps at most one
 * installed. The first call to install connects to LanguageNotifier, so each later change of
 * language installs again. The previous translator is removed before the new one is looked up, so
 * an unknown language or a missing file leaves Qt's untranslated texts.
 */
#include "QtTranslations.h"

#include "LanguageHelper.h"
#include "LanguageNotifier.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace QtTranslations {

namespace {
QTranslator *g_translator = nullptr;
QString g_searchPath;
bool g_following = false;

QString searchPath()
{
    // An empty override means the translations directory of the Qt installation.
    return g_searchPath.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : g_searchPath;
}
} // namespace

void setSearchPath(const QString &dir) { g_searchPath = dir; }

QString localeFor(const QString &languageName)
{
    // The file says which language it is in; a user's file may be named anything.
    const QString stated = LanguageHelper::LocaleOf(languageName);
    if (!stated.isEmpty())
        return stated;
    // Files from before the entry existed: the names the program shipped.
    const QString n = languageName.trimmed();
    // The shipped names map to locales by fixed strings; any other name without a stated locale
    // gives an empty locale.
    if (n == QStringLiteral("简体中文") || n == QStringLiteral("中文"))
        return QStringLiteral("zh_CN");
    if (n == QStringLiteral("繁體中文") || n == QStringLiteral("繁体中文"))
        return QStringLiteral("zh_TW");
    return QString();
}

bool install(const QString &languageName)
{
    // The guard makes the connection only once, even though the connected lambda calls install
    // again.
    if (!g_following) {
        g_following = true;
        QObject::connect(LanguageNotifier::instance(), &LanguageNotifier::languageChanged,
                         LanguageNotifier::instance(), [](const QString &name) { install(name); });
    }
    if (g_translator) {
        QCoreApplication::removeTranslator(g_translator);
        delete g_translator;
        g_translator = nullptr;
    }
    const QString locale = localeFor(languageName);
    if (locale.isEmpty())
        return false;
    auto *t = new QTranslator;
    // Looks in the search path for files named from the locale, such as qtbase_zh_CN.qm.
    if (!t->load(QLocale(locale), QStringLiteral("qtbase"), QStringLiteral("_"), searchPath())) {
        delete t;
        // On failure no translator stays installed, because the old one was already removed above.
        return false;
    }
    QCoreApplication::installTranslator(t);
    g_translator = t;
    return true;
}

} // namespace QtTranslations
