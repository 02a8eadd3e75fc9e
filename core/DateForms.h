#pragma once
#include <QString>

class QDateTimeEdit;

// One form of date per kind of place: lists show "yyyy-MM-dd HH:mm:ss" (or
// the day alone), printouts "yyyy年MM月dd日", and the editors the short form
// of the language the user reads, always with four-digit years and two-digit
// months and days so that the fields keep one width.
namespace DateForms {

// The editors' date form for a language file's name: yyyy/MM/dd for
// Chinese, MM/dd/yyyy for English.
QString editorDate(const QString &languageName);

enum class Kind { Date, Time, DateTime };

// Gives an editor the form of the language in use and keeps it in step
// with later language switches. Times are 24-hour everywhere.
void setEditorForm(QDateTimeEdit *edit, Kind kind);

} // namespace DateForms
