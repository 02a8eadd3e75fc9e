/*
 * Builds the display forms of date and time editors from the short date format of the locale that
 * a language name maps to, and keeps each editor in step when the language changes.
 */
#include "DateForms.h"

#include "GlobalHelper.h"
#include "LanguageNotifier.h"
#include "QtTranslations.h"

#include <QDateTimeEdit>
#include <QLocale>
#include <QRegularExpression>

namespace DateForms {

namespace {

// A Time editor ignores the language; DateTime appends a 24-hour time to the date form.
QString formFor(Kind kind, const QString &languageName)
{
    switch (kind) {
    case Kind::Time:
        return QStringLiteral("HH:mm:ss");
    case Kind::DateTime:
        return editorDate(languageName) + QStringLiteral(" HH:mm");
    case Kind::Date:
        break;
    }
    return editorDate(languageName);
}

} // namespace

QString editorDate(const QString &languageName)
{
    const QString name = QtTranslations::localeFor(languageName);
    // An empty locale name falls back to US English.
    const QLocale locale = name.isEmpty() ? QLocale(QLocale::English, QLocale::UnitedStates) : QLocale(name);
    QString form = locale.dateFormat(QLocale::ShortFormat);
    static const QRegularExpression years(QStringLiteral("y+")), months(QStringLiteral("M+")),
        days(QStringLiteral("d+"));
    // Each run of y, M or d is widened, so "M/d/yy" becomes "MM/dd/yyyy" and every date has the
    // same width.
    form.replace(years, QStringLiteral("yyyy")).replace(months, QStringLiteral("MM")).replace(days, QStringLiteral("dd"));
    return form;
}

void setEditorForm(QDateTimeEdit *edit, Kind kind)
{
    edit->setDisplayFormat(formFor(kind, GlobalHelper::CurrentLanguage));
    // The edit is the connection's context, so the connection ends when the editor is destroyed.
    QObject::connect(LanguageNotifier::instance(), &LanguageNotifier::languageChanged, edit,
                     [edit, kind](const QString &name) { edit->setDisplayFormat(formFor(kind, name)); });
}

} // namespace DateForms
