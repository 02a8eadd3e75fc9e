#pragma once
#include <QStringList>

// Names of the language files (Language/<name>.ini), sorted.
namespace LanguageMenu {
QStringList languageNames();
}
