/*
 * Holds every option value in a private block, checks each write against the option's type and
 * range, and applies the change rules: the output type and the convert tick follow each other, the
 * quality row sets the format, a scheme sets the meter colour, unattended asks about autosave and
 * autostop, and drives are checked. Each key whose value changes is announced through
 * optionChanged. load resets to the design state, runs fixed steps, reads the options file item by
 * item in a set order and ends with settle. save writes the items in the order load reads them.
 * The loading and applying flags relax the drive and timed-record checks until settle runs.
 */
#include "options/optionsstore.h"

#include "core/recordfile.h"
#include "options/colorschemes.h"
#include "options/qualitytables.h"
#include "options/timedrecording.h"
#include "options/unattendedtexts.h"
#include "platform/desktop/autostart.h"
#include "platform/desktop/prompts.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <algorithm>
#include <limits>

namespace {

// A Bool becomes 1 or 0. Anything else goes through toLongLong, and a value that fails to convert
// or falls outside int is refused.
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

// Both bounds are inclusive: inRange(2, 0, 1) is refused, and inRange(-1, -1, 5) gives -1.
std::optional<int> inRange(const QVariant &v, int min, int max)
{
    const std::optional<int> i = intValue(v);
    if (!i || *i < min || *i > max)
        return std::nullopt;
    return i;
}

// Numbers must be exactly 0 or 1; a 2 is refused rather than read as true.
std::optional<bool> boolValue(const QVariant &v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    const std::optional<int> i = inRange(v, 0, 1);
    if (!i)
        return std::nullopt;
    return *i == 1;
}

// Only string or byte-array variants are taken, so a number is refused even though toString could
// convert it. The text must also pass RecordFile::isWritableText, so any accepted text can be
// saved back.
std::optional<QString> textValue(const QVariant &v)
{
    if (v.typeId() != QMetaType::QString && v.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    const QString text = v.toString();
    if (!RecordFile::isWritableText(text))
        return std::nullopt;
    return text;
}

// Volumes that are invalid or not ready are skipped, roots are cleaned, and only roots that exist
// as folders are kept.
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
const QString SameTimesText = QStringLiteral(
    "The start and stop times are the same. Please choose a different start or stop time before "
    "enabling timed recording.");

} // namespace

struct OptionsStore::Private {
    // Back pointer through which the private rules emit the store's signals.
    OptionsStore *q = nullptr;
    QString programDir;
    // The autosave folder of a first start, and whether the load makes it (see setDefaultAutosaveDir).
    QString defaultAutosaveDir;
    bool makeDefaultAtLoad = true;
    Prompts *prompts = nullptr;
    std::function<QStringList()> driveLister;
    TimedRecording *timed = nullptr;
    Autostart *autostart = nullptr;
    bool loading = false;
    // A record is being applied: the timed-record tick waits for its times (see beginApplying).
    bool applying = false;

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

    // The entries the list options pick from (their ranges), and the drive list.
    QStringList qualityItems, schemeItems, meterItems, drives;

    // Options stored as 0/1 ints. Any other key gives nullptr; setTick dereferences the result, so
    // it needs a tick key, and trySetOption checks tick() before calling it.
    int *tick(OptionKey key)
    {
        switch (key) {
        case Opt::Autosave:
            return &autosave;
        case Opt::ShowSaveDialog:
            return &showSaveDialog;
        case Opt::ShowMeterPercent:
            return &showMeterPercent;
        case Opt::DeleteWavAfterMp3:
            return &deleteWav;
        case Opt::TimedRecord:
            return &timedRecord;
        case Opt::Unattended:
            return &unattended;
        case Opt::AutostopByLength:
            return &byLength;
        case Opt::AutostopBySize:
            return &bySize;
        case Opt::WarnAutosavedOnExit:
            return &warnOnExit;
        case Opt::Autorun:
            return &autorun;
        case Opt::TrayOnStart:
            return &trayOnStart;
        case Opt::AutoConvertMp3:
            return &autoConvert;
        case Opt::HiddenDeleteWav:
            return &hiddenDeleteWav;
        default:
            return nullptr;
        }
    }

    // Slots 0 to 3 are start hour, start minute, stop hour and stop minute: the order of ud1..ud4
    // and of file items 12 to 15.
    QString *timeField(OptionKey key)
    {
        switch (key) {
        case Opt::TimedStartHour:
            return &timeText[0];
        case Opt::TimedStartMinute:
            return &timeText[1];
        case Opt::TimedStopHour:
            return &timeText[2];
        case Opt::TimedStopMinute:
            return &timeText[3];
        default:
            return nullptr;
        }
    }

    void changed(OptionKey key) { emit q->optionChanged(key); }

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
        qualityItems.clear();
        schemeItems.clear();
        meterItems.clear();
        timed->reset();
        timed->setEnabled(false);
        refreshDrives();
        drive = defaultDrive();
    }

    void refreshDrives()
    {
        // A drive lister set through setDriveLister replaces the mounted-volume scan. Entries are
        // cleaned, duplicates dropped and the list sorted.
        QStringList list = driveLister ? driveLister() : mountRoots();
        for (QString &d : list)
            d = QDir::cleanPath(d);
        list.removeDuplicates();
        std::sort(list.begin(), list.end());
        drives = list;
    }

    // The longest drive root containing the path wins. With "/" and "/media/usb", "/media/usb/x"
    // gives "/media/usb", while "/media/usbstick" falls to "/" because the prefix test needs the
    // trailing slash. A relative path matches nothing and gives an empty text.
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

    // Falls back to the program folder's volume root from QStorageInfo, and then to "/".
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

    // An entry with no preset keeps the previous preset, which is how typed MP3 text leaves the
    // preset alone.
    void recomputePreset()
    {
        if (const std::optional<QString> p = QualityTables::presetForEntry(mp3Quality))
            preset = *p;
    }

    QString selectedQualityLabel() const
    {
        return quality >= 0 && quality < qualityItems.size() ? qualityItems.at(quality) : QString();
    }

    // The quality selection rule: the selected row's label decides the format; without a match
    // the format stays (the format line is shown either way).
    void selectQuality(int row)
    {
        // RecordingQuality is announced even when the row is unchanged, so every pick redraws the
        // format line. Row -1 gives an empty label.
        quality = row;
        if (const std::optional<RecordingFormat> f = QualityTables::formatForLabel(selectedQualityLabel()))
            format = *f;
        changed(Opt::RecordingQuality);
    }

    void selectMeterColor(int index)
    {
        meterColor = index;
        changed(Opt::MeterColor);
    }

    void selectScheme(int index)
    {
        colorScheme = index;
        // The scheme's meter colour is picked first, so MeterColor is announced before
        // ColorScheme.
        if (const std::optional<ColorSchemes::Scheme> s = ColorSchemes::scheme(index))
            selectMeterColor(s->meterColorIndex);
        changed(Opt::ColorScheme);
    }

    // Choosing an output type (one of the two flags becoming chosen).
    void setOutput(bool mp3)
    {
        // Returning early here also ends the loop with setTick: setTick(AutoConvertMp3) calls
        // setOutput again, which finds outputMp3 already equal to mp3 and returns. AutoConvertMp3
        // is therefore announced before the three output keys.
        if (outputMp3 == mp3)
            return;
        outputMp3 = mp3;
        // Option4 (MP3) chosen ticks Check10, Option3 (Wav) chosen clears it.
        setTick(Opt::AutoConvertMp3, mp3 ? 1 : 0);
        changed(Opt::OutputWav);
        changed(Opt::OutputMp3);
        changed(Opt::OutputFormat);
    }

    void setAutosaveDir(const QString &path)
    {
        if (autosaveDir == path)
            return;
        autosaveDir = path;
        changed(Opt::AutosaveDir);
    }

    // A drive is usable only if it is in the freshly refreshed list and its root is a readable,
    // enterable folder.
    void setDrive(const QString &newDrive)
    {
        if (drive == newDrive)
            return;
        refreshDrives();
        const QFileInfo root(newDrive);
        const bool usable =
            drives.contains(newDrive) && root.isDir() && root.isReadable() && root.isExecutable();
        if (!usable && !loading) {
            // The choice is undone: the list goes back to the drive it showed, the folder stays.
            if (prompts)
                prompts->message(DriveUnusableText, Prompts::Icon::Information);
            // Announced with the drive unchanged, so a bound list redraws the old drive.
            changed(Opt::AutosaveDrive);
            return;
        }
        // At load a stored drive that is gone is kept quietly: nobody chose a drive then.
        drive = newDrive;
        // A usable drive that does not hold the folder moves the folder to the drive root: with
        // the folder "/home/u/rec" on "/", picking "/media/usb" sets the folder to "/media/usb".
        if (usable && driveOf(autosaveDir) != newDrive)
            setAutosaveDir(newDrive);
        changed(Opt::AutosaveDrive);
    }

    // Both times from the four time fields as they stand now.
    void composeTimes()
    {
        timed->setStartHour(timeText[0]);
        timed->setStartMinute(timeText[1]);
        timed->setStopHour(timeText[2]);
        timed->setStopMinute(timeText[3]);
    }

    // A start and a stop in the same minute would start and stop a take on every tick of it.
    bool sameTimes() const { return timed->TimedStartTime() == timed->TimedStopTime(); }

    // Writing the value a tick already has does nothing and announces nothing.
    void setTick(OptionKey key, int value)
    {
        int *field = tick(key);
        if (*field == value)
            return;
        if (key == Opt::Unattended) {
            setUnattended(value);
            return;
        }
        // Outside applying, the times are composed and checked before the tick is turned on. A
        // refusal leaves the tick at 0 and announces nothing.
        if (key == Opt::TimedRecord && value == 1 && !applying) {
            composeTimes();
            if (sameTimes()) {
                if (prompts)
                    prompts->message(SameTimesText, Prompts::Icon::Information);
                return;
            }
        }
        *field = value;
        switch (key) {
        case Opt::AutoConvertMp3:
            // Check10 chooses the output type.
            setOutput(value == 1);
            break;
        case Opt::TimedRecord:
            timed->setEnabled(value == 1);
            if (value == 1)
                composeTimes();
            break;
        case Opt::Autorun:
            // Failures are silent: the tick still shows the user's choice.
            if (autostart)
                autostart->setEnabled(value == 1);
            break;
        default:
            break;
        }
        changed(key);
    }

    // Check6: ticking it checks that autosave and an autostop are on, asking to fix each.
    void setUnattended(int value)
    {
        // The value is stored before the questions. Without prompts, each question counts as a No
        // and no message is shown.
        unattended = value;
        if (value == 1) {
            if (autosave == 0) {
                if (prompts && prompts->question(AutosaveQuestion, Prompts::Icon::Information)) {
                    // Turning autosave on goes through setTick, so its own signal comes before
                    // Unattended's.
                    setTick(Opt::Autosave, 1);
                } else {
                    unattended = 0;
                    if (prompts)
                        prompts->message(UnattendedDisabledText, Prompts::Icon::Information);
                    // A refusal returns without announcing, because the value went back to what it
                    // was.
                    return;
                }
            }
            if (bySize == 0 && byLength == 0) {
                if (prompts && prompts->question(AutostopQuestion, Prompts::Icon::Information)) {
                    // On a Yes, unattended stays on and the window is asked to open on page 0; no
                    // autostop is ticked here.
                    emit q->showOptionsRequested(0);
                } else {
                    unattended = 0;
                    if (prompts)
                        prompts->message(UnattendedDisabledText, Prompts::Icon::Information);
                    return;
                }
            }
        }
        changed(Opt::Unattended);
    }

    // Gives true once the caller's range check has passed, and announces only on a change.
    bool setNumber(int &field, int value, OptionKey key)
    {
        if (field != value) {
            field = value;
            changed(key);
        }
        return true;
    }

    // The text is stored as given; it reaches the timed recording only when composeTimes runs.
    bool setTimeText(OptionKey key, const QString &text)
    {
        QString *field = timeField(key);
        if (*field != text) {
            *field = text;
            changed(key);
        }
        return true;
    }
};

OptionsStore::OptionsStore(const QString &programDir, Prompts *prompts, QObject *parent)
    : QObject(parent), d(std::make_unique<Private>())
{
    d->q = this;
    d->programDir = QDir::cleanPath(programDir);
    d->prompts = prompts;
    // The timed recording is parented to the store and lives as long as it does.
    d->timed = new TimedRecording(this);
    d->resetToDesign();
    // What a load without an options file ends with, held quietly until load() runs.
    d->meterItems = ColorSchemes::meterColorNames();
    d->schemeItems = ColorSchemes::schemeNames();
    d->qualityItems = QualityTables::labels();
    d->quality = QualityTables::DefaultRow;
    d->format = QualityTables::format(QualityTables::DefaultRow);
    d->meterColor = ColorSchemes::DefaultMeterColor;
    d->recomputePreset();
    // This default folder is not created until load.
    d->defaultAutosaveDir = d->programDir + QStringLiteral("/autosave");
    d->autosaveDir = d->defaultAutosaveDir;
}

// Switches off load's folder creation and replaces the current folder at once, without a signal.
void OptionsStore::setDefaultAutosaveDir(const QString &dir)
{
    d->defaultAutosaveDir = QDir::cleanPath(dir);
    d->makeDefaultAtLoad = false;
    d->autosaveDir = d->defaultAutosaveDir;
}

QString OptionsStore::defaultAutosaveDir() const
{
    return d->defaultAutosaveDir;
}

OptionsStore::~OptionsStore() = default;

QString OptionsStore::optionsFileName()
{
    return QStringLiteral("vrsettings.INI");
}

void OptionsStore::load()
{
    // loading is cleared only after settle; applying is cleared by settle itself. Signals are
    // emitted throughout the load.
    d->loading = true;
    d->applying = true;
    d->resetToDesign();
    emit loadStarted();

    // 1. A default folder inside the program's folder is made here when missing, so a first
    // autosave has somewhere to go. The user's music folder gets its Vorlin folder only when
    // something goes there (the autosave makes a missing folder).
    if (d->makeDefaultAtLoad)
        QDir().mkpath(d->defaultAutosaveDir);
    d->setAutosaveDir(d->defaultAutosaveDir);
    // 2. The encoder preset follows the MP3 quality shown.
    d->recomputePreset();
    // 3. "Auto convert to MP3" ticked when MP3 output is on.
    d->setTick(Opt::AutoConvertMp3, d->outputMp3 ? 1 : 0);
    // 4. The meter colours offered.
    d->meterItems = ColorSchemes::meterColorNames();
    // 5. The sliders of the autostops that are off are disabled: the window's state follows the ticks.
    // 6. The colour schemes offered, none chosen.
    d->schemeItems = ColorSchemes::schemeNames();
    d->selectScheme(-1);
    // 7. The recording qualities offered: the first eight, then all, with the default row chosen.
    d->qualityItems = QualityTables::labels().mid(0, 8);
    d->selectQuality(7);
    d->qualityItems = QualityTables::labels();
    d->selectQuality(QualityTables::DefaultRow);
    // 8. The default meter colour.
    d->selectMeterColor(ColorSchemes::DefaultMeterColor);
    // 9. The recording format of the chosen quality.
    if (const std::optional<RecordingFormat> f = QualityTables::formatForLabel(d->selectedQualityLabel()))
        d->format = *f;

    // 10. The options file, item by item in this order; an item that cannot be read or is refused
    // leaves its option as it stands.
    if (const std::optional<RecordFile> record = RecordFile::read(optionsFilePath())) {
        const RecordFile &r = *record;
        // Items are applied only when they read as the expected type. trySetOption's answer is
        // ignored, so a refused value leaves the option as it stands.
        auto number = [&](int item, OptionKey key) {
            if (const std::optional<qint64> v = r.integer(item))
                trySetOption(key, qlonglong(*v));
        };
        auto text = [&](int item, OptionKey key) {
            if (const std::optional<QString> v = r.text(item))
                trySetOption(key, *v);
        };
        auto truth = [&](int item, OptionKey key) {
            if (const std::optional<bool> v = r.boolean(item))
                trySetOption(key, *v);
        };
        // The order matters. The scheme (9) comes before the meter colour (5), so a stored colour
        // overrides the scheme's. The drive (22) comes before the folder (3), so the stored folder
        // wins over a drive root. The timed tick (11) comes before its times, and applying defers
        // the check to settle.
        number(18, Opt::AutostopByLength);
        number(19, Opt::AutostopBySize);
        number(20, Opt::AutostopLengthMin);
        number(21, Opt::AutostopSizeMB);
        text(23, Opt::Mp3Quality);
        text(22, Opt::AutosaveDrive);
        number(24, Opt::WarnAutosavedOnExit);
        number(9, Opt::ColorScheme);
        number(6, Opt::RecordingQuality);
        // The preset follows the MP3 quality entry read just above.
        d->recomputePreset();
        // Only a flag read as true chooses an output, so a true Wav item gives Wav and a false one
        // leaves the choice alone.
        truth(7, Opt::OutputWav);
        truth(8, Opt::OutputMp3);
        number(17, Opt::UnattendedCount);
        number(11, Opt::TimedRecord);
        text(12, Opt::TimedStartHour);
        text(13, Opt::TimedStartMinute);
        text(14, Opt::TimedStopHour);
        text(15, Opt::TimedStopMinute);
        number(4, Opt::ShowMeterPercent);
        number(5, Opt::MeterColor);
        number(10, Opt::DeleteWavAfterMp3);
        number(1, Opt::Autosave);
        number(2, Opt::ShowSaveDialog);
        // Item 16 (unattended) is read and not applied.
        setOption(Opt::HiddenDeleteWav, 0);
        text(3, Opt::AutosaveDir);
    }
    // 11. Without a file every option keeps its default.

    // 12 to 16.
    settle();
    d->loading = false;
}

bool OptionsStore::save()
{
    using F = RecordFile::Field;
    RecordFile r;
    // Fields 1 to 24 in the item order load reads. Item 7 is the Wav flag, written as the inverse
    // of MP3. Autorun, the tray tick, the convert tick and the hidden delete tick are not saved.
    r << F::fromInt(d->autosave) << F::fromInt(d->showSaveDialog) << F::fromText(d->autosaveDir)
      << F::fromInt(d->showMeterPercent) << F::fromInt(d->meterColor) << F::fromInt(d->quality)
      << F::fromBool(!d->outputMp3) << F::fromBool(d->outputMp3) << F::fromInt(d->colorScheme)
      << F::fromInt(d->deleteWav) << F::fromInt(d->timedRecord) << F::fromText(d->timeText[0])
      << F::fromText(d->timeText[1]) << F::fromText(d->timeText[2]) << F::fromText(d->timeText[3])
      << F::fromInt(d->unattended) << F::fromInt(d->unattendedCount) << F::fromInt(d->byLength)
      << F::fromInt(d->bySize) << F::fromInt(d->lengthMin) << F::fromInt(d->sizeMB) << F::fromText(d->drive)
      << F::fromText(d->mp3Quality) << F::fromInt(d->warnOnExit);
    // Returns whether the file was written.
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

void OptionsStore::setAutostart(Autostart *autostart)
{
    d->autostart = autostart;
}

// Until the next settle, the timed-record tick is accepted without checking its times.
void OptionsStore::beginApplying()
{
    d->applying = true;
}

QVariant OptionsStore::option(OptionKey key) const
{
    // Tick and time keys answer first. The output type is reported three ways from one flag, and
    // an unknown key gives an invalid QVariant, so intOption reads it as 0.
    if (int *t = d->tick(key))
        return *t;
    if (QString *t = d->timeField(key))
        return *t;
    switch (key) {
    case Opt::AutosaveDir:
        return d->autosaveDir;
    case Opt::MeterColor:
        return d->meterColor;
    case Opt::RecordingQuality:
        return d->quality;
    case Opt::OutputFormat:
        return d->outputMp3 ? QStringLiteral("MP3") : QStringLiteral("Wav");
    case Opt::OutputWav:
        return !d->outputMp3;
    case Opt::OutputMp3:
        return d->outputMp3;
    case Opt::ColorScheme:
        return d->colorScheme;
    case Opt::UnattendedCount:
        return d->unattendedCount;
    case Opt::AutostopLengthMin:
        return d->lengthMin;
    case Opt::AutostopSizeMB:
        return d->sizeMB;
    case Opt::AutosaveDrive:
        return d->drive;
    case Opt::Mp3Quality:
        return d->mp3Quality;
    case Opt::EncoderPreset:
        return d->preset;
    default:
        return {};
    }
}

void OptionsStore::setOption(OptionKey key, const QVariant &value)
{
    trySetOption(key, value);
}

// True means the value passed the type and range checks. A change rule may still refuse it, as
// setTick does for meeting times, setUnattended on a No and setDrive for an unusable drive.
bool OptionsStore::trySetOption(OptionKey key, const QVariant &value)
{
    if (d->tick(key)) {
        const std::optional<int> v = inRange(value, 0, 1);
        if (!v)
            return false;
        d->setTick(key, *v);
        return true;
    }
    if (d->timeField(key)) {
        const std::optional<QString> v = textValue(value);
        return v && d->setTimeText(key, *v);
    }
    switch (key) {
    case Opt::MeterColor: {
        // The range is the offered list, so an empty list refuses every colour.
        const std::optional<int> v = inRange(value, 0, int(d->meterItems.size()) - 1);
        if (v)
            d->selectMeterColor(*v);
        return v.has_value();
    }
    case Opt::RecordingQuality: {
        // -1 is accepted and means no row is selected.
        const std::optional<int> v = inRange(value, -1, int(d->qualityItems.size()) - 1);
        if (v)
            d->selectQuality(*v);
        return v.has_value();
    }
    case Opt::ColorScheme: {
        const std::optional<int> v = inRange(value, -1, int(d->schemeItems.size()) - 1);
        if (v)
            d->selectScheme(*v);
        return v.has_value();
    }
    case Opt::UnattendedCount: {
        // The count is accepted from 0 to 100, the length from 1 to 90 minutes and the size from 1
        // to 750 MB.
        const std::optional<int> v = inRange(value, 0, 100);
        return v && d->setNumber(d->unattendedCount, *v, Opt::UnattendedCount);
    }
    case Opt::AutostopLengthMin: {
        const std::optional<int> v = inRange(value, 1, 90);
        return v && d->setNumber(d->lengthMin, *v, Opt::AutostopLengthMin);
    }
    case Opt::AutostopSizeMB: {
        const std::optional<int> v = inRange(value, 1, 750);
        return v && d->setNumber(d->sizeMB, *v, Opt::AutostopSizeMB);
    }
    case Opt::OutputFormat: {
        const QString text = value.toString();
        // Matched case-insensitively, so "mp3" and "WAV" are both accepted.
        if (text.compare(QLatin1String("MP3"), Qt::CaseInsensitive) == 0)
            d->setOutput(true);
        else if (text.compare(QLatin1String("Wav"), Qt::CaseInsensitive) == 0)
            d->setOutput(false);
        else
            return false;
        return true;
    }
    case Opt::OutputWav:
    case Opt::OutputMp3: {
        // The two flags are one choice, made by the flag that becomes chosen: clearing a flag
        // chooses nothing, so a record with both flags false leaves the output type as it was.
        const std::optional<bool> v = boolValue(value);
        if (!v)
            return false;
        if (*v)
            d->setOutput(key == Opt::OutputMp3);
        return true;
    }
    case Opt::AutosaveDir: {
        const std::optional<QString> v = textValue(value);
        // A relative folder would move with whatever folder Vorlin was started from.
        if (!v || v->isEmpty() || QDir::isRelativePath(*v))
            return false;
        d->setAutosaveDir(QDir::cleanPath(*v));
        return true;
    }
    case Opt::AutosaveDrive: {
        const std::optional<QString> v = textValue(value);
        if (!v || v->isEmpty())
            return false;
        d->setDrive(QDir::cleanPath(*v));
        return true;
    }
    case Opt::Mp3Quality: {
        // The preset is not recomputed here; load and updateEncoderPreset do that.
        const std::optional<QString> v = textValue(value);
        if (!v)
            return false;
        if (*v != d->mp3Quality) {
            d->mp3Quality = *v;
            d->changed(Opt::Mp3Quality);
        }
        return true;
    }
    default:
        return false;
    }
}

int OptionsStore::intOption(OptionKey key) const
{
    return option(key).toInt();
}

QString OptionsStore::textOption(OptionKey key) const
{
    return option(key).toString();
}

bool OptionsStore::boolOption(OptionKey key) const
{
    return option(key).toBool();
}

int OptionsStore::autostopSizeMB() const
{
    return d->sizeMB;
}

int OptionsStore::autostopLengthMinutes() const
{
    return d->lengthMin;
}

int OptionsStore::unattendedCount() const
{
    return d->unattendedCount;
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

// Announces EncoderPreset only when the recomputed preset differs; an entry with no preset keeps
// the old one.
void OptionsStore::updateEncoderPreset()
{
    const QString before = d->preset;
    d->recomputePreset();
    if (d->preset != before)
        d->changed(Opt::EncoderPreset);
}

QStringList OptionsStore::optionChoices(OptionKey key) const
{
    switch (key) {
    case Opt::RecordingQuality:
        return d->qualityItems;
    case Opt::ColorScheme:
        return d->schemeItems;
    case Opt::MeterColor:
        return d->meterItems;
    default:
        return {};
    }
}

TimedRecording *OptionsStore::timedRecording() const
{
    return d->timed;
}

bool OptionsStore::timedTimesMeet() const
{
    // Compares the four time texts through TimedRecording::zeroPrefixed, without composing them
    // into the timed recording.
    auto time = [this](int hour, int minute) -> QString {
        return TimedRecording::zeroPrefixed(d->timeText[hour]) + u':' +
               TimedRecording::zeroPrefixed(d->timeText[minute]);
    };
    return time(0, 1) == time(2, 3);
}

void OptionsStore::settle()
{
    // Timed recording ticked before its stored times were in place composes them now; times that
    // meet in one minute would make a take on every tick of it, so the tick goes quietly.
    d->applying = false;
    if (d->timedRecord == 1) {
        d->composeTimes();
        if (d->sameTimes())
            d->setTick(Opt::TimedRecord, 0);
    }
    // An empty folder falls back to the program folder.
    if (d->autosaveDir.isEmpty())
        d->setAutosaveDir(d->programDir);
    // Emitted last, so listeners such as the presenter read the final values.
    emit settled();
}

void OptionsStore::setDriveLister(std::function<QStringList()> lister)
{
    d->driveLister = std::move(lister);
    // The list is refreshed at once, but the chosen drive is not rechecked against it.
    d->refreshDrives();
}

void OptionsStore::refreshDrives()
{
    d->refreshDrives();
}

QStringList OptionsStore::drives() const
{
    return d->drives;
}

QString OptionsStore::driveOf(const QString &path) const
{
    return d->driveOf(path);
}
