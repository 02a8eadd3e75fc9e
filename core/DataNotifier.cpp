/*
 * Supplies the one shared DataNotifier, made on first call to instance().
 */
#include "DataNotifier.h"

DataNotifier *DataNotifier::instance()
{
    // A function-local static: built once, even across threads, and kept until exit.
    static DataNotifier notifier;
    return &notifier;
}
