#pragma once
#include <QString>

class QWidget;

// Language files (Language/<name>.ini, section Translations) and the
// replacement of a window's built-in texts by those of the language in use.
namespace LanguageHelper {

// Applies the language in use to every text of the window and its children.
void TranslateForm(QWidget *form);

} // namespace LanguageHelper
