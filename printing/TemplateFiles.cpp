/*
 * Creates, copies, renames and deletes template files by template name, with each path coming from
 * GlobalHelper::TemplatePath. Every operation that produces a new name runs checkName first. Each
 * failure ends in fail(), which returns false and hands the message back only if the caller passed
 * an error string. A blank template is built by DesignerDocument::emptyTemplate and saved with
 * Fr3::saveFile, while a copy writes the source file's bytes through SafeWrite. Renaming and
 * deleting also move or drop the template's .bak file, which the designer's save keeps.
 */
#include "TemplateFiles.h"

#include "AppPaths.h"
#include "GlobalHelper.h"
#include "SafeWrite.h"
#include "designer/DesignerDocument.h"
#include "report/Fr3Io.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace TemplateFiles
{

namespace
{

// Stores the message only when the caller asked for one, and returns false so every check can end
// in a single return.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

QString pathOf(const QString &name)
{
    return GlobalHelper::TemplatePath(name);
}

} // namespace

// The checks run in a fixed order, and that order decides which message the user sees: empty,
// outer spaces, length, forbidden characters, leading dot, then a clash. The clash test ignores
// case. With "Invoice" already present, the name "invoice" is refused unless except is some case
// of "Invoice", as it is when that template itself is being renamed.
QString checkName(const QString &name, const QString &except)
{
    const QString n = name.trimmed();
    if (n.isEmpty())
        return QStringLiteral("请输入模板名称。");
    // The trimmed copy is compared with the name as typed, so " A" is refused here instead of
    // being stored as a different name from the one typed.
    if (n != name)
        return QStringLiteral("模板名称的开头和结尾不能是空格。");
    if (n.size() > 60)
        return QStringLiteral("模板名称最多 60 个字符。");
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    // Control characters are refused along with the listed punctuation, because neither can stand
    // in a file name on every platform.
    for (const QChar c : n)
        if (forbidden.contains(c) || c.category() == QChar::Other_Control)
            return QStringLiteral("模板名称不能含有 / \\ : * ? \" < > | 等字符。");
    if (n.startsWith(QLatin1Char('.')))
        return QStringLiteral("模板名称不能以“.”开头。");
    for (const QString &existing : GlobalHelper::GetTemplateNames())
        if (existing.compare(n, Qt::CaseInsensitive) == 0 && existing.compare(except, Qt::CaseInsensitive) != 0)
            return QStringLiteral("已有名为“%1”的模板。").arg(existing);
    return QString();
}

bool createBlank(const QString &name, const QSizeF &paperMm, QString *error)
{
    const QString why = checkName(name);
    if (!why.isEmpty())
        return fail(error, why);
    std::unique_ptr<Report::Document> doc = Designer::DesignerDocument::emptyTemplate(paperMm);
    doc->name = name;
    QString err;
    if (!Report::Fr3::saveFile(*doc, pathOf(name), &err))
        return fail(error, err);
    return true;
}

bool copy(const QString &from, const QString &to, QString *error)
{
    const QString why = checkName(to);
    if (!why.isEmpty())
        return fail(error, why);
    QFile in(pathOf(from));
    if (!in.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("无法读取模板“%1”：%2").arg(from, in.errorString()));
    QString reason;
    if (!SafeWrite::writeFile(pathOf(to), in.readAll(), SafeWrite::Access::Private, &reason))
        return fail(error, QStringLiteral("无法写入模板“%1”：%2").arg(to, reason));
    return true;
}

bool rename(const QString &from, const QString &to, QString *error)
{
    // The old name is passed as the exception, so a rename that only changes case passes the clash
    // test.
    const QString why = checkName(to, from);
    if (!why.isEmpty())
        return fail(error, why);
    if (from == to)
        return true;
    const QString source = pathOf(from), target = pathOf(to);
    if (!QFileInfo::exists(source))
        return fail(error, QStringLiteral("模板“%1”已不存在。").arg(from));
    // A change of case only: through a temporary name, for file systems
    // that do not tell the two apart.
    if (from.compare(to, Qt::CaseInsensitive) == 0) {
        const QString step = source + QStringLiteral(".renaming");
        if (!QFile::rename(source, step) || !QFile::rename(step, target))
            return fail(error, QStringLiteral("无法重命名模板“%1”。").arg(from));
        return true;
    }
    if (!QFile::rename(source, target))
        return fail(error, QStringLiteral("无法重命名模板“%1”。").arg(from));
    // The backup follows the template under the new name. Its result is not checked, so a template
    // without a .bak still renames successfully.
    QFile::rename(source + QStringLiteral(".bak"), target + QStringLiteral(".bak"));
    return true;
}

bool remove(const QString &name, QString *error)
{
    const QString path = pathOf(name);
    if (path.isEmpty() || !QFileInfo::exists(path))
        return fail(error, QStringLiteral("模板“%1”已不存在。").arg(name));
    if (!QFile::remove(path))
        return fail(error, QStringLiteral("无法删除模板“%1”。").arg(name));
    // The backup goes with the template, and a missing .bak does not make the removal fail.
    QFile::remove(path + QStringLiteral(".bak"));
    return true;
}

} // namespace TemplateFiles
