// Placeholder: defaults only (the full store, its file and its change effects replace this).
#include "options/optionsstore.h"

#include <QHash>

struct OptionsStore::Private
{
    QString programDir;
    QHash<QString, QVariant> values;
    std::function<QString()> elapsed, size;
};

OptionsStore::OptionsStore(const QString &programDir, StatusPanel *, MeterBar *, MeterBar *, Prompts *,
                           QObject *parent)
    : QObject(parent), d(std::make_unique<Private>())
{
    d->programDir = programDir;
    const std::pair<const char *, QVariant> defaults[] = {{"OptAutosave", 0},
                 {"OptAutosaveDir", QVariant(QString(programDir + QStringLiteral("/autosave")))},
                 {"OptUnattended", 0},
                 {"OptUnattendedCount", 3},
                 {"OptAutostopBySize", 0},
                 {"OptAutostopByLength", 0},
                 {"OptAutostopSizeMB", 700},
                 {"OptAutostopLengthMin", 60},
                 {"OptOutputWav", false},
                 {"OptOutputMp3", true},
                 {"OptAutoConvertMp3", 1},
                 {"OptDeleteWavAfterMp3", 0}};
    for (const auto &[k, v] : defaults)
        d->values.insert(QString::fromLatin1(k), v);
}

OptionsStore::~OptionsStore() = default;
void OptionsStore::load() {}
bool OptionsStore::save() { return true; }
QString OptionsStore::programDir() const { return d->programDir; }
QString OptionsStore::optionsFilePath() const { return d->programDir + QStringLiteral("/vrsettings.INI"); }
QVariant OptionsStore::option(const QString &name) const { return d->values.value(name); }
void OptionsStore::setOption(const QString &name, const QVariant &value)
{
    d->values[name] = value;
    emit optionChanged(name);
}
int OptionsStore::intOption(const QString &name) const { return option(name).toInt(); }
QString OptionsStore::textOption(const QString &name) const { return option(name).toString(); }
bool OptionsStore::boolOption(const QString &name) const { return option(name).toBool(); }
RecordingFormat OptionsStore::recordingFormat() const { return {}; }
QString OptionsStore::encoderPreset() const { return QStringLiteral("--r3mix "); }
QString OptionsStore::publishedAutosaveDir() const { return textOption(QStringLiteral("OptAutosaveDir")); }
QString OptionsStore::labelText(const QString &control) const
{
    if (control == QLatin1String("Label700"))
        return QString::number(intOption(QStringLiteral("OptAutostopSizeMB")));
    if (control == QLatin1String("Label900"))
        return QString::number(intOption(QStringLiteral("OptAutostopLengthMin")));
    if (control == QLatin1String("Label22"))
        return QString::number(intOption(QStringLiteral("OptUnattendedCount")));
    return {};
}
bool OptionsStore::isControlEnabled(const QString &) const { return true; }
QStringList OptionsStore::listItems(const QString &) const { return {}; }
int OptionsStore::listIndex(const QString &) const { return -1; }
void OptionsStore::setdisplay() {}
void OptionsStore::setReadoutSource(std::function<QString()> e, std::function<QString()> s)
{
    d->elapsed = std::move(e);
    d->size = std::move(s);
}
