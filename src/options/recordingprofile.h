#pragma once

#include <QString>

class OptionsStore;
class Prompts;
class RecordFile;

// A recording profile: 22 options of the store in a one-line ".vrp" record, the options file's
// first 22 fields (without the MP3 quality and the warn-on-exit choice). Loading applies the
// fields through the store in the order the Options window applies them, so every change rule,
// label and panel line follows as if the user had made each change there.
//
// Profiles live by default in the "profiles" folder of the program's folder; the dialogs open
// there, and it is made the first time a dialog needs it.
class RecordingProfile
{
public:
    static constexpr int FieldCount = 22;

    enum class LoadResult {
        Applied,    // every field taken
        Unreadable, // no such regular file, or it cannot be opened: nothing applied
        Damaged,    // fewer than 22 fields or a field not of its kind: nothing applied
        Stopped,    // an option refused its value: the fields before it are applied, the rest not
    };

    // programDir + "/profiles".
    static QString folder(const QString &programDir);
    // The profiles folder, made when missing; the folder's path either way.
    static QString ensureFolder(const QString &programDir);

    // The 22 fields of the store's current values, in file order.
    static RecordFile record(const OptionsStore &store);
    // Writes the record to `path` through a temporary file renamed into place (an existing file is
    // replaced, no extension is added); false when nothing was written.
    [[nodiscard]] static bool save(const OptionsStore &store, const QString &path);
    // Reads the profile at `path` and applies it (loadformfour's work for a given file).
    static LoadResult apply(OptionsStore *store, const QString &path);

    // The profile path: the last file chosen in a load dialog, for the whole process.
    static QString profilePath();
    static void setProfilePath(const QString &path);
    // Applies the profile named by the profile path.
    static LoadResult loadformfour(OptionsStore *store);

    // "Save Current Profile": asks for a file name, writes the current values there. Cancel, or a
    // file that cannot be written, ends it without a message.
    static void saveCurrentProfile(OptionsStore *store, Prompts *prompts);
    // "Load Existing Profile": asks for an existing profile, makes it the profile path and applies it.
    static void loadExistingProfile(OptionsStore *store, Prompts *prompts);

    static QString saveDialogTitle();  // "Please Choose A Filename For This Profile"
    static QString saveDialogFilter(); // "Recording Profiles (*.vrp)"
    static QString loadDialogTitle();  // "Please Choose An Existing Recording Profile."
    static QString loadDialogFilter(); // "Recording Profile (*.vrp)"
};
