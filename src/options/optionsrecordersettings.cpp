#include "options/optionsrecordersettings.h"

#include "options/optionsstore.h"

OptionsRecorderSettings::OptionsRecorderSettings(OptionsStore *options) : m_options(options) {}

RecordingFormat OptionsRecorderSettings::recordingFormat() const
{
    return m_options->recordingFormat();
}

bool OptionsRecorderSettings::unattended() const
{
    return m_options->intOption(QStringLiteral("OptUnattended")) == 1;
}

void OptionsRecorderSettings::clearUnattended()
{
    m_options->setOption(QStringLiteral("OptUnattended"), 0);
}

bool OptionsRecorderSettings::outputWav() const
{
    return m_options->boolOption(QStringLiteral("OptOutputWav"));
}

bool OptionsRecorderSettings::outputMp3() const
{
    return m_options->boolOption(QStringLiteral("OptOutputMp3"));
}

QString OptionsRecorderSettings::encoderPreset() const
{
    return m_options->encoderPreset();
}

QString OptionsRecorderSettings::programDir() const
{
    return m_options->programDir();
}
