/*
 * Adapts the options store to the RecorderSettings interface, forwarding each query as one call.
 * Unattended counts as on only when its value is exactly 1. clearUnattended writes 0 through
 * setOption, so the store's rules and signals run as for any other write.
 */
#include "options/optionsrecordersettings.h"

#include "options/optionsstore.h"

OptionsRecorderSettings::OptionsRecorderSettings(OptionsStore *options) : m_options(options) {}

RecordingFormat OptionsRecorderSettings::recordingFormat() const
{
    return m_options->recordingFormat();
}

bool OptionsRecorderSettings::unattended() const
{
    return m_options->intOption(Opt::Unattended) == 1;
}

void OptionsRecorderSettings::clearUnattended()
{
    m_options->setOption(Opt::Unattended, 0);
}

bool OptionsRecorderSettings::outputWav() const
{
    return m_options->boolOption(Opt::OutputWav);
}

bool OptionsRecorderSettings::outputMp3() const
{
    return m_options->boolOption(Opt::OutputMp3);
}

QString OptionsRecorderSettings::encoderPreset() const
{
    return m_options->encoderPreset();
}

QString OptionsRecorderSettings::programDir() const
{
    return m_options->programDir();
}
