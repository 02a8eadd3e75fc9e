#pragma once
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QObject;
class QWidget;

// Language files (Language/<name>.ini, section Translations) and the
// replacement of a window's built-in texts by those of the language in use.
//
// Keys. An entry's key is a built-in text exactly as the window shows it
// ("统计", "导出Excel"; letter case ignored), so one entry rewords that text
// in every window. A key of the form <window class>.<control>.<property>
// ("TfrmStatSale.btnStat.text", "TfrmMain.windowTitle") rewords one control
// only and wins over the text key. Properties: windowTitle, text, toolTip,
// title (group box), tab<N> (page N of a tab widget, from 0), heading<N>
// (list heading of column N). Texts with a line break, with "=", starting
// with "[" or ";", or without any letter cannot be keys and stay as built.
//
// Adding a window's texts to the shipped 简体中文.ini: list the window in
// tests/app/tst_Translation.cpp and run
//     KAIDAN_LANG_APPEND=1 build/tests/app/tst_app
// which appends every missing text (value = the text) to
// resources/Data/Language/简体中文.ini; review and commit the file.
namespace LanguageHelper
{

inline const QString DefaultLanguage = QStringLiteral("简体中文");
inline const QString Section = QStringLiteral("Translations");

// A name can only pick a file inside Language/: no "/", "\", "..", control
// characters, nor an empty name.
bool IsValidLanguageName(const QString &name);
// Language/<name>.ini, or empty for a name that is not valid.
QString LanguageFile(const QString &name);
// The language named by the settings key Main/CurrentLanguage; the default
// language when the key is missing or names no valid file name.
QString LanguageFromSettings();
// Sets GlobalHelper::CurrentLanguage from the settings; called once at start.
void InitCurrentLanguage();

// Names of the .ini files of Language/, without the extension, sorted.
QStringList GetLanguageList();

// Keys and values of section Translations of the language named by the
// settings (read afresh on each call), in file order. *ok is false, and the
// list empty, when the file cannot be read.
QStringList GetTranslationKeys(bool *ok = nullptr);
QStringList GetTranslationValues(bool *ok = nullptr);
// Writes one entry into the language file named by the settings, creating
// file, section or entry as needed.
bool WriteTranslation(const QString &section, const QString &key, const QString &value);

// The entries of one named language in file order, keys and values from a
// single read (two reads could pair the keys of one file state with the
// values of another). *ok is false, and the list empty, when the file is
// missing or cannot be read.
QList<QPair<QString, QString>> ReadTranslations(const QString &language, bool *ok = nullptr);
// Writes one entry of section Translations of the named language, for a
// window that edits the file it has on screen even if the settings name
// another language meanwhile. When that language is in use, open windows
// are told to look their texts up again.
bool WriteTranslationIn(const QString &language, const QString &key, const QString &value);

// Makes name the language in use for the rest of the run and the next start:
// writes the settings key, sets GlobalHelper::CurrentLanguage and has every
// window translated so far translate itself again. Returns false, changing
// nothing, for a name that is not valid. When the settings file cannot be
// written the switch still happens, for this run only: *remembered is then
// false.
bool SwitchLanguage(const QString &name, bool *remembered = nullptr);

// Applies the language in use (GlobalHelper::CurrentLanguage) to the window's
// caption and to every menu item, label, button (and its hint), check box,
// radio button, list heading, tab page and group box it holds. List
// headings are those of ListGrids and of other table and tree views whose
// model takes setHeaderData (a read-only model keeps its own headings). Windows call
// it as the last step of their constructor. Calling it again looks the
// built-in texts up again (not the texts it put there).
void TranslateForm(QWidget *form);
// A text the program composes while running (a tab caption with a count,
// "当前用户：", a message), looked up in the language in use by its built-in
// wording; the built-in text when there is no entry. Such texts need their
// key in the shipped language file by hand (no window holds them at start).
QString Text(const QString &builtin);
// A status message with its leading "提示:" (either colon) in the language in use.
QString Hint(const QString &message);
// The same with a given language file (tools and tests); does not subscribe.
void TranslateFormWith(QWidget *form, const QString &languageFile);
// Has the window translate itself again whenever the language in use changes
// or is reworded (LanguageNotifier); TranslateForm calls it. Once per window.
void FollowLanguage(QWidget *form);

// A control whose text the program sets while running (a status label):
// never translated and never listed.
void SetNoTranslate(QObject *control);

// One translatable text of a window.
struct TextItem {
    QString key;         // the built-in text, trimmed: the text key
    QString specificKey; // <window>.<control>.<property>; empty for unnamed controls
    QString kind;        // caption, menu, label, button, hint, check, radio, heading, tab, group
    QString current;     // the text shown now
};
QList<TextItem> CollectTexts(QWidget *form);
bool IsTranslatableText(const QString &text);

// Text keys of the window that the language file lacks (letter case ignored).
QStringList MissingKeys(QWidget *form, const QString &languageFile);
// Appends the keys not yet in the file, each with itself as value; returns
// how many were added, or -1 when the file could not be written.
int AppendMissingKeys(const QStringList &keys, const QString &languageFile);

} // namespace LanguageHelper
