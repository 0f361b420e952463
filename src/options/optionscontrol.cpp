/*
 * Maps each OptionsControl to its widget's object name through a single table that is searched by
 * value in both directions. allOptionsControls lists the controls in the table's row order.
 */
#include "options/optionscontrol.h"

#include <iterator>

namespace {

struct Name {
    const char *name;
    OptionsControl control;
};

// Rows are matched by value and never indexed, and no compile-time check ties them to the enum.
// Row order only decides the order allOptionsControls returns, and a control given no row here
// gets an empty name.
constexpr Name Names[] = {
    {"Check100", OptionsControl::Check100},
    {"HScroll100", OptionsControl::HScroll100},
    {"Label700", OptionsControl::Label700},
    {"Check200", OptionsControl::Check200},
    {"HScroll200", OptionsControl::HScroll200},
    {"Label900", OptionsControl::Label900},
    {"Check1", OptionsControl::Check1},
    {"Check11", OptionsControl::Check11},
    {"Drive1", OptionsControl::Drive1},
    {"Dir1", OptionsControl::Dir1},
    {"Label24", OptionsControl::Label24},
    {"Check8", OptionsControl::Check8},
    {"Check9", OptionsControl::Check9},
    {"BacklightButton", OptionsControl::BacklightButton},
    {"CellColorButton", OptionsControl::CellColorButton},
    {"ReadoutButton", OptionsControl::ReadoutButton},
    {"LowerReadoutButton", OptionsControl::LowerReadoutButton},
    {"LowerReadoutLabel", OptionsControl::LowerReadoutLabel},
    {"Combo2", OptionsControl::Combo2},
    {"cbxformat2", OptionsControl::cbxformat2},
    {"Check7", OptionsControl::Check7},
    {"Check10", OptionsControl::Check10},
    {"Check3", OptionsControl::Check3},
    {"cmbBitrate", OptionsControl::cmbBitrate},
    {"cbxformat", OptionsControl::cbxformat},
    {"Option3", OptionsControl::Option3},
    {"Option4", OptionsControl::Option4},
    {"Check13", OptionsControl::Check13},
    {"Check4", OptionsControl::Check4},
    {"HelpButton", OptionsControl::HelpButton},
    {"LiveUpdateButton", OptionsControl::LiveUpdateButton},
    {"EmailButton", OptionsControl::EmailButton},
    {"WebsiteButton", OptionsControl::WebsiteButton},
    {"GeneralProfileWizardButton", OptionsControl::GeneralProfileWizardButton},
    {"SourceWizardButton", OptionsControl::SourceWizardButton},
    {"Check5", OptionsControl::Check5},
    {"Text1", OptionsControl::Text1},
    {"mk1", OptionsControl::mk1},
    {"mk2", OptionsControl::mk2},
    {"mk3", OptionsControl::mk3},
    {"mk4", OptionsControl::mk4},
    {"ud1", OptionsControl::ud1},
    {"ud2", OptionsControl::ud2},
    {"ud3", OptionsControl::ud3},
    {"ud4", OptionsControl::ud4},
    {"Check6", OptionsControl::Check6},
    {"UpDown1", OptionsControl::UpDown1},
    {"Label22", OptionsControl::Label22},
    {"SaveProfileButton", OptionsControl::SaveProfileButton},
    {"LoadProfileButton", OptionsControl::LoadProfileButton},
    {"ProfileWizardButton", OptionsControl::ProfileWizardButton},
    {"CloseButton", OptionsControl::CloseButton},
};

} // namespace

QString optionsControlName(OptionsControl control)
{
    // A linear search in which the first row holding the control wins.
    for (const Name &n : Names) {
        if (n.control == control)
            return QString::fromLatin1(n.name);
    }
    // This empty name is returned for a control that has no row.
    return {};
}

std::optional<OptionsControl> optionsControlFromName(const QString &name)
{
    // The match is exact and case-sensitive, so "check100" names no control.
    for (const Name &n : Names) {
        if (name == QLatin1String(n.name))
            return n.control;
    }
    return std::nullopt;
}

QList<OptionsControl> allOptionsControls()
{
    QList<OptionsControl> all;
    // The list is sized once to the table's row count before filling.
    all.reserve(int(std::size(Names)));
    for (const Name &n : Names)
        all.append(n.control);
    return all;
}
