#include "LanguageHelper.h"

namespace LanguageHelper {

void TranslateForm(QWidget *form)
{
    Q_UNUSED(form);
}

} // namespace LanguageHelper
