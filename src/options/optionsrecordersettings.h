#pragma once

#include "core/recordersettings.h"

class OptionsStore;

// The recorder's settings read from the options store, one call each.
class OptionsRecorderSettings : public RecorderSettings
{
public:
    // options must outlive the adapter.
    explicit OptionsRecorderSettings(OptionsStore *options);

    RecordingFormat recordingFormat() const override;
    bool unattended() const override;
    void clearUnattended() override;
    bool outputWav() const override;
    bool outputMp3() const override;
    QString encoderPreset() const override;
    QString programDir() const override;

private:
    OptionsStore *m_options;
};
