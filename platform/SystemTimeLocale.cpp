/*
 * Builds the time settings from the system locale on every read.
 */
#include "platform/SystemTimeLocale.h"

#include <QLocale>

RegionalTimeSettings SystemTimeLocale::read() const
{
    return RegionalTimeSettings::fromLocale(QLocale::system());
}
