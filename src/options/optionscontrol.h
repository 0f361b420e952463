#pragma once

#include <QList>
#include <QString>
#include <optional>

// The named controls of the Options window. Each one's name is the widget's object name (what
// tests and the accessibility tree find it by), so code names a control by a value that must
// exist; the texts are used only where a control is named to the outside.
enum class OptionsControl {
    // Autostop
    Check100,
    HScroll100,
    Label700,
    Check200,
    HScroll200,
    Label900,
    // Autosave
    Check1,
    Check11,
    Drive1,
    Dir1,
    Label24,
    // Startup
    Check8,
    Check9,
    // Color Scheme
    BacklightButton,
    CellColorButton,
    ReadoutButton,
    LowerReadoutButton,
    LowerReadoutLabel,
    Combo2,
    cbxformat2,
    Check7,
    // Quality / Filetype
    Check10,
    Check3,
    cmbBitrate,
    cbxformat,
    Option3,
    Option4,
    Check13,
    Check4,
    // General
    HelpButton,
    LiveUpdateButton,
    EmailButton,
    WebsiteButton,
    GeneralProfileWizardButton,
    SourceWizardButton,
    // Timed Record
    Check5,
    Text1,
    mk1,
    mk2,
    mk3,
    mk4,
    ud1,
    ud2,
    ud3,
    ud4,
    // Unattended
    Check6,
    UpDown1,
    Label22,
    // Profiles
    SaveProfileButton,
    LoadProfileButton,
    ProfileWizardButton,
    // Below the tabs
    CloseButton,
};

// "HScroll100" for OptionsControl::HScroll100.
QString optionsControlName(OptionsControl control);
// The control of an object name; nullopt for a name that names no control.
std::optional<OptionsControl> optionsControlFromName(const QString &name);
// Every control, in declaration order.
QList<OptionsControl> allOptionsControls();
