#pragma once
#include <QSizeF>
#include <QString>
#include <QStringList>

// The template files of the data folder as the template window manages
// them: made new, copied, renamed and deleted by name. Every name is checked
// first (no path characters, no clash with another template whatever the
// case), and every file is written under a temporary name and put in place
// whole, so a failure never leaves half a template.
namespace TemplateFiles
{

// Why the name cannot be a template name, or empty when it can. `except` is
// the template being renamed, which may keep its own name in another case.
QString checkName(const QString &name, const QString &except = QString());

// A blank page of this size (millimetres), or a copy of the named template.
bool createBlank(const QString &name, const QSizeF &paperMm, QString *error);
bool copy(const QString &from, const QString &to, QString *error);
bool rename(const QString &from, const QString &to, QString *error);
bool remove(const QString &name, QString *error);

} // namespace TemplateFiles
