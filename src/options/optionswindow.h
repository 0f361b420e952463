#pragma once

#include "options/colorschemes.h"
#include "options/optionkey.h"
#include "options/optionscontrol.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

class DesktopServices;
class DirectoryList;
class MeterBar;
class MoreOptionsTab;
class OptionsFormState;
class OptionsStore;
class Prompts;
class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class XpBs;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class StatusPanel;
class UserSettings;

// What the Options window works through. store and form are required; the others may be null
// (no dialogs, no desktop, default addresses, nothing coloured). None is owned.
struct OptionsWindowServices {
    OptionsStore *store = nullptr;
    OptionsFormState *form = nullptr;
    Prompts *prompts = nullptr;
    DesktopServices *desktop = nullptr;
    UserSettings *userSettings = nullptr;
    QString programDir;
    // The file name the next autosave would get with a name pattern (the More tab's example).
    std::function<QString(const QString &pattern)> nextAutosaveName;
    StatusPanel *panel = nullptr;
    MeterBar *bar0 = nullptr;
    MeterBar *bar1 = nullptr;
};

// The Options window: nine tabs of controls bound to the options store through the form state.
// Every control writes through the store, which runs the change rules, and shows what the store
// and the form state say, so a refused or undone change shows as it stands. It is made once and
// only hidden ("Close", Escape, the title bar's close), so showing it again loses nothing; "Close"
// and the title bar's close write the options file as well. The
// timed-record clock belongs to the store and runs whether the window is shown or not.
//
// Commands that open windows of their own (the wizards, the update check, the profile loader)
// are signals; their buttons stay disabled until whoever handles the signal says the command is
// available.
class OptionsWindow : public QDialog
{
    Q_OBJECT
public:
    enum class Command { LiveUpdate, SourceWizard, ProfileWizard, SaveProfile, LoadProfile };

    explicit OptionsWindow(const OptionsWindowServices &services, QWidget *parent = nullptr);
    ~OptionsWindow() override;

    // "Autostop", "Autosave", "Startup", "Color Scheme", "Quality / Filetype", "General ",
    // "Timed Record", "Unattended ", "Profiles"; after them Vorlin's own "More" (moreTab()).
    static QStringList tabCaptions();
    MoreOptionsTab *moreTab() const { return m_more; }
    QTabWidget *tabs() const { return m_tabs; }

    // A control by its name; control<QSlider>(OptionsControl::HScroll100) is null only for a
    // control of another kind.
    QWidget *control(OptionsControl control) const { return m_controls.value(control); }
    template <typename T> T *control(OptionsControl name) const { return qobject_cast<T *>(control(name)); }

    // Shows the window modeless and brings it forward; a tab index of the window selects that
    // tab, any other keeps the tab shown last.
    void showTab(int tab);

    void setCommandAvailable(Command command, bool available);
    bool isCommandAvailable(Command command) const;

    // The support address and the web page: the user settings "Support/Email" and
    // "Support/Website", these when unset.
    static QString defaultSupportAddress();
    static QString defaultWebsite();
    QString supportMailUrl() const;
    QString websiteUrl() const;

signals:
    void liveUpdateRequested();
    void sourceWizardRequested();
    // The Recording Setup Wizard, on its tab `tab` (-1: the tab it opens on; 6: profiles).
    void profileWizardRequested(int tab);
    // "Load Existing Profile" with the profile the user chose.
    void loadProfileRequested(const QString &path);
    // A setting of the More tab was changed and stored in the user settings.
    void userSettingsChanged();

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *buildAutostopTab();
    QWidget *buildAutosaveTab();
    QWidget *buildStartupTab();
    QWidget *buildColorSchemeTab();
    QWidget *buildQualityTab();
    QWidget *buildGeneralTab();
    QWidget *buildTimedRecordTab();
    QWidget *buildUnattendedTab();
    QWidget *buildProfilesTab();

    // Gives a control its object name and accessible name, and keeps it by its name.
    template <typename W> W *named(W *widget, OptionsControl name, const QString &accessibleName);
    QCheckBox *tick(OptionsControl name, const QString &caption, OptionKey key);
    QAbstractButton *commandButton(OptionsControl name, const QString &caption, const QString &toolTip = {});
    QAbstractButton *profileButton(OptionsControl name, const QString &caption, const QString &toolTip = {});
    QAbstractButton *finishButton(QAbstractButton *button, OptionsControl name, const QString &caption,
                                  const QString &toolTip);
    QSpinBox *upDown(OptionsControl name, int max, const QString &accessibleName);
    XpBs *colorButton(OptionsControl name, const QString &label, ColorSchemes::PanelColor which);

    void sync();
    void syncText1();
    void syncColorButtons();
    void chooseDrive(int index);
    void chooseColor(ColorSchemes::PanelColor which);
    void openWizard(int tab);
    void loadProfile();
    void openAddress(const QString &url);
    void saveOptions();

    OptionsWindowServices m_s;
    bool m_syncing = false;

    QTabWidget *m_tabs = nullptr;
    MoreOptionsTab *m_more = nullptr;
    QHash<OptionsControl, QWidget *> m_controls;
    QList<std::pair<QCheckBox *, OptionKey>> m_ticks;
    QSlider *m_hscroll100 = nullptr;
    QSlider *m_hscroll200 = nullptr;
    QLabel *m_label700 = nullptr;
    QLabel *m_label900 = nullptr;
    QComboBox *m_drive1 = nullptr;
    DirectoryList *m_dir1 = nullptr;
    QLabel *m_label24 = nullptr;
    QComboBox *m_cbxformat = nullptr;
    QComboBox *m_cbxformat2 = nullptr;
    QComboBox *m_combo2 = nullptr;
    QComboBox *m_cmbBitrate = nullptr;
    QRadioButton *m_option3 = nullptr;
    QRadioButton *m_option4 = nullptr;
    QList<std::pair<XpBs *, ColorSchemes::PanelColor>> m_colorButtons;
    QLineEdit *m_text1 = nullptr;
    QLineEdit *m_mk[4] = {};
    QSpinBox *m_ud[4] = {};
    QSpinBox *m_upDown1 = nullptr;
    QLabel *m_label22 = nullptr;
    QMap<Command, QList<QAbstractButton *>> m_commands;
};
