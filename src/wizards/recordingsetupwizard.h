#pragma once

#include "options/optionkey.h"

#include <QList>
#include <QRgb>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <optional>

class OptionsStore;
class Prompts;
class QLabel;
class QLineEdit;
class QRadioButton;
class QCheckBox;
class QStackedWidget;
class QTimer;
class WizardSpinner;
class chameleonButton;

// The Recording Setup Wizard: seven pages (0 output type, 1 recording mode, 2 automatic start and
// stop, 3 manual, 4 fully unattended, 5 automatic stop only, 6 the profile summary) that turn plain
// questions into options. A page's answers (its choices and fields) go into the OptionsStore when
// the user moves on with its "Next >>", through the same rules as the Options window; until then
// they are the page's alone, so opening the wizard and leaving it changes no option. There is no
// undo of a page once moved on from.
//
// Number fields are a text field with a spinner; a spinner move writes its value into the field.
// At "Next >>" a field goes to its option as text (times, the number of recordings) or as the
// field's leading number, which an option outside its range refuses (sizes and lengths).
//
// Made each time it is opened (modeless) and deleted when closed; Tmrfillprofile refreshes the
// summary every 500 ms while it exists. Opening preselects the default stop choices of pages 2, 4
// and 5; the fields show the options when the wizard is opened, each time it becomes active again
// and after a profile is loaded, while the user's choices stay as they were left.
class RecordingSetupWizard : public QWidget
{
    Q_OBJECT
public:
    // Neither is owned; prompts may be null (no profile dialogs).
    RecordingSetupWizard(OptionsStore *store, Prompts *prompts, QWidget *parent = nullptr);
    ~RecordingSetupWizard() override;

    // The pages, in the order the wizard holds them.
    static constexpr int OutputTypePage = 0;
    static constexpr int ModePage = 1;
    static constexpr int StartStopPage = 2; // "Automatic Start and Stop"
    static constexpr int ManualPage = 3;
    static constexpr int UnattendedPage = 4; // "Fully Unattended"
    static constexpr int StopOnlyPage = 5;   // "Automatic Stop Only"
    static constexpr int ProfilePage = 6;
    static constexpr int PageCount = 7;

    // The summary's status words: "ENABLED" in black, "DISABLED" in red.
    static constexpr QRgb EnabledWordColor = qRgb(0, 0, 0);
    static constexpr QRgb DisabledWordColor = qRgb(255, 0, 0);

    int currentPage() const;
    void showPage(int page);

    // Controls by their design names ("mk6", "ud8", "Label23", ...) or, for choices, by object
    // name.
    QLineEdit *field(const QString &name) const;
    WizardSpinner *spinner(const QString &name) const;
    QLabel *label(const QString &name) const;
    QRadioButton *choice(const QString &objectName) const;
    QCheckBox *manualStart() const { return m_manualStart; }
    // "Next >>" of pages 0 to 5 and "Exit Wizard" of pages 1 to 5; null for any other page.
    chameleonButton *nextButton(int page) const;
    chameleonButton *exitButton(int page) const;
    // The profile page's four buttons.
    chameleonButton *runWizardButton() const { return m_runWizardButton; }
    chameleonButton *closeButton() const { return m_closeButton; }
    chameleonButton *saveProfileButton() const { return m_saveProfileButton; }
    chameleonButton *loadProfileButton() const { return m_loadProfileButton; }
    QTimer *Tmrfillprofile() const { return m_tmrfillprofile; }

    // Shown by "Next >>" on the "Automatic Start and Stop" page when its start and stop times
    // fall in one minute; the page stays and nothing changes.
    static QString sameTimesText();

    // The directory prompt shown on every directory row but that of page 4.
    static QString directoryPrompt();
    static QString noDirectoryText(); // "Please select a directory..."

public slots:
    // The summary refresh (Tmrfillprofile's work).
    void fillProfile();
    // "...": the "Choose Autosave Directory" window, modal, owned by the wizard.
    void chooseDirectory();

protected:
    void changeEvent(QEvent *event) override;

private:
    struct NumberField {
        QLineEdit *edit = nullptr;
        WizardSpinner *spin = nullptr;
        OptionKey key = Opt::Autosave;
        enum class Rule { Text, Number, None } rule = Rule::None;
        bool sizeSteps = false;
        // The option's value when the field last showed it.
        QVariant shown;
    };
    struct SummaryRow {
        QLabel *status = nullptr;
        QList<QLabel *> details;
    };

    QWidget *buildPage0();
    QWidget *buildPage1();
    QWidget *buildPage2();
    QWidget *buildPage3();
    QWidget *buildPage4();
    QWidget *buildPage5();
    QWidget *buildPage6();
    QWidget *numberField(const char *mk, const char *ud, int max, const QString &name, OptionKey key,
                         NumberField::Rule rule, const QString &initialText, QWidget *parent);
    QWidget *directoryRow(const char *labelName, const QString &prompt, int buttonType, QWidget *page);
    QRadioButton *radio(const char *objectName, const QString &caption, QWidget *parent);
    chameleonButton *pushButton(const QString &caption, int buttonType, QWidget *parent);
    // "Exit Wizard" (but on the first page) and "Next >>".
    QWidget *buttonRow(int page, QWidget *parent);

    NumberField *numberFieldNamed(const QString &mk);
    void copyField(const NumberField &f);
    void copyFieldNamed(const char *mk);
    // All: every field shows its option; Changed: only those whose option changed since.
    enum class Refresh { All, Changed };
    void setSpinnerFromOption(const char *ud, OptionKey key, Refresh refresh);
    void setDirectoryRowsEnabled(int page, bool on);
    void showAutosaveDir();
    void selectDefaultChoices();
    void setControlsEnabled(const QStringList &names, bool on);

    // Choice rules. A choice made shows what it enables; its options change when the page's
    // Next >> applies it.
    enum class Choice { Show, Apply };
    void page2Stop(int which, Choice rule);
    void page5Stop(int which, Choice rule);
    void page4BySize(Choice rule);
    void page4ByLength(Choice rule);
    void autosaveChoice(int page, bool on);
    void applyAutosaveAnswer(int page);
    void showOptionsInFields(Refresh refresh);
    void loadExistingProfile();
    bool timesMeet(const char *startHour, const char *startMinute, const QString &stopHour,
                   const QString &stopMinute) const;

    // "Next >>" of each page.
    void next0();
    void next1();
    void next2();
    void next3();
    void next4();
    void next5();
    void timedRecordOn(bool stopTimeInPlay);

    void onActivated();

    OptionsStore *m_store;
    Prompts *m_prompts;
    QStackedWidget *m_pages = nullptr;
    QTimer *m_tmrfillprofile = nullptr;
    QList<NumberField> m_fields;
    QList<QWidget *> m_dirRows[PageCount];
    QCheckBox *m_manualStart = nullptr;
    QLabel *m_outputDetail = nullptr;
    SummaryRow m_rows[7];
    QLabel *m_autosaveDirLine = nullptr;
    chameleonButton *m_nextButtons[PageCount] = {};
    chameleonButton *m_exitButtons[PageCount] = {};
    chameleonButton *m_runWizardButton = nullptr;
    chameleonButton *m_closeButton = nullptr;
    chameleonButton *m_saveProfileButton = nullptr;
    chameleonButton *m_loadProfileButton = nullptr;
    // Whether the window lost the activation to another window of this program (the directory
    // window, the Options window): only coming back from one of those counts as an activation.
    bool m_leftForOwnWindow = true;
    // The autosave answer given on pages 2, 3 and 5, if any.
    std::optional<bool> m_autosaveAnswer[PageCount];
};
