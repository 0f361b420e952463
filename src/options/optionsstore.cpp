#include "options/optionsstore.h"

#include "controls/lcddisplay.h"
#include "core/recordfile.h"
#include "core/statuspanel.h"
#include "options/colorschemes.h"
#include "options/qualitytables.h"
#include "options/timedrecording.h"
#include "options/unattendedtexts.h"
#include "platform/prompts.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <algorithm>
#include <limits>

namespace {

enum class Id {
    Autosave,
    ShowSaveDialog,
    AutosaveDir,
    ShowMeterPercent,
    MeterColor,
    RecordingQuality,
    OutputFormat,
    OutputWav,
    OutputMp3,
    ColorScheme,
    DeleteWavAfterMp3,
    TimedRecord,
    TimedStartHour,
    TimedStartMinute,
    TimedStopHour,
    TimedStopMinute,
    Unattended,
    UnattendedCount,
    AutostopByLength,
    AutostopBySize,
    AutostopLengthMin,
    AutostopSizeMB,
    AutosaveDrive,
    Mp3Quality,
    WarnAutosavedOnExit,
    Autorun,
    TrayOnStart,
    AutoConvertMp3,
    HiddenDeleteWav,
    EncoderPreset,
};

struct Name {
    const char *name;
    Id id;
};

constexpr Name Names[] = {
    {"OptAutosave", Id::Autosave},
    {"OptShowSaveDialog", Id::ShowSaveDialog},
    {"OptAutosaveDir", Id::AutosaveDir},
    {"OptShowMeterPercent", Id::ShowMeterPercent},
    {"OptMeterColor", Id::MeterColor},
    {"OptRecordingQuality", Id::RecordingQuality},
    {"OptOutputFormat", Id::OutputFormat},
    {"OptOutputWav", Id::OutputWav},
    {"OptOutputMp3", Id::OutputMp3},
    {"OptColorScheme", Id::ColorScheme},
    {"OptDeleteWavAfterMp3", Id::DeleteWavAfterMp3},
    {"OptTimedRecord", Id::TimedRecord},
    {"OptTimedStartHour", Id::TimedStartHour},
    {"OptTimedStartMinute", Id::TimedStartMinute},
    {"OptTimedStopHour", Id::TimedStopHour},
    {"OptTimedStopMinute", Id::TimedStopMinute},
    {"OptUnattended", Id::Unattended},
    {"OptUnattendedCount", Id::UnattendedCount},
    {"OptAutostopByLength", Id::AutostopByLength},
    {"OptAutostopBySize", Id::AutostopBySize},
    {"OptAutostopLengthMin", Id::AutostopLengthMin},
    {"OptAutostopSizeMB", Id::AutostopSizeMB},
    {"OptAutosaveDrive", Id::AutosaveDrive},
    {"OptMp3Quality", Id::Mp3Quality},
    {"OptWarnAutosavedOnExit", Id::WarnAutosavedOnExit},
    {"OptAutorun", Id::Autorun},
    {"OptTrayOnStart", Id::TrayOnStart},
    {"OptAutoConvertMp3", Id::AutoConvertMp3},
    {"OptHiddenDeleteWav", Id::HiddenDeleteWav},
    {"OptEncoderPreset", Id::EncoderPreset},
};

std::optional<Id> idOf(const QString &name)
{
    for (const Name &n : Names) {
        if (name == QLatin1String(n.name))
            return n.id;
    }
    return std::nullopt;
}

QString nameOf(Id id)
{
    for (const Name &n : Names) {
        if (n.id == id)
            return QString::fromLatin1(n.name);
    }
    return {};
}

std::optional<int> intValue(const QVariant &v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    bool ok = false;
    const qlonglong i = v.toLongLong(&ok);
    if (!ok || i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(i);
}

std::optional<int> inRange(const QVariant &v, int min, int max)
{
    const std::optional<int> i = intValue(v);
    if (!i || *i < min || *i > max)
        return std::nullopt;
    return i;
}

std::optional<bool> boolValue(const QVariant &v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    const std::optional<int> i = inRange(v, 0, 1);
    if (!i)
        return std::nullopt;
    return *i == 1;
}

std::optional<QString> textValue(const QVariant &v)
{
    if (v.typeId() != QMetaType::QString && v.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    const QString text = v.toString();
    if (!RecordFile::isWritableText(text))
        return std::nullopt;
    return text;
}

QStringList mountRoots()
{
    QStringList roots;
    const QList<QStorageInfo> volumes = QStorageInfo::mountedVolumes();
    for (const QStorageInfo &volume : volumes) {
        if (!volume.isValid() || !volume.isReady())
            continue;
        const QString root = QDir::cleanPath(volume.rootPath());
        if (QFileInfo(root).isDir())
            roots << root;
    }
    return roots;
}

const QString DriveUnusableText = QStringLiteral("This drive could not be used. Please choose another.");
const QString AutosaveQuestion = QStringLiteral(
    "Autosave is currently disabled. This is required to use the Unattended Recording feature. Would you "
    "like to turn on Autosave? ( The unattended record will be disabled if you select No )");
const QString AutostopQuestion = UnattendedTexts::autostopQuestion();
const QString UnattendedDisabledText = UnattendedTexts::disabledText();

} // namespace

struct OptionsStore::Private {
    OptionsStore *q = nullptr;
    QString programDir;
    StatusPanel *panel = nullptr;
    MeterBar *bar0 = nullptr;
    MeterBar *bar1 = nullptr;
    Prompts *prompts = nullptr;
    std::function<QString()> elapsed, size;
    std::function<QStringList()> driveLister;
    TimedRecording *timed = nullptr;
    bool loading = false;

    // Option values.
    int autosave = 0;
    int showSaveDialog = 1;
    int showMeterPercent = 0;
    int meterColor = -1;
    int quality = -1;
    bool outputMp3 = true;
    int colorScheme = -1;
    int deleteWav = 0;
    int timedRecord = 0;
    QString timeText[4];
    int unattended = 0;
    int unattendedCount = 3;
    int byLength = 0;
    int bySize = 0;
    int lengthMin = 60;
    int sizeMB = 700;
    QString autosaveDir;
    QString drive;
    QString mp3Quality;
    int warnOnExit = 1;
    int autorun = 0;
    int trayOnStart = 0;
    int autoConvert = 1;
    int hiddenDeleteWav = 0;

    // Derived values.
    RecordingFormat format;
    QString preset;

    // Window state.
    int spinner[4] = {0, 0, 0, 0};
    QString label700, label900, label22, label24;
    bool sizeEnabled = true, lengthEnabled = true, check3Enabled = true;
    QStringList qualityItems, schemeItems, meterItems, drives;
    QString qualityText;

    int *tick(Id id)
    {
        switch (id) {
        case Id::Autosave:
            return &autosave;
        case Id::ShowSaveDialog:
            return &showSaveDialog;
        case Id::ShowMeterPercent:
            return &showMeterPercent;
        case Id::DeleteWavAfterMp3:
            return &deleteWav;
        case Id::TimedRecord:
            return &timedRecord;
        case Id::Unattended:
            return &unattended;
        case Id::AutostopByLength:
            return &byLength;
        case Id::AutostopBySize:
            return &bySize;
        case Id::WarnAutosavedOnExit:
            return &warnOnExit;
        case Id::Autorun:
            return &autorun;
        case Id::TrayOnStart:
            return &trayOnStart;
        case Id::AutoConvertMp3:
            return &autoConvert;
        case Id::HiddenDeleteWav:
            return &hiddenDeleteWav;
        default:
            return nullptr;
        }
    }

    QString *timeField(Id id)
    {
        switch (id) {
        case Id::TimedStartHour:
            return &timeText[0];
        case Id::TimedStartMinute:
            return &timeText[1];
        case Id::TimedStopHour:
            return &timeText[2];
        case Id::TimedStopMinute:
            return &timeText[3];
        default:
            return nullptr;
        }
    }

    void changed(Id id) { emit q->optionChanged(nameOf(id)); }

    LcdDisplay *lcd(int n) const { return panel ? panel->display(n - 1) : nullptr; }

    void writeLine(int display, int line, const QString &text)
    {
        if (LcdDisplay *l = lcd(display))
            l->WriteLine(line, text);
    }

    // The state of a new Options window before its load runs.
    void resetToDesign()
    {
        autosave = 0;
        showSaveDialog = 1;
        showMeterPercent = 0;
        meterColor = -1;
        quality = -1;
        outputMp3 = true;
        colorScheme = -1;
        deleteWav = 0;
        timedRecord = 0;
        for (QString &t : timeText)
            t = QStringLiteral("00");
        unattended = 0;
        unattendedCount = 3;
        byLength = 0;
        bySize = 0;
        lengthMin = 60;
        sizeMB = 700;
        autosaveDir.clear();
        mp3Quality = QualityTables::defaultMp3Entry();
        warnOnExit = 1;
        autorun = 0;
        trayOnStart = 0;
        autoConvert = 1;
        hiddenDeleteWav = 0;
        format = RecordingFormat();
        preset.clear();
        std::fill(std::begin(spinner), std::end(spinner), 0);
        label700 = QString::number(sizeMB);
        label900 = QString::number(lengthMin);
        label22 = QString::number(unattendedCount);
        label24.clear();
        sizeEnabled = lengthEnabled = check3Enabled = true;
        qualityItems.clear();
        schemeItems.clear();
        meterItems.clear();
        qualityText.clear();
        timed->reset();
        timed->setEnabled(false);
        refreshDrives();
        drive = defaultDrive();
    }

    void refreshDrives()
    {
        QStringList list = driveLister ? driveLister() : mountRoots();
        for (QString &d : list)
            d = QDir::cleanPath(d);
        list.removeDuplicates();
        std::sort(list.begin(), list.end());
        drives = list;
    }

    QString driveOf(const QString &path) const
    {
        const QString clean = QDir::cleanPath(path);
        QString best;
        for (const QString &d : drives) {
            const bool under =
                clean == d || (d == QLatin1String("/") ? clean.startsWith(u'/') : clean.startsWith(d + u'/'));
            if (under && d.size() > best.size())
                best = d;
        }
        return best;
    }

    QString defaultDrive() const
    {
        QString d = driveOf(programDir);
        if (d.isEmpty()) {
            const QStorageInfo info(programDir);
            if (info.isValid())
                d = QDir::cleanPath(info.rootPath());
        }
        return d.isEmpty() ? QStringLiteral("/") : d;
    }

    void recomputePreset()
    {
        if (const std::optional<QString> p = QualityTables::presetForEntry(mp3Quality))
            preset = *p;
    }

    QString selectedQualityLabel() const
    {
        return quality >= 0 && quality < qualityItems.size() ? qualityItems.at(quality) : QString();
    }

    // The quality selection rule: the selected row's label decides the format; the format line
    // is shown whether it matched or not.
    void qualitySelection()
    {
        if (const std::optional<RecordingFormat> f = QualityTables::formatForLabel(selectedQualityLabel()))
            format = *f;
        writeLine(2, 3, QualityTables::formatLine(format));
    }

    void selectQuality(int row)
    {
        quality = row;
        qualityText = selectedQualityLabel();
        qualitySelection();
        changed(Id::RecordingQuality);
    }

    void selectMeterColor(int index)
    {
        meterColor = index;
        ColorSchemes::applyMeterColor(index, bar0, bar1);
        changed(Id::MeterColor);
    }

    void selectScheme(int index)
    {
        colorScheme = index;
        if (const std::optional<ColorSchemes::Scheme> s = ColorSchemes::scheme(index)) {
            selectMeterColor(s->meterColorIndex);
            ColorSchemes::applyPanelColors(*s, panel, bar0, bar1);
        }
        changed(Id::ColorScheme);
    }

    void setOutput(bool mp3)
    {
        if (outputMp3 == mp3)
            return;
        outputMp3 = mp3;
        // Option4 (MP3) chosen ticks Check10, Option3 (Wav) chosen clears it.
        setTick(Id::AutoConvertMp3, mp3 ? 1 : 0);
        changed(Id::OutputWav);
        changed(Id::OutputMp3);
        changed(Id::OutputFormat);
    }

    void setAutosaveDir(const QString &path)
    {
        if (autosaveDir == path)
            return;
        autosaveDir = path;
        label24 = path;
        changed(Id::AutosaveDir);
    }

    void setDrive(const QString &newDrive)
    {
        if (drive == newDrive)
            return;
        // The drive list keeps the chosen drive even when the directory list cannot follow.
        drive = newDrive;
        refreshDrives();
        if (!drives.contains(newDrive) || !QFileInfo(newDrive).isDir()) {
            // At load a stored drive that is gone is kept silently: nobody chose a drive then.
            if (!loading && prompts)
                prompts->message(DriveUnusableText, Prompts::Icon::Information);
        } else if (driveOf(autosaveDir) != newDrive) {
            setAutosaveDir(newDrive);
        }
        changed(Id::AutosaveDrive);
    }

    // Both times from the four time fields as they stand now.
    void composeTimes()
    {
        timed->setStartHour(timeText[0]);
        timed->setStartMinute(timeText[1]);
        timed->setStopHour(timeText[2]);
        timed->setStopMinute(timeText[3]);
    }

    void setTick(Id id, int value)
    {
        int *field = tick(id);
        if (*field == value)
            return;
        if (id == Id::Unattended) {
            setUnattended(value);
            return;
        }
        *field = value;
        switch (id) {
        case Id::Autosave:
        case Id::DeleteWavAfterMp3:
            q->setdisplay();
            break;
        case Id::AutostopBySize:
            sizeEnabled = value == 1;
            q->setdisplay();
            break;
        case Id::AutostopByLength:
            lengthEnabled = value == 1;
            q->setdisplay();
            break;
        case Id::AutoConvertMp3:
            setOutput(value == 1);
            check3Enabled = value == 1;
            q->setdisplay();
            break;
        case Id::TimedRecord:
            timed->setEnabled(value == 1);
            if (value == 1) {
                composeTimes();
                writeLine(4, 2, QStringLiteral(" Timed Record: Enabled"));
            } else {
                writeLine(4, 2, QStringLiteral(" Timed Record: Disabled"));
            }
            break;
        default:
            break;
        }
        changed(id);
    }

    // Check6: ticking it checks that autosave and an autostop are on, asking to fix each.
    void setUnattended(int value)
    {
        unattended = value;
        if (value == 1) {
            if (autosave == 0) {
                if (prompts && prompts->question(AutosaveQuestion, Prompts::Icon::Information)) {
                    setTick(Id::Autosave, 1);
                } else {
                    unattended = 0;
                    if (prompts)
                        prompts->message(UnattendedDisabledText, Prompts::Icon::Information);
                    return;
                }
            }
            if (bySize == 0 && byLength == 0) {
                if (prompts && prompts->question(AutostopQuestion, Prompts::Icon::Information)) {
                    emit q->showOptionsRequested(0);
                } else {
                    unattended = 0;
                    if (prompts)
                        prompts->message(UnattendedDisabledText, Prompts::Icon::Information);
                    return;
                }
            }
        }
        changed(Id::Unattended);
    }

    bool setSlider(int &field, QString &label, int value, Id id)
    {
        if (field != value) {
            field = value;
            label = QString::number(value);
            q->setdisplay();
            changed(id);
        }
        return true;
    }

    bool setTimeText(Id id, const QString &text)
    {
        QString *field = timeField(id);
        if (*field != text) {
            *field = text;
            changed(id);
        }
        return true;
    }
};

OptionsStore::OptionsStore(const QString &programDir, StatusPanel *panel, MeterBar *bar0, MeterBar *bar1,
                           Prompts *prompts, QObject *parent)
    : QObject(parent), d(std::make_unique<Private>())
{
    d->q = this;
    d->programDir = QDir::cleanPath(programDir);
    d->panel = panel;
    d->bar0 = bar0;
    d->bar1 = bar1;
    d->prompts = prompts;
    d->timed = new TimedRecording(this);
    d->resetToDesign();
    // What a load without an options file ends with, held quietly until load() runs.
    d->meterItems = ColorSchemes::meterColorNames();
    d->schemeItems = ColorSchemes::schemeNames();
    d->qualityItems = QualityTables::labels();
    d->quality = QualityTables::DefaultRow;
    d->qualityText = d->selectedQualityLabel();
    d->format = QualityTables::format(QualityTables::DefaultRow);
    d->meterColor = ColorSchemes::DefaultMeterColor;
    d->recomputePreset();
    d->autosaveDir = d->programDir + QStringLiteral("/autosave");
    d->label24 = d->autosaveDir;
    d->sizeEnabled = d->lengthEnabled = false;
}

OptionsStore::~OptionsStore() = default;

QString OptionsStore::optionsFileName()
{
    return QStringLiteral("vrsettings.INI");
}

void OptionsStore::load()
{
    d->loading = true;
    d->resetToDesign();

    // 1. The default folder is made here when missing, so a first autosave has somewhere to go.
    const QString defaultDir = d->programDir + QStringLiteral("/autosave");
    QDir().mkpath(defaultDir);
    d->setAutosaveDir(defaultDir);
    // 2.
    d->recomputePreset();
    // 3.
    d->setTick(Id::AutoConvertMp3, d->outputMp3 ? 1 : 0);
    // 4.
    d->meterItems = ColorSchemes::meterColorNames();
    // 5.
    if (d->bySize == 0)
        d->sizeEnabled = false;
    if (d->byLength == 0)
        d->lengthEnabled = false;
    // 6.
    d->schemeItems = ColorSchemes::schemeNames();
    d->selectScheme(-1);
    // 7.
    d->qualityItems = QualityTables::labels().mid(0, 8);
    d->selectQuality(7);
    d->qualityItems = QualityTables::labels();
    d->selectQuality(QualityTables::DefaultRow);
    // 8.
    d->selectMeterColor(ColorSchemes::DefaultMeterColor);
    // 9.
    if (const std::optional<RecordingFormat> f = QualityTables::formatForLabel(d->selectedQualityLabel()))
        d->format = *f;

    // 10. The options file, item by item in this order; an item that cannot be read or is refused
    // leaves its option as it stands.
    if (const std::optional<RecordFile> record = RecordFile::read(optionsFilePath())) {
        const RecordFile &r = *record;
        auto number = [&](int item, const char *name) {
            if (const std::optional<qint64> v = r.integer(item))
                trySetOption(QString::fromLatin1(name), qlonglong(*v));
        };
        auto text = [&](int item, const char *name) {
            if (const std::optional<QString> v = r.text(item))
                trySetOption(QString::fromLatin1(name), *v);
        };
        auto truth = [&](int item, const char *name) {
            if (const std::optional<bool> v = r.boolean(item))
                trySetOption(QString::fromLatin1(name), *v);
        };
        number(18, "OptAutostopByLength");
        number(19, "OptAutostopBySize");
        number(20, "OptAutostopLengthMin");
        number(21, "OptAutostopSizeMB");
        text(23, "OptMp3Quality");
        text(22, "OptAutosaveDrive");
        number(24, "OptWarnAutosavedOnExit");
        number(9, "OptColorScheme");
        number(6, "OptRecordingQuality");
        d->recomputePreset();
        truth(7, "OptOutputWav");
        truth(8, "OptOutputMp3");
        number(17, "OptUnattendedCount");
        number(11, "OptTimedRecord");
        text(12, "OptTimedStartHour");
        text(13, "OptTimedStartMinute");
        text(14, "OptTimedStopHour");
        text(15, "OptTimedStopMinute");
        number(4, "OptShowMeterPercent");
        number(5, "OptMeterColor");
        number(10, "OptDeleteWavAfterMp3");
        number(1, "OptAutosave");
        number(2, "OptShowSaveDialog");
        // Item 16 (unattended) is read and not applied.
        setOption(QStringLiteral("OptHiddenDeleteWav"), 0);
        text(3, "OptAutosaveDir");
    }
    // 11. Without a file every option keeps its default.

    // 12 to 16.
    refreshPanel();
    d->loading = false;
}

bool OptionsStore::save()
{
    using F = RecordFile::Field;
    RecordFile r;
    r << F::fromInt(d->autosave) << F::fromInt(d->showSaveDialog) << F::fromText(d->autosaveDir)
      << F::fromInt(d->showMeterPercent) << F::fromInt(d->meterColor) << F::fromInt(d->quality)
      << F::fromBool(!d->outputMp3) << F::fromBool(d->outputMp3) << F::fromInt(d->colorScheme)
      << F::fromInt(d->deleteWav) << F::fromInt(d->timedRecord) << F::fromText(d->timeText[0])
      << F::fromText(d->timeText[1]) << F::fromText(d->timeText[2]) << F::fromText(d->timeText[3])
      << F::fromInt(d->unattended) << F::fromInt(d->unattendedCount) << F::fromInt(d->byLength)
      << F::fromInt(d->bySize) << F::fromInt(d->lengthMin) << F::fromInt(d->sizeMB) << F::fromText(d->drive)
      << F::fromText(d->mp3Quality) << F::fromInt(d->warnOnExit);
    return r.write(optionsFilePath());
}

QString OptionsStore::programDir() const
{
    return d->programDir;
}

QString OptionsStore::optionsFilePath() const
{
    return d->programDir + u'/' + optionsFileName();
}

QStringList OptionsStore::optionNames()
{
    QStringList out;
    for (const Name &n : Names)
        out << QString::fromLatin1(n.name);
    return out;
}

QVariant OptionsStore::option(const QString &name) const
{
    const std::optional<Id> id = idOf(name);
    if (!id)
        return {};
    if (int *t = d->tick(*id))
        return *t;
    if (QString *t = d->timeField(*id))
        return *t;
    switch (*id) {
    case Id::AutosaveDir:
        return d->autosaveDir;
    case Id::MeterColor:
        return d->meterColor;
    case Id::RecordingQuality:
        return d->quality;
    case Id::OutputFormat:
        return d->outputMp3 ? QStringLiteral("MP3") : QStringLiteral("Wav");
    case Id::OutputWav:
        return !d->outputMp3;
    case Id::OutputMp3:
        return d->outputMp3;
    case Id::ColorScheme:
        return d->colorScheme;
    case Id::UnattendedCount:
        return d->unattendedCount;
    case Id::AutostopLengthMin:
        return d->lengthMin;
    case Id::AutostopSizeMB:
        return d->sizeMB;
    case Id::AutosaveDrive:
        return d->drive;
    case Id::Mp3Quality:
        return d->mp3Quality;
    case Id::EncoderPreset:
        return d->preset;
    default:
        return {};
    }
}

void OptionsStore::setOption(const QString &name, const QVariant &value)
{
    trySetOption(name, value);
}

bool OptionsStore::trySetOption(const QString &name, const QVariant &value)
{
    const std::optional<Id> id = idOf(name);
    if (!id)
        return false;
    if (d->tick(*id)) {
        const std::optional<int> v = inRange(value, 0, 1);
        if (!v)
            return false;
        d->setTick(*id, *v);
        return true;
    }
    if (d->timeField(*id)) {
        const std::optional<QString> v = textValue(value);
        return v && d->setTimeText(*id, *v);
    }
    switch (*id) {
    case Id::MeterColor: {
        const std::optional<int> v = inRange(value, 0, int(d->meterItems.size()) - 1);
        if (v)
            d->selectMeterColor(*v);
        return v.has_value();
    }
    case Id::RecordingQuality: {
        const std::optional<int> v = inRange(value, -1, int(d->qualityItems.size()) - 1);
        if (v)
            d->selectQuality(*v);
        return v.has_value();
    }
    case Id::ColorScheme: {
        const std::optional<int> v = inRange(value, -1, int(d->schemeItems.size()) - 1);
        if (v)
            d->selectScheme(*v);
        return v.has_value();
    }
    case Id::UnattendedCount: {
        const std::optional<int> v = inRange(value, 0, 100);
        if (v && *v != d->unattendedCount) {
            d->unattendedCount = *v;
            d->label22 = QString::number(*v);
            d->changed(Id::UnattendedCount);
        }
        return v.has_value();
    }
    case Id::AutostopLengthMin: {
        const std::optional<int> v = inRange(value, 1, 90);
        return v && d->setSlider(d->lengthMin, d->label900, *v, Id::AutostopLengthMin);
    }
    case Id::AutostopSizeMB: {
        const std::optional<int> v = inRange(value, 1, 750);
        return v && d->setSlider(d->sizeMB, d->label700, *v, Id::AutostopSizeMB);
    }
    case Id::OutputFormat: {
        const QString text = value.toString();
        if (text.compare(QLatin1String("MP3"), Qt::CaseInsensitive) == 0)
            d->setOutput(true);
        else if (text.compare(QLatin1String("Wav"), Qt::CaseInsensitive) == 0)
            d->setOutput(false);
        else
            return false;
        return true;
    }
    case Id::OutputWav:
    case Id::OutputMp3: {
        // The two flags are one choice: clearing one chooses the other.
        const std::optional<bool> v = boolValue(value);
        if (!v)
            return false;
        d->setOutput(*id == Id::OutputMp3 ? *v : !*v);
        return true;
    }
    case Id::AutosaveDir: {
        const std::optional<QString> v = textValue(value);
        if (!v || v->isEmpty())
            return false;
        d->setAutosaveDir(QDir::cleanPath(*v));
        return true;
    }
    case Id::AutosaveDrive: {
        const std::optional<QString> v = textValue(value);
        if (!v || v->isEmpty())
            return false;
        d->setDrive(QDir::cleanPath(*v));
        return true;
    }
    case Id::Mp3Quality: {
        const std::optional<QString> v = textValue(value);
        if (!v)
            return false;
        if (*v != d->mp3Quality) {
            d->mp3Quality = *v;
            d->changed(Id::Mp3Quality);
        }
        return true;
    }
    default:
        return false;
    }
}

int OptionsStore::intOption(const QString &name) const
{
    return option(name).toInt();
}

QString OptionsStore::textOption(const QString &name) const
{
    return option(name).toString();
}

bool OptionsStore::boolOption(const QString &name) const
{
    return option(name).toBool();
}

RecordingFormat OptionsStore::recordingFormat() const
{
    return d->format;
}

QString OptionsStore::encoderPreset() const
{
    return d->preset;
}

QString OptionsStore::publishedAutosaveDir() const
{
    return d->autosaveDir;
}

QString OptionsStore::labelText(const QString &control) const
{
    if (control == QLatin1String("Label700"))
        return d->label700;
    if (control == QLatin1String("Label900"))
        return d->label900;
    if (control == QLatin1String("Label22"))
        return d->label22;
    if (control == QLatin1String("Label24"))
        return d->label24;
    if (control == QLatin1String("Text1"))
        return d->timed->Text1();
    return {};
}

bool OptionsStore::isControlEnabled(const QString &control) const
{
    if (control == QLatin1String("HScroll100") || control == QLatin1String("Label700"))
        return d->sizeEnabled;
    if (control == QLatin1String("HScroll200") || control == QLatin1String("Label900"))
        return d->lengthEnabled;
    if (control == QLatin1String("Check3"))
        return d->check3Enabled;
    return true;
}

QStringList OptionsStore::listItems(const QString &control) const
{
    if (control == QLatin1String("cbxformat"))
        return d->qualityItems;
    if (control == QLatin1String("cbxformat2"))
        return d->schemeItems;
    if (control == QLatin1String("Combo2"))
        return d->meterItems;
    if (control == QLatin1String("cmbBitrate"))
        return QualityTables::mp3Entries();
    if (control == QLatin1String("Drive1"))
        return d->drives;
    return {};
}

int OptionsStore::listIndex(const QString &control) const
{
    if (control == QLatin1String("cbxformat"))
        return d->quality;
    if (control == QLatin1String("cbxformat2"))
        return d->colorScheme;
    if (control == QLatin1String("Combo2"))
        return d->meterColor;
    if (control == QLatin1String("cmbBitrate"))
        return int(QualityTables::mp3Entries().indexOf(d->mp3Quality));
    if (control == QLatin1String("Drive1"))
        return int(d->drives.indexOf(d->drive));
    return -1;
}

QString OptionsStore::listText(const QString &control) const
{
    if (control == QLatin1String("cbxformat"))
        return d->qualityText;
    if (control == QLatin1String("cbxformat2"))
        return d->schemeItems.value(d->colorScheme);
    if (control == QLatin1String("Combo2"))
        return d->meterItems.value(d->meterColor);
    if (control == QLatin1String("cmbBitrate"))
        return d->mp3Quality;
    if (control == QLatin1String("Drive1"))
        return d->drive;
    if (control == QLatin1String("Dir1"))
        return d->autosaveDir;
    return {};
}

void OptionsStore::chooseMp3Quality(const QString &entry)
{
    if (!trySetOption(QStringLiteral("OptMp3Quality"), entry))
        return;
    const QString before = d->preset;
    d->recomputePreset();
    if (d->preset != before)
        d->changed(Id::EncoderPreset);
}

void OptionsStore::typeListText(const QString &control, const QString &text)
{
    if (control == QLatin1String("cmbBitrate")) {
        setOption(QStringLiteral("OptMp3Quality"), text);
    } else if (control == QLatin1String("cbxformat")) {
        // Typing leaves no row selected; the format in force stays.
        d->quality = -1;
        d->qualityText = text;
        d->qualitySelection();
        d->changed(Id::RecordingQuality);
    }
}

int OptionsStore::spinnerValue(const QString &control) const
{
    static const QLatin1String names[] = {QLatin1String("ud1"), QLatin1String("ud2"), QLatin1String("ud3"),
                                          QLatin1String("ud4")};
    for (int i = 0; i < 4; ++i) {
        if (control == names[i])
            return d->spinner[i];
    }
    if (control == QLatin1String("UpDown1"))
        return d->unattendedCount;
    return 0;
}

bool OptionsStore::setSpinnerValue(const QString &control, int value)
{
    if (control == QLatin1String("UpDown1"))
        return trySetOption(QStringLiteral("OptUnattendedCount"), value);
    static const QLatin1String names[] = {QLatin1String("ud1"), QLatin1String("ud2"), QLatin1String("ud3"),
                                          QLatin1String("ud4")};
    int i = 0;
    while (i < 4 && control != names[i])
        ++i;
    if (i == 4)
        return false;
    const int max = (i % 2 == 0) ? 23 : 59;
    if (value < 0 || value > max)
        return false;
    if (d->spinner[i] == value)
        return true;
    d->spinner[i] = value;
    d->setTick(Id::TimedRecord, 0);
    static const Id fields[] = {Id::TimedStartHour, Id::TimedStartMinute, Id::TimedStopHour,
                                Id::TimedStopMinute};
    d->setTimeText(fields[i], QString::number(value));
    switch (i) {
    case 0:
        d->timed->setStartHour(d->timeText[0]);
        break;
    case 1:
        d->timed->setStartMinute(d->timeText[1]);
        break;
    case 2:
        d->timed->setStopHour(d->timeText[2]);
        break;
    default:
        d->timed->setStopMinute(d->timeText[3]);
        break;
    }
    return true;
}

TimedRecording *OptionsStore::timedRecording() const
{
    return d->timed;
}

void OptionsStore::setdisplay()
{
    if (!d->panel)
        return;
    if (d->autoConvert == 1 && d->deleteWav == 1)
        d->writeLine(4, 3, QStringLiteral(" Format: MP3 Only"));
    else if (d->autoConvert == 1)
        d->writeLine(4, 3, QStringLiteral(" Format: Wav and MP3"));
    else
        d->writeLine(4, 3, QStringLiteral(" Format: Wav Only"));

    d->writeLine(4, 2,
                 d->timedRecord == 1 ? QStringLiteral(" Timed Record: Enabled")
                                     : QStringLiteral(" Timed Record: Disabled"));
    d->writeLine(3, 2,
                 d->autosave == 1 ? QStringLiteral(" Autosave: Enabled")
                                  : QStringLiteral(" Autosave: Disabled"));

    const QString lengthPart = d->label900 + QStringLiteral("Min");
    const QString sizePart = d->label700 + QStringLiteral("MB");
    const QString enabled = QStringLiteral(" Autostop: Enabled - ");
    QString autostop;
    if (d->byLength == 1 && d->bySize == 1)
        autostop = enabled + lengthPart + u'|' + sizePart;
    else if (d->byLength == 1)
        autostop = enabled + lengthPart;
    else if (d->bySize == 1)
        autostop = enabled + sizePart;
    else
        autostop = QStringLiteral(" Autostop: Disabled");
    d->writeLine(3, 3, autostop);
}

void OptionsStore::reapplyMeterColor()
{
    ColorSchemes::applyMeterColor(d->meterColor, d->bar0, d->bar1);
}

void OptionsStore::refreshPanel()
{
    // Timed recording ticked before its stored times were in place composes them now.
    if (d->timedRecord == 1)
        d->composeTimes();
    // 12.
    const QString elapsed = d->elapsed ? d->elapsed() : QString();
    const QString size = d->size ? d->size() : QString();
    d->writeLine(2, 2,
                 QStringLiteral(" Time:") + elapsed + QStringLiteral(" ") + QStringLiteral("Size:") + size);
    d->writeLine(2, 3, QualityTables::formatLine(d->format));
    // 13.
    if (d->autosaveDir.isEmpty())
        d->setAutosaveDir(d->programDir);
    // 14.
    reapplyMeterColor();
    // 15.
    d->label22 = QString::number(d->unattendedCount);
    // 16.
    setdisplay();
}

void OptionsStore::setReadoutSource(std::function<QString()> elapsedText, std::function<QString()> sizeText)
{
    d->elapsed = std::move(elapsedText);
    d->size = std::move(sizeText);
}

void OptionsStore::setDriveLister(std::function<QStringList()> lister)
{
    d->driveLister = std::move(lister);
    d->refreshDrives();
}

void OptionsStore::refreshDrives()
{
    d->refreshDrives();
}

QString OptionsStore::driveOf(const QString &path) const
{
    return d->driveOf(path);
}
