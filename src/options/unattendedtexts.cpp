/*
 * Returns fixed texts of the unattended-run guard, built anew on each call.
 */
#include "options/unattendedtexts.h"

QString UnattendedTexts::autostopQuestion()
{
    // The question itself states that No disables unattended recording.
    return QStringLiteral(
        "An Autostop option has not yet been chosen. This is required to use the Unattended Recording "
        "feature. "
        "Would you like to choose an Autostop option now? ( The unattended record will be disabled if you "
        "select No )");
}

QString UnattendedTexts::disabledText()
{
    return QStringLiteral("Unattended Recording Disabled");
}
