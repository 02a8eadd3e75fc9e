/*
 * Provides the single notifier, created on the first call and shared by every caller.
 */
#include "LanguageNotifier.h"

LanguageNotifier *LanguageNotifier::instance()
{
    static LanguageNotifier notifier;
    return &notifier;
}
