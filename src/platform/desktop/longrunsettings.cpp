/*
 * Moves LongRunSettings to and from the "Recording" section of the user settings. read starts from
 * the struct's defaults and keeps each default unless the stored text parses and, for numbers,
 * lies in that key's inclusive range. write stores every field, or with a before snapshot only the
 * changed ones. The key texts appear in both read and write and must stay identical there.
 */
#include "platform/desktop/longrunsettings.h"

#include "platform/desktop/usersettings.h"

namespace {

// The only section all these keys are read from and written to.
const QString kSection = QStringLiteral("Recording");

bool readBool(const UserSettings &settings, const QString &key, bool fallback)
{
    // The fallback is returned when the key is absent; as a bool it converts to "true" or "false",
    // which the tests below recognise.
    const QVariant value = settings.value(kSection, key, fallback);
    // INI files hold texts: "false", "0", "off" and "no" all switch a setting off.
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1String("false") || text == QLatin1String("0") || text == QLatin1String("off") ||
        text == QLatin1String("no"))
        return false;
    if (text == QLatin1String("true") || text == QLatin1String("1") || text == QLatin1String("on") ||
        text == QLatin1String("yes"))
        return true;
    // An unrecognised text such as "maybe" keeps the default rather than guessing.
    return fallback;
}

double readNumber(const UserSettings &settings, const QString &key, double fallback, double low, double high)
{
    bool ok = false;
    const double value = settings.value(kSection, key, fallback).toString().toDouble(&ok);
    // Bounds are inclusive. For example, DeadAirThresholdDb "-120" lies outside -96 to 0, so -60
    // is kept.
    return ok && value >= low && value <= high ? value : fallback;
}

} // namespace

LongRunSettings LongRunSettings::read(const UserSettings &settings)
{
    LongRunSettings s;
    s.largeTakes = readBool(settings, QStringLiteral("LargeTakesAsRf64"), s.largeTakes);
    s.deadAirWarning = readBool(settings, QStringLiteral("DeadAirWarning"), s.deadAirWarning);
    s.deadAirThresholdDb =
        readNumber(settings, QStringLiteral("DeadAirThresholdDb"), s.deadAirThresholdDb, -96.0, 0.0);
    s.deadAirDelaySeconds =
        readNumber(settings, QStringLiteral("DeadAirDelaySeconds"), s.deadAirDelaySeconds, 0.5, 86400.0);
    s.takeLog = readBool(settings, QStringLiteral("TakeLog"), s.takeLog);
    // An INI value with a comma that is not in quotes reads as a list.
    const QVariant pattern = settings.value(kSection, QStringLiteral("AutosaveNamePattern"), QString());
    // Joining with ", " turns an unquoted "take_%n, %d" that came back as two items into one
    // pattern text again.
    s.autosaveNamePattern = pattern.userType() == QMetaType::QStringList ? pattern.toStringList().join(u", ")
                                                                          : pattern.toString();
    s.meterDbScale = readBool(settings, QStringLiteral("MeterDbScale"), s.meterDbScale);
    // An absent key hands fromSetting an empty text, not the struct's default, so its handling of
    // that case decides the result.
    s.compressedFormat = CompressedFormats::fromSetting(
        settings.value(kSection, QStringLiteral("CompressedFormat"), QString()).toString());
    s.tagMp3Files = readBool(settings, QStringLiteral("TagMp3Files"), s.tagMp3Files);
    s.tagWavFiles = readBool(settings, QStringLiteral("TagWavFiles"), s.tagWavFiles);
    s.preflightCheck = readBool(settings, QStringLiteral("PreflightCheck"), s.preflightCheck);
    s.preRollSeconds = readNumber(settings, QStringLiteral("PreRollSeconds"), s.preRollSeconds, 0.0, 30.0);
    s.soundThresholdDb = readNumber(settings, QStringLiteral("SoundThresholdDb"), s.soundThresholdDb, -90.0, -1.0);
    s.soundStartSeconds =
        readNumber(settings, QStringLiteral("SoundStartSeconds"), s.soundStartSeconds, 0.02, 10.0);
    s.soundStopSeconds = readNumber(settings, QStringLiteral("SoundStopSeconds"), s.soundStopSeconds, 0.1, 3600.0);
    return s;
}

void LongRunSettings::write(UserSettings &settings, const LongRunSettings *before) const
{
    // This generic lambda serves bool, double and QString fields. Without before, every field is
    // written; doubles are compared exactly, so any change is stored.
    const auto put = [&](const char *key, const auto &value, const auto &old) {
        if (!before || value != old)
            settings.setValue(kSection, QString::fromLatin1(key), value);
    };
    const LongRunSettings none;
    // Without before, was refers to defaults only so the comparisons compile; put ignores them.
    const LongRunSettings &was = before ? *before : none;
    put("LargeTakesAsRf64", largeTakes, was.largeTakes);
    put("DeadAirWarning", deadAirWarning, was.deadAirWarning);
    put("DeadAirThresholdDb", deadAirThresholdDb, was.deadAirThresholdDb);
    put("DeadAirDelaySeconds", deadAirDelaySeconds, was.deadAirDelaySeconds);
    put("TakeLog", takeLog, was.takeLog);
    put("AutosaveNamePattern", autosaveNamePattern, was.autosaveNamePattern);
    put("MeterDbScale", meterDbScale, was.meterDbScale);
    // The format is stored as its text through toSetting, so it cannot go through put.
    if (!before || compressedFormat != was.compressedFormat)
        settings.setValue(kSection, QStringLiteral("CompressedFormat"), CompressedFormats::toSetting(compressedFormat));
    put("TagMp3Files", tagMp3Files, was.tagMp3Files);
    put("TagWavFiles", tagWavFiles, was.tagWavFiles);
    put("PreflightCheck", preflightCheck, was.preflightCheck);
    put("PreRollSeconds", preRollSeconds, was.preRollSeconds);
    put("SoundThresholdDb", soundThresholdDb, was.soundThresholdDb);
    put("SoundStartSeconds", soundStartSeconds, was.soundStartSeconds);
    put("SoundStopSeconds", soundStopSeconds, was.soundStopSeconds);
}
