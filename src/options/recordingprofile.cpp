#include "options/recordingprofile.h"

#include "core/recordfile.h"
#include "options/optionsstore.h"
#include "platform/desktop/prompts.h"
#include "platform/desktop/savefilename.h"

#include <QDir>
#include <QFileInfo>
#include <initializer_list>

namespace {

QString &pathOfProfile()
{
    static QString path;
    return path;
}

enum class Kind { Check, Integer, Text, Flag };

// The kind of each field, in file order.
constexpr Kind FieldKinds[RecordingProfile::FieldCount] = {
    Kind::Check, Kind::Check,   Kind::Text,    Kind::Check, Kind::Integer, Kind::Integer,
    Kind::Flag,  Kind::Flag,    Kind::Integer, Kind::Check, Kind::Check,   Kind::Text,
    Kind::Text,  Kind::Text,    Kind::Text,    Kind::Check, Kind::Integer, Kind::Check,
    Kind::Check, Kind::Integer, Kind::Integer, Kind::Text,
};

bool readsAsItsKind(const RecordFile &r, int n)
{
    switch (FieldKinds[n - 1]) {
    case Kind::Check:
    case Kind::Integer:
        return r.integer(n).has_value();
    case Kind::Text:
        return r.text(n).has_value();
    case Kind::Flag:
        return r.boolean(n).has_value();
    }
    return false;
}

// Applies the fields in the Options window's order; false at the first value an option refuses.
bool applyFields(OptionsStore *store, const RecordFile &r)
{
    auto number = [&](int n, OptionKey key) { return store->trySetOption(key, qlonglong(*r.integer(n))); };
    auto text = [&](int n, OptionKey key) { return store->trySetOption(key, *r.text(n)); };
    auto flag = [&](int n, OptionKey key) { return store->trySetOption(key, *r.boolean(n)); };

    if (!number(18, Opt::AutostopByLength) || !number(19, Opt::AutostopBySize) ||
        !number(20, Opt::AutostopLengthMin) || !number(21, Opt::AutostopSizeMB))
        return false;
    // A drive the drive list does not hold cannot be chosen at all; one it holds but that cannot
    // be used is the drive rule's to answer (with its message).
    store->refreshDrives();
    const QString drive = QDir::cleanPath(*r.text(22));
    if (drive.isEmpty() || !store->drives().contains(drive) ||
        !store->trySetOption(Opt::AutosaveDrive, drive))
        return false;
    if (!number(9, Opt::ColorScheme) || !number(6, Opt::RecordingQuality) || !flag(7, Opt::OutputWav) ||
        !flag(8, Opt::OutputMp3) || !number(17, Opt::UnattendedCount) || !number(11, Opt::TimedRecord))
        return false;
    for (const auto &[n, key] : {std::pair{12, Opt::TimedStartHour}, std::pair{13, Opt::TimedStartMinute},
                                 std::pair{14, Opt::TimedStopHour}, std::pair{15, Opt::TimedStopMinute}}) {
        if (!text(n, key))
            return false;
    }
    if (!number(4, Opt::ShowMeterPercent) || !number(5, Opt::MeterColor) ||
        !number(10, Opt::DeleteWavAfterMp3) || !number(1, Opt::Autosave) || !number(2, Opt::ShowSaveDialog))
        return false;
    // An empty folder leaves the autosave path at the program's folder; a folder that does not
    // exist here (a profile made on another computer) cannot be chosen.
    const QString dir = *r.text(3);
    if (dir.isEmpty())
        return store->trySetOption(Opt::AutosaveDir, store->programDir());
    return QFileInfo(dir).isDir() && store->trySetOption(Opt::AutosaveDir, dir);
}

} // namespace

QString RecordingProfile::folder(const QString &programDir)
{
    return programDir + QStringLiteral("/profiles");
}

QString RecordingProfile::ensureFolder(const QString &programDir)
{
    const QString path = folder(programDir);
    QDir().mkpath(path);
    return path;
}

RecordFile RecordingProfile::record(const OptionsStore &store)
{
    using F = RecordFile::Field;
    auto i = [&](OptionKey key) { return F::fromInt(store.intOption(key)); };
    auto t = [&](OptionKey key) { return F::fromText(store.textOption(key)); };
    auto b = [&](OptionKey key) { return F::fromBool(store.boolOption(key)); };
    RecordFile r;
    r << i(Opt::Autosave) << i(Opt::ShowSaveDialog) << t(Opt::AutosaveDir) << i(Opt::ShowMeterPercent)
      << i(Opt::MeterColor) << i(Opt::RecordingQuality) << b(Opt::OutputWav) << b(Opt::OutputMp3)
      << i(Opt::ColorScheme) << i(Opt::DeleteWavAfterMp3) << i(Opt::TimedRecord) << t(Opt::TimedStartHour)
      << t(Opt::TimedStartMinute) << t(Opt::TimedStopHour) << t(Opt::TimedStopMinute) << i(Opt::Unattended)
      << i(Opt::UnattendedCount) << i(Opt::AutostopByLength) << i(Opt::AutostopBySize)
      << i(Opt::AutostopLengthMin) << i(Opt::AutostopSizeMB) << t(Opt::AutosaveDrive);
    return r;
}

bool RecordingProfile::save(const OptionsStore &store, const QString &path)
{
    return record(store).write(path);
}

RecordingProfile::LoadResult RecordingProfile::apply(OptionsStore *store, const QString &path)
{
    const std::optional<RecordFile> read = RecordFile::read(path);
    if (!read)
        return LoadResult::Unreadable;
    const RecordFile &r = *read;
    // Fields after the 22nd (an options file loaded as a profile) are not looked at.
    if (r.count() < FieldCount)
        return LoadResult::Damaged;
    for (int n = 1; n <= FieldCount; ++n) {
        if (!readsAsItsKind(r, n))
            return LoadResult::Damaged;
    }

    store->beginApplying();
    bool applied = applyFields(store, r);
    if (applied)
        applied = store->trySetOption(Opt::Unattended, qlonglong(*r.integer(16)));
    // Also after a refused value: the store composes the timed-record times the fields left and
    // the panel shows what was applied.
    store->settle();
    return applied ? LoadResult::Applied : LoadResult::Stopped;
}

QString RecordingProfile::profilePath()
{
    return pathOfProfile();
}

void RecordingProfile::setProfilePath(const QString &path)
{
    pathOfProfile() = path;
}

RecordingProfile::LoadResult RecordingProfile::loadformfour(OptionsStore *store)
{
    return apply(store, profilePath());
}

void RecordingProfile::saveCurrentProfile(OptionsStore *store, Prompts *prompts)
{
    if (!prompts)
        return;
    // A name typed without ".vrp" gets it: the load dialog shows only ".vrp" files.
    const QString path = SaveFileName::completed(
        prompts->saveFileName(saveDialogTitle(), saveDialogFilter(), ensureFolder(store->programDir())),
        saveDialogFilter());
    if (path.isEmpty())
        return;
    // The extension may name a file the user never picked: what is replaced is asked about.
    if (QFileInfo::exists(path) &&
        !prompts->question(QStringLiteral("The file exists, would you like to overwrite it?"),
                           Prompts::Icon::Question, QStringLiteral("Confirmation")))
        return;
    // A profile that was not written must not look saved (a full disk, a folder without rights).
    if (!save(*store, path))
        prompts->message(QStringLiteral("The profile could not be saved as ") + path + QStringLiteral("."),
                         Prompts::Icon::Warning);
}

void RecordingProfile::loadExistingProfile(OptionsStore *store, Prompts *prompts)
{
    if (!prompts)
        return;
    const QString path =
        prompts->openFileName(loadDialogTitle(), loadDialogFilter(), ensureFolder(store->programDir()));
    if (path.isEmpty())
        return;
    setProfilePath(path);
    loadformfour(store);
}

QString RecordingProfile::saveDialogTitle()
{
    return QStringLiteral("Please Choose A Filename For This Profile");
}

QString RecordingProfile::saveDialogFilter()
{
    return QStringLiteral("Recording Profiles (*.vrp)");
}

QString RecordingProfile::loadDialogTitle()
{
    return QStringLiteral("Please Choose An Existing Recording Profile.");
}

QString RecordingProfile::loadDialogFilter()
{
    return QStringLiteral("Recording Profile (*.vrp)");
}
