#include "LanguageHelper.h"

#include "AppPaths.h"
#include "GlobalHelper.h"
#include "IniHelper.h"
#include "LanguageNotifier.h"
#include "ListGrid.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QRegularExpression>
#include <QFileInfo>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QSet>
#include <QTableView>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBox>
#include <QToolButton>
#include <QTreeView>
#include <QWidgetAction>

#include <algorithm>
#include <functional>

namespace LanguageHelper
{

namespace
{

constexpr qint64 MaxLanguageFileBytes = 16 * 1024 * 1024;
const char *const NoTranslateProperty = "kaidanNoTranslate";
const char *const ItemsProperty = "kaidanTranslateItems";
const char *const DataTipProperty = "kaidanDataTip";

// One text of one control, with the means to read and replace it.
struct Slot {
    QObject *owner = nullptr;
    QString property; // windowTitle, text, toolTip, title, tab3, heading2
    QString control;  // objectName of the control, may be empty
    QString kind;
    std::function<QString()> get;
    std::function<void(const QString &)> set;
    QWidget *accessible = nullptr; // follows the text when it named it
};

using Visitor = std::function<void(const Slot &)>;

// Status labels show run-time messages and are left alone with all they hold.
bool skipped(const QObject *o)
{
    return o->property(NoTranslateProperty).toBool() || o->objectName() == QLatin1String("lblMsg");
}

// Controls named qt_ or _q_ are Qt's own parts. Their own texts are Qt's
// (the menu bar's extension button), but some of them hold the window's
// controls: a tab widget keeps its pages in qt_tabwidget_stackedwidget, a
// scroll area its contents in qt_scrollarea_viewport.
bool qtPart(const QObject *o)
{
    const QString n = o->objectName();
    return n.startsWith(QLatin1String("qt_")) || n.startsWith(QLatin1String("_q_"));
}

bool holdsNoControls(const QObject *o)
{
    return qobject_cast<const QAbstractButton *>(o) || qobject_cast<const QTabBar *>(o) ||
           qobject_cast<const QAction *>(o) || qobject_cast<const QScrollBar *>(o);
}

// Widgets whose inner children are parts of the widget itself (calendar
// buttons with month names, spin box editors), not controls of the window.
bool opaque(const QObject *o)
{
    return qobject_cast<const QCalendarWidget *>(o) || qobject_cast<const QAbstractSpinBox *>(o) ||
           qobject_cast<const QComboBox *>(o) || qobject_cast<const QAbstractItemView *>(o) ||
           qobject_cast<const QLineEdit *>(o) || qobject_cast<const QTextEdit *>(o) ||
           qobject_cast<const QPlainTextEdit *>(o);
}

void visitObject(QObject *o, const Visitor &fn)
{
    const QString name = o->objectName();
    // The hint of any control (buttons name theirs below, after their text);
    // one that shows data (a number too long for its label) is left alone.
    if (auto *w = qobject_cast<QWidget *>(o);
        w && !qobject_cast<QAbstractButton *>(w) && !w->toolTip().isEmpty() && !w->property(DataTipProperty).toBool())
        fn({w, QStringLiteral("toolTip"), name, QStringLiteral("hint"), [w] { return w->toolTip(); },
            [w](const QString &t) { w->setToolTip(t); }, nullptr});
    if (auto *a = qobject_cast<QAction *>(o)) {
        if (a->isSeparator() || qobject_cast<QWidgetAction *>(a))
            return;
        QString control = name;
        if (auto *m = qobject_cast<QMenu *>(a->parent()); m && m->menuAction() == a && control.isEmpty())
            control = m->objectName();
        fn({a, QStringLiteral("text"), control, QStringLiteral("menu"), [a] { return a->text(); },
            [a](const QString &t) { a->setText(t); }, nullptr});
        return;
    }
    if (auto *l = qobject_cast<QLabel *>(o)) {
        fn({l, QStringLiteral("text"), name, QStringLiteral("label"), [l] { return l->text(); },
            [l](const QString &t) { l->setText(t); }, l});
        return;
    }
    if (auto *b = qobject_cast<QAbstractButton *>(o)) {
        auto *tb = qobject_cast<QToolButton *>(b);
        if (tb && tb->defaultAction())
            return; // shows its action's text, translated with the action
        const QString kind = qobject_cast<QCheckBox *>(b)      ? QStringLiteral("check")
                             : qobject_cast<QRadioButton *>(b) ? QStringLiteral("radio")
                                                               : QStringLiteral("button");
        fn({b, QStringLiteral("text"), name, kind, [b] { return b->text(); }, [b](const QString &t) { b->setText(t); },
            b});
        if (qobject_cast<QPushButton *>(b) || tb)
            fn({b, QStringLiteral("toolTip"), name, QStringLiteral("hint"), [b] { return b->toolTip(); },
                [b](const QString &t) { b->setToolTip(t); }, nullptr});
        return;
    }
    if (auto *g = qobject_cast<QGroupBox *>(o)) {
        fn({g, QStringLiteral("title"), name, QStringLiteral("group"), [g] { return g->title(); },
            [g](const QString &t) { g->setTitle(t); }, g});
        return;
    }
    if (auto *combo = qobject_cast<QComboBox *>(o); combo && combo->property(ItemsProperty).toBool()) {
        for (int i = 0; i < combo->count(); ++i) {
            if (!combo->itemData(i, BuiltinItemRole).isValid())
                continue; // added since: data, not a choice the program offers
            fn({combo, QStringLiteral("item%1").arg(i), name, QStringLiteral("item"),
                [combo, i] { return combo->itemText(i); }, [combo, i](const QString &t) { combo->setItemText(i, t); },
                nullptr});
        }
        return;
    }
    if (auto *tw = qobject_cast<QTabWidget *>(o)) {
        for (int i = 0; i < tw->count(); ++i) {
            if (tw->widget(i)->property("kaidanOwnTabText").toBool())
                continue; // the page words its own caption (it carries a count)
            fn({tw, QStringLiteral("tab%1").arg(i), name, QStringLiteral("tab"), [tw, i] { return tw->tabText(i); },
                [tw, i](const QString &t) { tw->setTabText(i, t); }, nullptr});
        }
        return;
    }
    if (auto *tb = qobject_cast<QToolBox *>(o)) {
        for (int i = 0; i < tb->count(); ++i)
            fn({tb, QStringLiteral("tab%1").arg(i), name, QStringLiteral("tab"), [tb, i] { return tb->itemText(i); },
                [tb, i](const QString &t) { tb->setItemText(i, t); }, nullptr});
        return;
    }
    if (auto *grid = qobject_cast<ListGrid *>(o)) {
        for (int c = 0; c < grid->columns(); ++c) {
            if (grid->isColumnHidden(c))
                continue;
            fn({grid, QStringLiteral("heading%1").arg(c), name, QStringLiteral("heading"),
                [grid, c] { return grid->cell(0, c); }, [grid, c](const QString &t) { grid->setCell(0, c, t); },
                nullptr});
        }
        return;
    }
    // Other lists show their model's headings; a model that takes
    // setHeaderData gets them translated like a ListGrid's.
    QHeaderView *header = nullptr;
    if (auto *table = qobject_cast<QTableView *>(o))
        header = table->horizontalHeader();
    else if (auto *tree = qobject_cast<QTreeView *>(o))
        header = tree->header();
    if (header && header->model()) {
        QAbstractItemModel *m = header->model();
        for (int c = 0; c < m->columnCount(); ++c) {
            if (header->isSectionHidden(c))
                continue;
            fn({o, QStringLiteral("heading%1").arg(c), name, QStringLiteral("heading"),
                [m, c] { return m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(); },
                [m, c](const QString &t) { m->setHeaderData(c, Qt::Horizontal, t, Qt::DisplayRole); }, nullptr});
        }
    }
}

void walk(QObject *parent, const Visitor &fn)
{
    for (QObject *child : parent->children()) {
        if (skipped(child))
            continue;
        // Another window owned by this one translates itself; menus are the
        // exception, being pop-up windows that belong to the window.
        if (auto *w = qobject_cast<QWidget *>(child); w && w->isWindow() && !qobject_cast<QMenu *>(w))
            continue;
        if (qtPart(child)) {
            if (!holdsNoControls(child))
                walk(child, fn);
            continue;
        }
        visitObject(child, fn);
        if (!opaque(child))
            walk(child, fn);
    }
}

void visitForm(QWidget *form, const Visitor &fn)
{
    fn({form, QStringLiteral("windowTitle"), QString(), QStringLiteral("caption"),
        [form] { return form->windowTitle(); }, [form](const QString &t) { form->setWindowTitle(t); }, nullptr});
    walk(form, fn);
}

QString formName(QWidget *form)
{
    return QString::fromLatin1(form->metaObject()->className());
}

QString specificKey(QWidget *form, const Slot &s)
{
    if (s.owner == form)
        return formName(form) + QLatin1Char('.') + s.property;
    if (s.control.isEmpty())
        return QString();
    return formName(form) + QLatin1Char('.') + s.control + QLatin1Char('.') + s.property;
}

// The text a control was built with. Remembered at the first look-up, so a
// second translation starts from the built-in text rather than from the
// replacement; a text the window has changed since counts as built-in.
QString builtinText(const Slot &s)
{
    const QByteArray builtinProp = "kaidanBuiltin_" + s.property.toLatin1();
    const QByteArray appliedProp = "kaidanApplied_" + s.property.toLatin1();
    const QString current = s.get();
    const QVariant applied = s.owner->property(appliedProp.constData());
    if (applied.isValid() && applied.toString() == current)
        return s.owner->property(builtinProp.constData()).toString();
    s.owner->setProperty(builtinProp.constData(), current);
    s.owner->setProperty(appliedProp.constData(), QVariant());
    return current;
}

void markApplied(const Slot &s, const QString &text)
{
    s.owner->setProperty(("kaidanApplied_" + s.property.toLatin1()).constData(), text);
}

// A language file as the windows use it: entries by case-folded key, and
// the entries whose key has %1…%9 as patterns for composed texts.
struct Pattern {
    QRegularExpression match;
    QString value;
    int literal = 0; // characters outside the placeholders: the most specific pattern wins
};
struct Catalog {
    QSet<QString> keys;              // every case-folded key, usable or not
    QHash<QString, QString> entries; // case-folded key → usable value, both escaped
    QList<Pattern> patterns;
};
using Table = Catalog;

bool readable(const QString &path)
{
    const QFileInfo fi(path);
    return fi.isFile() && fi.isReadable() && fi.size() <= MaxLanguageFileBytes;
}

// The placeholders %1…%9 a text holds, as a bit set.
int placeholders(const QString &text)
{
    int set = 0;
    for (qsizetype i = 0; i + 1 < text.size(); ++i)
        if (text.at(i) == QLatin1Char('%') && text.at(i + 1) >= QLatin1Char('1') && text.at(i + 1) <= QLatin1Char('9'))
            set |= 1 << (text.at(i + 1).unicode() - '0');
    return set;
}

// True when one of %1…%9 occurs more than once.
bool repeatsPlaceholder(const QString &text)
{
    int seen = 0;
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('%') || text.at(i + 1) < QLatin1Char('1') || text.at(i + 1) > QLatin1Char('9'))
            continue;
        const int bit = 1 << (text.at(i + 1).unicode() - '0');
        if (seen & bit)
            return true;
        seen |= bit;
    }
    return false;
}

// A value a user or a broken file could give that would harm the window:
// far longer than any wording of its key (a runaway line would push the
// other controls out of sight), or losing a placeholder the program fills.
bool usableValue(const QString &key, const QString &value)
{
    if (value.trimmed().isEmpty())
        return false;
    if (value.size() > 4 * key.size() + 80)
        return false;
    return placeholders(value) == placeholders(key);
}

Catalog parse(const QString &path)
{
    Catalog c;
    if (path.isEmpty() || !readable(path))
        return c;
    const auto list = IniHelper::ReadSection(Section, path);
    c.entries.reserve(list.size());
    static const QRegularExpression placeholder(QStringLiteral("%[1-9]"));
    for (const auto &kv : list) {
        c.keys.insert(kv.first.toCaseFolded());
        if (!usableValue(kv.first, kv.second))
            continue;
        c.entries.insert(kv.first.toCaseFolded(), kv.second);
        if (!placeholders(kv.first))
            continue;
        QString re = QStringLiteral("^");
        qsizetype from = 0;
        int literal = 0;
        for (auto it = placeholder.globalMatch(kv.first); it.hasNext();) {
            const auto m = it.next();
            re += QRegularExpression::escape(kv.first.mid(from, m.capturedStart() - from));
            literal += int(m.capturedStart() - from);
            re += QStringLiteral("(?<a%1>.*?)").arg(m.captured().at(1));
            from = m.capturedEnd();
        }
        re += QRegularExpression::escape(kv.first.mid(from)) + QStringLiteral("$");
        literal += int(kv.first.size() - from);
        if (literal == 0)
            continue; // "%1" alone would match every text
        // Every literal part is escaped, so the one way the pattern can be
        // invalid is a placeholder named twice; the pattern itself is
        // compiled at its first use, not for every entry of the file at
        // start-up.
        if (!repeatsPlaceholder(kv.first))
            c.patterns.append({QRegularExpression(re, QRegularExpression::CaseInsensitiveOption |
                                                          QRegularExpression::DotMatchesEverythingOption),
                               kv.second, literal});
    }
    std::stable_sort(c.patterns.begin(), c.patterns.end(),
                     [](const Pattern &a, const Pattern &b) { return a.literal > b.literal; });
    return c;
}

// The file is read again only when it changed; message boxes and run-time
// texts look up often, and a file can hold thousands of entries.
Catalog loadTable(const QString &path)
{
    const QString stamp = IniHelper::FileStamp(path);
    if (stamp.isEmpty())
        return Catalog();
    static QString cachedPath, cachedStamp;
    static Catalog cached;
    if (cachedPath != path || cachedStamp != stamp) {
        cached = parse(path);
        cachedPath = path;
        cachedStamp = stamp;
    }
    return cached;
}

// The value for a key, with its escaped line breaks made real; empty when
// the file has no usable entry.
QString lookup(const Table &t, const QString &key)
{
    if (key.isEmpty())
        return QString();
    return Unescape(t.entries.value(EscapedKey(key).toCaseFolded()).trimmed());
}

QString settingsLanguageFile()
{
    return LanguageFile(LanguageFromSettings());
}

} // namespace

bool IsValidLanguageName(const QString &name)
{
    if (name.trimmed().isEmpty() || name.size() > 200)
        return false;
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QLatin1String("..")) ||
        name == QLatin1String("."))
        return false;
    for (QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    return true;
}

QString LanguageFile(const QString &name)
{
    if (!IsValidLanguageName(name))
        return QString();
    const QString path = AppPaths::languageDir() + QLatin1Char('/') + name + QStringLiteral(".ini");
    if (QFileInfo::exists(path))
        return path;
    // The extension in another case (English.INI) names the same language.
    const QStringList found = QDir(AppPaths::languageDir())
                                  .entryList({name + QStringLiteral(".ini")}, QDir::Files, QDir::Name);
    for (const QString &f : found)
        if (f.chopped(4) == name)
            return AppPaths::languageDir() + QLatin1Char('/') + f;
    return path;
}

QString LanguageFromSettings()
{
    const QString name =
        IniHelper::ReadIniString(QStringLiteral("Main"), QStringLiteral("CurrentLanguage"), DefaultLanguage);
    return IsValidLanguageName(name) ? name : DefaultLanguage;
}

void InitCurrentLanguage()
{
    GlobalHelper::CurrentLanguage = LanguageFromSettings();
}

QStringList GetLanguageList()
{
    QStringList out;
    const QDir dir(AppPaths::languageDir());
    // English.INI is a language file as much as English.ini.
    const QStringList files = dir.entryList({QStringLiteral("*.ini")}, QDir::Files, QDir::Name);
    for (const QString &f : files) {
        const QString name = f.chopped(4);
        if (IsValidLanguageName(name) && !out.contains(name))
            out << name;
    }
    return out;
}

namespace
{
QList<QPair<QString, QString>> settingsEntries(bool *ok)
{
    const QString path = settingsLanguageFile();
    const bool good = readable(path);
    if (ok)
        *ok = good;
    return good ? IniHelper::ReadSection(Section, path) : QList<QPair<QString, QString>>();
}
} // namespace

QStringList GetTranslationKeys(bool *ok)
{
    QStringList out;
    for (const auto &kv : settingsEntries(ok))
        out << kv.first;
    return out;
}

QStringList GetTranslationValues(bool *ok)
{
    QStringList out;
    for (const auto &kv : settingsEntries(ok))
        out << kv.second;
    return out;
}

bool WriteTranslation(const QString &section, const QString &key, const QString &value)
{
    const QString path = settingsLanguageFile();
    if (!QDir().mkpath(AppPaths::languageDir()))
        return false;
    return IniHelper::WriteIniString(section, key, value, path);
}

void TranslateFormWith(QWidget *form, const QString &languageFile)
{
    if (!form)
        return;
    const Table table = loadTable(languageFile);
    visitForm(form, [&](const Slot &s) {
        const QString current = s.get();
        const QString builtin = builtinText(s);
        if (!IsTranslatableText(builtin))
            return;
        QString text = lookup(table, specificKey(form, s));
        if (text.isEmpty())
            text = lookup(table, builtin);
        if (text.isEmpty())
            text = builtin;
        if (text != current) {
            s.set(text);
            if (s.accessible && s.accessible->accessibleName() == current)
                s.accessible->setAccessibleName(text);
        }
        markApplied(s, text);
    });
}

QString Text(const QString &builtin)
{
    if (!IsTranslatableText(builtin))
        return builtin;
    const QString text = lookup(loadTable(LanguageFile(GlobalHelper::CurrentLanguage)), builtin);
    // An entry worded as built in keeps the text as the program made it (its
    // own line breaks, its blanks).
    return text.isEmpty() || EscapedKey(text) == EscapedKey(builtin) ? builtin : text;
}

QString EscapedKey(const QString &text)
{
    // A line in the file cannot hold a line break; "\n" stands for one.
    QString k = text.trimmed();
    k.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    k.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return k;
}

QString Unescape(const QString &value)
{
    QString v = value;
    v.replace(QLatin1String("\\n"), QLatin1String("\n"));
    return v;
}

namespace
{
QString translateMessage(const Catalog &t, const QString &text, int depth)
{
    const QString key = EscapedKey(text);
    if (key.isEmpty())
        return text;
    const QString exact = t.entries.value(key.toCaseFolded()).trimmed();
    if (!exact.isEmpty())
        return Unescape(exact);
    for (const Pattern &p : t.patterns) {
        const QRegularExpressionMatch m = p.match.match(key);
        if (!m.hasMatch())
            continue;
        // The value is copied character by character: an argument holding
        // "%2" must stay as it is, which QString::arg would not guarantee.
        QString out;
        const QString value = p.value.trimmed();
        for (qsizetype i = 0; i < value.size(); ++i) {
            const QChar c = value.at(i);
            if (c == QLatin1Char('%') && i + 1 < value.size() && value.at(i + 1) >= QLatin1Char('1') &&
                value.at(i + 1) <= QLatin1Char('9')) {
                QString arg = Unescape(m.captured(QStringLiteral("a") + value.at(i + 1)));
                // A part the program put in (a reason, a name it knows) may
                // have its own entry; what the user typed has none.
                if (depth < 2)
                    arg = translateMessage(t, arg, depth + 1);
                out += arg;
                ++i;
            } else {
                out += c;
            }
        }
        return Unescape(out);
    }
    return text;
}
} // namespace

QString LocaleOf(const QString &language)
{
    const QString path = LanguageFile(language);
    if (path.isEmpty() || !readable(path))
        return QString();
    const QString locale =
        IniHelper::ReadIniString(QStringLiteral("Language"), QStringLiteral("Locale"), QString(), path).trimmed();
    static const QRegularExpression form(QStringLiteral("^[a-z]{2,3}([_-][A-Za-z]{2,4})?$"));
    if (!form.match(locale).hasMatch())
        return QString();
    return locale;
}

QString Message(const QString &text)
{
    if (text.trimmed().isEmpty())
        return text;
    const QString shown = translateMessage(loadTable(LanguageFile(GlobalHelper::CurrentLanguage)), text, 0);
    return EscapedKey(shown) == EscapedKey(text) ? text : shown;
}

QString Hint(const QString &message)
{
    const QString whole = Message(message);
    if (whole != message)
        return whole;
    static const QString prefixes[] = {QStringLiteral("提示:"), QStringLiteral("提示：")};
    for (const QString &p : prefixes) {
        if (!message.startsWith(p))
            continue;
        const QString rest = message.mid(p.size());
        const QString blank = rest.left(rest.size() - rest.trimmed().size());
        return Text(QStringLiteral("提示:")) + (rest.trimmed().isEmpty() ? rest : blank + Message(rest.trimmed()));
    }
    if (message == QStringLiteral("提示"))
        return Text(message);
    return message;
}

void ShowHint(QLabel *label, const QString &message)
{
    if (!label)
        return;
    static const char *const Shown = "kaidanHintShown";
    const bool following = label->property(Shown).isValid();
    label->setProperty(Shown, message);
    label->setText(Hint(message));
    if (following)
        return;
    auto again = [label] { label->setText(Hint(label->property(Shown).toString())); };
    QObject::connect(LanguageNotifier::instance(), &LanguageNotifier::languageChanged, label, again);
    QObject::connect(LanguageNotifier::instance(), &LanguageNotifier::textsChanged, label, again);
}

void TranslateForm(QWidget *form)
{
    TranslateFormWith(form, LanguageFile(GlobalHelper::CurrentLanguage));
    FollowLanguage(form);
}

void FollowLanguage(QWidget *form)
{
    static const char *const Following = "kaidanFollowsLanguage";
    if (!form || form->property(Following).toBool())
        return;
    form->setProperty(Following, true);
    // The form is the context: the connections go when the window goes.
    auto again = [form] { TranslateFormWith(form, LanguageFile(GlobalHelper::CurrentLanguage)); };
    QObject::connect(LanguageNotifier::instance(), &LanguageNotifier::languageChanged, form, again);
    QObject::connect(LanguageNotifier::instance(), &LanguageNotifier::textsChanged, form, again);
}

QList<QPair<QString, QString>> ReadTranslations(const QString &language, bool *ok)
{
    const QString path = LanguageFile(language);
    const bool good = !path.isEmpty() && readable(path);
    if (ok)
        *ok = good;
    return good ? IniHelper::ReadSection(Section, path) : QList<QPair<QString, QString>>();
}

bool WriteTranslationIn(const QString &language, const QString &key, const QString &value)
{
    const QString path = LanguageFile(language);
    if (path.isEmpty() || !QDir().mkpath(AppPaths::languageDir()))
        return false;
    if (!IniHelper::WriteIniString(Section, key, value, path))
        return false;
    if (language == GlobalHelper::CurrentLanguage)
        emit LanguageNotifier::instance()->textsChanged();
    return true;
}

bool SwitchLanguage(const QString &name, bool *remembered)
{
    if (!IsValidLanguageName(name))
        return false;
    const bool saved = IniHelper::WriteIniString(QStringLiteral("Main"), QStringLiteral("CurrentLanguage"), name);
    GlobalHelper::CurrentLanguage = name;
    emit LanguageNotifier::instance()->languageChanged(name);
    if (remembered)
        *remembered = saved;
    return true;
}

void TranslateItems(QComboBox *combo)
{
    if (!combo)
        return;
    combo->setProperty(ItemsProperty, true);
    for (int i = 0; i < combo->count(); ++i)
        if (!combo->itemData(i, BuiltinItemRole).isValid())
            combo->setItemData(i, combo->itemText(i), BuiltinItemRole);
}

QString BuiltinItemText(const QComboBox *combo, int index)
{
    if (!combo || index < 0 || index >= combo->count())
        return QString();
    const QVariant builtin = combo->itemData(index, BuiltinItemRole);
    return builtin.isValid() ? builtin.toString() : combo->itemText(index);
}

void SetDataToolTip(QWidget *control, const QString &tip)
{
    if (!control)
        return;
    control->setProperty(DataTipProperty, true);
    control->setToolTip(tip);
}

void SetNoTranslate(QObject *control)
{
    if (control)
        control->setProperty(NoTranslateProperty, true);
}

bool IsTranslatableText(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.contains(QLatin1Char('=')) || t.startsWith(QLatin1Char('[')) ||
        t.startsWith(QLatin1Char(';')))
        return false;
    for (QChar c : t)
        if (c.isLetter())
            return true;
    return false;
}

QList<TextItem> CollectTexts(QWidget *form)
{
    QList<TextItem> out;
    if (!form)
        return out;
    visitForm(form, [&](const Slot &s) {
        const QString builtin = builtinText(s);
        if (IsTranslatableText(builtin))
            out.append({EscapedKey(builtin), specificKey(form, s), s.kind, s.get()});
    });
    return out;
}

QStringList MissingKeys(QWidget *form, const QString &languageFile)
{
    const Table table = loadTable(languageFile);
    QStringList out;
    QSet<QString> seen;
    for (const TextItem &item : CollectTexts(form)) {
        const QString folded = item.key.toCaseFolded();
        if (table.keys.contains(folded) || seen.contains(folded))
            continue;
        seen.insert(folded);
        out << item.key;
    }
    return out;
}

int AppendMissingKeys(const QStringList &keys, const QString &languageFile)
{
    const Table table = loadTable(languageFile);
    QSet<QString> seen;
    QList<QPair<QString, QString>> add;
    for (const QString &k : keys) {
        const QString key = EscapedKey(k);
        const QString folded = key.toCaseFolded();
        if (!IsTranslatableText(key) || table.keys.contains(folded) || seen.contains(folded))
            continue;
        seen.insert(folded);
        add.append({key, key});
    }
    if (add.isEmpty())
        return 0;
    return IniHelper::WriteIniStrings(Section, add, languageFile) ? int(add.size()) : -1;
}

} // namespace LanguageHelper
