#pragma once
#include <QString>

// The daily-use guide of the help window, as HTML, in the language in use
// (English for a language file whose locale is English, else Chinese).
namespace HelpText
{
QString guide(const QString &language);
}
