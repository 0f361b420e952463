// The Recording Setup Wizard's seven pages and the parts they are built from. What the controls
// do once built (the choice rules, each page's "Next >>") is the wizard's own, in
// recordingsetupwizard.cpp.
#include "wizards/recordingsetupwizard.h"

#include "controls/chameleonbutton.h"
#include "options/optionsstore.h"
#include "options/recordingprofile.h"
#include "wizards/wizardspinner.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Builds a word-wrapped label for prose. Plain text format stops Qt from guessing that a string is
// rich text, so characters such as '<' show as typed.
QLabel *textLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QLabel *heading(const QString &text, QWidget *parent)
{
    QLabel *label = textLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.25);
    label->setFont(font);
    return label;
}

// Like textLabel but without word wrap. Used for short captions that sit beside fields in one row,
// where wrapping would break the row.
QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

// The object name is the key that choice() later finds the button by through findChild, so each
// name must be unique within the wizard. The accessible name is trimmed because captions such as
// "AUTOMATIC STOP ONLY - " end in a space.
QRadioButton *RecordingSetupWizard::radio(const char *objectName, const QString &caption, QWidget *parent)
{
    auto *r = new QRadioButton(caption, parent);
    r->setObjectName(QString::fromLatin1(objectName));
    r->setAccessibleName(caption.trimmed());
    return r;
}

// Width is the larger of 90 px and the caption's text width plus 24 px of padding. A caption 120
// px wide gets 144 px; "..." gets 90 px unless the caller narrows it afterwards.
chameleonButton *RecordingSetupWizard::pushButton(const QString &caption, int buttonType, QWidget *parent)
{
    auto *b = new chameleonButton(caption, buttonType, 1, parent);
    b->setAccessibleName(caption);
    b->setMinimumHeight(26);
    b->setMinimumWidth(std::max(90, b->fontMetrics().horizontalAdvance(caption) + 24));
    return b;
}

// Builds the right-aligned Exit/Next row for a page and stores its buttons in m_exitButtons and
// m_nextButtons at that page index. Each build method connects m_nextButtons[page] only after
// calling this, so the call must come first.
QWidget *RecordingSetupWizard::buttonRow(int page, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->addStretch();
    auto add = [&](const QString &caption, const QString &name) {
        chameleonButton *b = pushButton(caption, 3, row);
        // Names look like "Page2Next" or "Page2ExitWizard", built from the page index and the
        // button's role.
        b->setObjectName(QStringLiteral("Page%1%2").arg(page).arg(name));
        h->addWidget(b);
        return b;
    };
    // The first page has no way out but on.
    if (page != OutputTypePage) {
        m_exitButtons[page] = add(QStringLiteral("Exit Wizard"), QStringLiteral("ExitWizard"));
        // Exit closes the window. The constructor sets WA_DeleteOnClose, so closing also deletes
        // the wizard.
        connect(m_exitButtons[page], &chameleonButton::clicked, this, &QWidget::close);
    }
    m_nextButtons[page] = add(QStringLiteral("Next >>"), QStringLiteral("Next"));
    return row;
}

// Builds an edit box with a spinner beside it, and records both in m_fields. field(), spinner()
// and numberFieldNamed() find them there by the mk and ud object names; the first match wins. The
// rule decides what copyField stores from the edit: Text stores the string (the unattended count
// as a number), Number stores the whole number that fieldNumber parses, and None stores nothing.
QWidget *RecordingSetupWizard::numberField(const char *mk, const char *ud, int max, const QString &name,
                                           OptionKey key, NumberField::Rule rule, const QString &initialText,
                                           QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *h = new QHBoxLayout(box);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(1);
    NumberField f;
    f.edit = new QLineEdit(initialText, box);
    f.edit->setObjectName(QString::fromLatin1(mk));
    f.edit->setAccessibleName(name);
    f.edit->setToolTip(name);
    f.edit->setFixedWidth(48);
    f.spin = new WizardSpinner(0, max, name, box);
    f.spin->setObjectName(QString::fromLatin1(ud));
    f.key = key;
    f.rule = rule;
    // Only the size-in-MB fields get the variable spinner step.
    f.sizeSteps = rule == NumberField::Rule::Number && key == Opt::AutostopSizeMB;
    h->addWidget(f.edit);
    h->addWidget(f.spin);
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_fields.append(f);

    // The lambda captures the widget pointers, not the NumberField. Appending later fields to
    // m_fields can move its elements, but the widgets stay where they are.
    QLineEdit *edit = f.edit;
    WizardSpinner *spin = f.spin;
    const bool sizeSteps = f.sizeSteps;
    // The link runs one way only: moving the spinner rewrites the edit's text, but typing in the
    // edit does not move the spinner.
    connect(spin, &WizardSpinner::valueChanged, this, [edit, spin, sizeSteps](int value) {
        edit->setText(QString::number(value));
        // The three checks run in order, so a later one overrides an earlier one. A value of 150
        // sets step 5, then 10. A value of 50 gets 5 and 20 gets 1. The new step applies to the
        // next spinner move.
        if (sizeSteps) {
            // Finer steps for small sizes, coarser ones for large.
            if (value > 29)
                spin->setStep(5);
            if (value > 99)
                spin->setStep(10);
            if (value < 30)
                spin->setStep(1);
        }
    });
    return box;
}

// Builds a prompt above a sunken label for the autosave folder, with a narrow browse button to its
// right. The label's object name must be one of those that showAutosaveDir and chooseDirectory
// update by name, or it keeps the placeholder text.
QWidget *RecordingSetupWizard::directoryRow(const char *labelName, const QString &prompt, int buttonType,
                                            QWidget *page)
{
    auto *row = new QWidget(page);
    auto *g = new QGridLayout(row);
    g->setContentsMargins(0, 0, 0, 0);
    QLabel *promptLabel = textLabel(prompt, row);
    auto *dir = new QLabel(noDirectoryText(), row);
    dir->setObjectName(QString::fromLatin1(labelName));
    dir->setTextFormat(Qt::PlainText);
    dir->setFrameShape(QFrame::Panel);
    dir->setFrameShadow(QFrame::Sunken);
    dir->setMinimumWidth(300);
    dir->setAccessibleName(QStringLiteral("Autosave directory"));
    chameleonButton *browse = pushButton(QStringLiteral("..."), buttonType, row);
    // For example, "Label23" gives the button the name "BrowseLabel23".
    browse->setObjectName(QStringLiteral("Browse") + QString::fromLatin1(labelName));
    browse->setToolTip(QStringLiteral("Choose the autosave directory"));
    browse->setAccessibleName(browse->toolTip());
    browse->setMinimumWidth(32);
    // setFixedWidth pins both the minimum and maximum width to 32 px, overriding the 90 px minimum
    // that pushButton set.
    browse->setFixedWidth(32);
    connect(browse, &chameleonButton::clicked, this, &RecordingSetupWizard::chooseDirectory);
    g->addWidget(promptLabel, 0, 0, 1, 2);
    g->addWidget(dir, 1, 0);
    g->addWidget(browse, 1, 1);
    // Column 0 takes the spare width, so the folder label grows and the browse button stays
    // narrow.
    g->setColumnStretch(0, 1);
    return row;
}

// Builds the output-type page with three choices; the first (WAV) is checked. These radios share
// the page as parent and are not in a QButtonGroup, so Qt's auto-exclusivity among siblings keeps
// only one checked. next0 reads them by their object names.
QWidget *RecordingSetupWizard::buildPage0()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("WizardPage0"));
    auto *v = new QVBoxLayout(page);
    v->addWidget(heading(QStringLiteral("Please select your preferred output filetype"), page));
    auto *grid = new QGridLayout;
    const struct {
        const char *name;
        const char *caption;
        const char *explanation;
    } choices[] = {
        {"optWav", "WAV",
         "Select For Maximum Quality. If you are going to burn standard audio CDs from your recordings, you "
         "MUST use Wav format"},
        {"optMp3", "MP3",
         "Uses only around 1/10 of the disk space as Wav format but slightly poorer quality"},
        {"optBoth", "BOTH WAV AND MP3", "Useful for comparing quality difference"},
    };
    int row = 0;
    for (const auto &c : choices) {
        QRadioButton *r = radio(c.name, QString::fromLatin1(c.caption), page);
        r->setChecked(row == 0);
        // AlignTop keeps each radio level with the first line of its explanation when the
        // explanation wraps onto several lines.
        grid->addWidget(r, row, 0, Qt::AlignTop);
        grid->addWidget(textLabel(QString::fromLatin1(c.explanation), page), row, 1);
        ++row;
    }
    // Column 1 takes the spare width, so long explanations wrap there instead of widening the
    // window.
    grid->setColumnStretch(1, 1);
    v->addLayout(grid);
    v->addStretch();
    v->addWidget(buttonRow(OutputTypePage, page));
    connect(m_nextButtons[OutputTypePage], &chameleonButton::clicked, this, &RecordingSetupWizard::next0);
    return page;
}

// Builds the mode page. next1 opens the page that matches the checked mode: Manual, Start and
// Stop, Stop Only or Unattended. Only Manual changes options there, clearing both autostops.
QWidget *RecordingSetupWizard::buildPage1()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("WizardPage1"));
    auto *v = new QVBoxLayout(page);
    v->addWidget(heading(QStringLiteral("Please Select Your Preferred Recording Mode"), page));
    v->addWidget(
        textLabel(QStringLiteral("Please note that all automated modes can be overridden manually"), page));
    const struct {
        const char *name;
        const char *caption;
        const char *explanation;
    } modes[] = {
        {"optManual", "MANUAL -",
         " I will start and stop the recording manually by pressing the 'Rec' and 'Stop' buttons."},
        {"optAutoStartStop", "AUTOMATIC START AND STOP - ",
         "I want the recording started automatically at a time of my choosing and stopped either at a "
         "specific "
         "time, or when a specified filesize or filelength is reached."},
        {"optAutoStopOnly", "AUTOMATIC STOP ONLY - ",
         "I will start the recording manually but want it autostopped when a specific filesize or file "
         "length "
         "is reached."},
        {"optFullyUnattended", "FULLY UNATTENDED - ",
         "I want to make several recordings while I am away from my PC."},
    };
    auto *grid = new QGridLayout;
    int row = 0;
    for (const auto &m : modes) {
        QRadioButton *r = radio(m.name, QString::fromLatin1(m.caption), page);
        r->setChecked(row == 0);
        grid->addWidget(r, row, 0, Qt::AlignTop);
        grid->addWidget(textLabel(QString::fromLatin1(m.explanation), page), row, 1);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    v->addLayout(grid);
    v->addStretch();
    v->addWidget(buttonRow(ModePage, page));
    connect(m_nextButtons[ModePage], &chameleonButton::clicked, this, &RecordingSetupWizard::next1);
    return page;
}

// Builds the start-and-stop page with these fields: start time mk4/mk5, stop time mk7/mk9, size
// mk6 and length mk8. Clicking a stop radio only enables its fields. The store changes when next2
// calls page2Stop with Apply for the checked radio.
QWidget *RecordingSetupWizard::buildPage2()
{
    using Rule = NumberField::Rule;
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("WizardPage2"));
    auto *v = new QVBoxLayout(page);
    v->addWidget(heading(QStringLiteral("Automatic Start and Stop"), page));

    auto *start = new QHBoxLayout;
    start->addWidget(plainLabel(QStringLiteral("Start recording at:"), page));
    start->addWidget(numberField("mk4", "ud4", 23, QStringLiteral("Start hour"), Opt::TimedStartHour,
                                 Rule::Text, QStringLiteral("00"), page));
    start->addWidget(plainLabel(QStringLiteral(":"), page));
    start->addWidget(numberField("mk5", "ud5", 59, QStringLiteral("Start minute"), Opt::TimedStartMinute,
                                 Rule::Text, QStringLiteral("00"), page));
    start->addStretch();
    v->addLayout(start);

    v->addWidget(plainLabel(QStringLiteral("Stop recording when:"), page));
    // The stop radios and the autosave radios share one parent page. Without separate button
    // groups, Qt's auto-exclusivity would treat all five radios as one exclusive set.
    auto *stops = new QButtonGroup(page);
    auto *grid = new QGridLayout;
    QRadioButton *time = radio("optStopTime2", QStringLiteral("A specified time is reached"), page);
    QRadioButton *size =
        radio("optStopSize2", QStringLiteral("The recording reaches a specified filesize ( MB )"), page);
    QRadioButton *length =
        radio("optStopLength2", QStringLiteral("The recording reaches a specified length ( Minutes )"), page);
    auto *stopTime = new QHBoxLayout;
    stopTime->addWidget(numberField("mk7", "ud6", 23, QStringLiteral("Stop hour"), Opt::TimedStopHour,
                                    Rule::Text, QStringLiteral("00"), page));
    stopTime->addWidget(plainLabel(QStringLiteral(":"), page));
    stopTime->addWidget(numberField("mk9", "ud7", 59, QStringLiteral("Stop minute"), Opt::TimedStopMinute,
                                    Rule::Text, QStringLiteral("00"), page));
    stopTime->addStretch();
    grid->addWidget(time, 0, 0);
    grid->addLayout(stopTime, 0, 1);
    grid->addWidget(size, 1, 0);
    grid->addWidget(numberField("mk6", "ud8", 750, QStringLiteral("Size in MB"), Opt::AutostopSizeMB,
                                Rule::Number, QString(), page),
                    1, 1, Qt::AlignLeft);
    grid->addWidget(length, 2, 0);
    grid->addWidget(numberField("mk8", "ud9", 90, QStringLiteral("Length in minutes"), Opt::AutostopLengthMin,
                                Rule::Number, QString(), page),
                    2, 1, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    v->addLayout(grid);
    int i = 0;
    // The loop order gives time index 0, size 1 and length 2, which are the cases page2Stop
    // switches on. selectDefaultChoices relies on length being 2.
    for (QRadioButton *r : {time, size, length}) {
        stops->addButton(r);
        connect(r, &QRadioButton::clicked, this, [this, i] { page2Stop(i, Choice::Show); });
        ++i;
    }

    v->addWidget(textLabel(
        QStringLiteral("Would you like your recording autosaved when the recording is stopped?"), page));
    auto *saves = new QButtonGroup(page);
    QRadioButton *yes = radio("optAutosaveYes2", QStringLiteral("Yes - Enable Autosave"), page);
    QRadioButton *no = radio("optAutosaveNo2", QStringLiteral("No - I'll save the file myself"), page);
    saves->addButton(yes);
    saves->addButton(no);
    // The preset "No" is not an answer. m_autosaveAnswer for this page is set only by a click, so
    // Next >> without a click leaves the stored Autosave option as it was.
    no->setChecked(true);
    v->addWidget(yes);
    v->addWidget(no);
    connect(yes, &QRadioButton::clicked, this, [this] { autosaveChoice(StartStopPage, true); });
    connect(no, &QRadioButton::clicked, this, [this] { autosaveChoice(StartStopPage, false); });
    // The row is registered in m_dirRows so that autosaveChoice can enable it. It starts disabled
    // to match the preset "No".
    QWidget *dirs = directoryRow("Label23", directoryPrompt(), 3, page);
    m_dirRows[StartStopPage] << dirs;
    dirs->setEnabled(false);
    v->addWidget(dirs);
    v->addStretch();
    v->addWidget(buttonRow(StartStopPage, page));
    connect(m_nextButtons[StartStopPage], &chameleonButton::clicked, this, &RecordingSetupWizard::next2);
    return page;
}

// Builds the manual-record page. Unlike the start-and-stop and stop-only pages, next3 reads
// optAutosaveYes3 directly, so the preset "No" here does turn Autosave off when the user moves on.
QWidget *RecordingSetupWizard::buildPage3()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("WizardPage3"));
    auto *v = new QVBoxLayout(page);
    v->addWidget(heading(QStringLiteral("Manual Record"), page));
    v->addWidget(textLabel(
        QStringLiteral("Would you like your recording autosaved when you stop the recording?"), page));
    auto *saves = new QButtonGroup(page);
    QRadioButton *yes = radio("optAutosaveYes3", QStringLiteral("Yes"), page);
    QRadioButton *no = radio("optAutosaveNo3", QStringLiteral("No - I'll save the file myself"), page);
    saves->addButton(yes);
    saves->addButton(no);
    no->setChecked(true);
    v->addWidget(yes);
    v->addWidget(no);
    connect(yes, &QRadioButton::clicked, this, [this] { autosaveChoice(ManualPage, true); });
    connect(no, &QRadioButton::clicked, this, [this] { autosaveChoice(ManualPage, false); });
    QWidget *dirs = directoryRow("Label10", directoryPrompt(), 3, page);
    m_dirRows[ManualPage] << dirs;
    dirs->setEnabled(false);
    v->addWidget(dirs);
    v->addStretch();
    v->addWidget(buttonRow(ManualPage, page));
    connect(m_nextButtons[ManualPage], &chameleonButton::clicked, this, &RecordingSetupWizard::next3);
    return page;
}

// Builds the unattended page. The count field mk3 uses the Text rule, but copyField stores it as a
// number. setSpinnerFromOption raises a stored count below one to one.
QWidget *RecordingSetupWizard::buildPage4()
{
    using Rule = NumberField::Rule;
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("WizardPage4"));
    auto *v = new QVBoxLayout(page);
    v->addWidget(heading(QStringLiteral("Fully Unattended"), page));

    auto *start = new QHBoxLayout;
    start->addWidget(plainLabel(QStringLiteral("Select a time to begin unattended record"), page));
    start->addWidget(numberField("mk1", "ud1", 23, QStringLiteral("Start hour"), Opt::TimedStartHour,
                                 Rule::Text, QStringLiteral("00"), page));
    start->addWidget(plainLabel(QStringLiteral(":"), page));
    start->addWidget(numberField("mk2", "ud2", 59, QStringLiteral("Start minute"), Opt::TimedStartMinute,
                                 Rule::Text, QStringLiteral("00"), page));
    start->addStretch();
    v->addLayout(start);
    m_manualStart = new QCheckBox(
        QStringLiteral("Manual start ( I'll start the process by pressing the 'Rec' button )"), page);
    m_manualStart->setObjectName(QStringLiteral("chkManualStart"));
    m_manualStart->setAccessibleName(m_manualStart->text());
    // Checked before the toggled connection is made, so the lambda does not run for this initial
    // state; the disabling at the end of this method covers it.
    m_manualStart->setChecked(true);
    v->addWidget(m_manualStart);
    connect(m_manualStart, &QCheckBox::toggled, this, [this](bool ticked) {
        setControlsEnabled(
            {QStringLiteral("mk1"), QStringLiteral("ud1"), QStringLiteral("mk2"), QStringLiteral("ud2")},
            !ticked);
    });

    auto *count = new QHBoxLayout;
    count->addWidget(plainLabel(QStringLiteral("How many recordings would you like?"), page));
    count->addWidget(numberField("mk3", "ud3", 50, QStringLiteral("Number of recordings"),
                                 Opt::UnattendedCount, Rule::Text, QStringLiteral("00"), page));
    count->addStretch();
    v->addLayout(count);

    v->addWidget(textLabel(
        QStringLiteral("Would you like each recording broken up by filesize or filelength?"), page));
    // Neither break-apart radio is checked here. selectDefaultChoices later checks optBySize4 and
    // enables only the size field.
    auto *breaks = new QButtonGroup(page);
    auto *grid = new QGridLayout;
    QRadioButton *bySize = radio("optBySize4", QStringLiteral("Break Apart By Size ( MB )"), page);
    QRadioButton *byLength = radio("optByLength4", QStringLiteral("Break Apart By Length ( Minutes )"), page);
    breaks->addButton(bySize);
    breaks->addButton(byLength);
    grid->addWidget(bySize, 0, 0);
    grid->addWidget(numberField("mk10", "ud10", 750, QStringLiteral("Size in MB"), Opt::AutostopSizeMB,
                                Rule::Number, QString(), page),
                    0, 1, Qt::AlignLeft);
    grid->addWidget(byLength, 1, 0);
    grid->addWidget(numberField("mk11", "ud11", 90, QStringLiteral("Length in minutes"),
                                Opt::AutostopLengthMin, Rule::Number, QString(), page),
                    1, 1, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    v->addLayout(grid);
    connect(bySize, &QRadioButton::clicked, this, [this] { page4BySize(Choice::Show); });
    connect(byLength, &QRadioButton::clicked, this, [this] { page4ByLength(Choice::Show); });

    // This row is never disabled and has no yes/no choice, because next4 always turns Autosave on.
    QWidget *dirs = directoryRow(
        "Label22",
        QStringLiteral(
            "Autosave has been turned on as this is required for fully unattended recording. Please "
            "choose a directory to save your recordings to."),
        4, page);
    m_dirRows[UnattendedPage] << dirs;
    v->addWidget(dirs);
    v->addStretch();
    v->addWidget(buttonRow(UnattendedPage, page));
    connect(m_nextButtons[UnattendedPage], &chameleonButton::clicked, this, &RecordingSetupWizard::next4);
    // Matches the ticked "Manual start" box: the start-time fields stay disabled until the box is
    // unticked.
    setControlsEnabled(
        {QStringLiteral("mk1"), QStringLiteral("ud1"), QStringLiteral("mk2"), QStringLiteral("ud2")}, false);
    return page;
}

// Builds the stop-only page. Its radio order is length, size, time (indices 0, 1, 2 in page5Stop),
// unlike the start-and-stop page. The stop-time fields use Rule::None and page5Stop has no Apply
// case for the time choice, so on this page the stop time can be edited but is not stored.
QWidget *RecordingSetupWizard::buildPage5()
{
    using Rule = NumberField::Rule;
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("WizardPage5"));
    auto *v = new QVBoxLayout(page);
    v->addWidget(heading(QStringLiteral("Automatic Stop Only"), page));
    v->addWidget(plainLabel(QStringLiteral("Stop recording when:"), page));
    auto *stops = new QButtonGroup(page);
    auto *grid = new QGridLayout;
    QRadioButton *length =
        radio("optStopLength5", QStringLiteral("The recording reaches a specified length ( Minutes )"), page);
    QRadioButton *size =
        radio("optStopSize5", QStringLiteral("The recording reaches a specified filesize ( MB )"), page);
    QRadioButton *time = radio("optStopTime5", QStringLiteral("A specified time is reached"), page);
    grid->addWidget(length, 0, 0);
    grid->addWidget(numberField("mk13", "ud13", 90, QStringLiteral("Length in minutes"),
                                Opt::AutostopLengthMin, Rule::Number, QString(), page),
                    0, 1, Qt::AlignLeft);
    grid->addWidget(size, 1, 0);
    grid->addWidget(numberField("mk12", "ud12", 750, QStringLiteral("Size in MB"), Opt::AutostopSizeMB,
                                Rule::Number, QString(), page),
                    1, 1, Qt::AlignLeft);
    auto *stopTime = new QHBoxLayout;
    stopTime->addWidget(numberField("mk14", "ud14", 23, QStringLiteral("Stop hour"), Opt::TimedStopHour,
                                    Rule::None, QStringLiteral("00"), page));
    stopTime->addWidget(plainLabel(QStringLiteral(":"), page));
    stopTime->addWidget(numberField("mk15", "ud15", 59, QStringLiteral("Stop minute"), Opt::TimedStopMinute,
                                    Rule::None, QStringLiteral("00"), page));
    stopTime->addStretch();
    grid->addWidget(time, 2, 0);
    grid->addLayout(stopTime, 2, 1);
    grid->setColumnStretch(1, 1);
    v->addLayout(grid);
    int i = 0;
    for (QRadioButton *r : {length, size, time}) {
        stops->addButton(r);
        connect(r, &QRadioButton::clicked, this, [this, i] { page5Stop(i, Choice::Show); });
        ++i;
    }

    v->addWidget(textLabel(
        QStringLiteral("Would you like your recording autosaved when the recording is stopped? "), page));
    auto *saves = new QButtonGroup(page);
    QRadioButton *yes = radio("optAutosaveYes5", QStringLiteral("Yes - Enable Autosave"), page);
    QRadioButton *no = radio("optAutosaveNo5", QStringLiteral("No - I'll save the file myself"), page);
    saves->addButton(yes);
    saves->addButton(no);
    no->setChecked(true);
    v->addWidget(yes);
    v->addWidget(no);
    connect(yes, &QRadioButton::clicked, this, [this] { autosaveChoice(StopOnlyPage, true); });
    connect(no, &QRadioButton::clicked, this, [this] { autosaveChoice(StopOnlyPage, false); });
    QWidget *dirs = directoryRow("Label21", directoryPrompt(), 3, page);
    m_dirRows[StopOnlyPage] << dirs;
    dirs->setEnabled(false);
    v->addWidget(dirs);
    v->addStretch();
    v->addWidget(buttonRow(StopOnlyPage, page));
    connect(m_nextButtons[StopOnlyPage], &chameleonButton::clicked, this, &RecordingSetupWizard::next5);
    return page;
}

// Builds the summary page: seven caption rows plus four buttons. fillProfile writes the values
// into these labels, called by the 500 ms timer and after a profile loads. The texts set here
// ("WAV", "DISABLED") show only until its first run.
QWidget *RecordingSetupWizard::buildPage6()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("ProfileSummary"));
    auto *v = new QVBoxLayout(page);
    v->addWidget(heading(QStringLiteral("Recording Profile Information"), page));
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    const char *captions[] = {"Output Filetype:",
                              "Autostart:",
                              "Autostop by time:",
                              "Autostop by file length: ",
                              "Autostop by filesize: ",
                              "Unattended recording: ",
                              "Autosave:"};
    for (int row = 0; row < 7; ++row) {
        QLabel *caption = plainLabel(QString::fromLatin1(captions[row]), page);
        QFont bold = caption->font();
        bold.setBold(true);
        caption->setFont(bold);
        grid->addWidget(caption, row, 0);
        auto *details = new QHBoxLayout;
        details->setSpacing(8);
        // m_rows[row] must keep the detail counts made here. fillProfile indexes details[0] and
        // details[1] of the autostart and stop-time rows, and first() of the rest.
        SummaryRow &r = m_rows[row];
        if (row == 0) {
            m_outputDetail = plainLabel(QStringLiteral("WAV"), page);
            m_outputDetail->setObjectName(QStringLiteral("OutputFiletype"));
            r.details << m_outputDetail;
        } else {
            r.status = plainLabel(QStringLiteral("DISABLED"), page);
            r.status->setObjectName(QStringLiteral("Status%1").arg(row));
            grid->addWidget(r.status, row, 1);
            // Rows 1 and 2 (autostart, stop by time) get two detail labels, one for the hour and
            // one for the minute. Rows 3 to 6 get one each, named like "Detail3_0".
            const int count = (row == 1 || row == 2) ? 2 : 1;
            for (int k = 0; k < count; ++k) {
                QLabel *d = plainLabel(QString(), page);
                d->setObjectName(QStringLiteral("Detail%1_%2").arg(row).arg(k));
                // Details start hidden; fillProfile's status helper shows them only when their row
                // is enabled.
                d->hide();
                r.details << d;
            }
        }
        for (QLabel *d : std::as_const(r.details))
            details->addWidget(d);
        details->addStretch();
        // Row 0 has no status word, so its detail spans columns 1 and 2. The other rows put
        // details in column 2, after the status in column 1.
        grid->addLayout(details, row, row == 0 ? 1 : 2, 1, row == 0 ? 2 : 1);
    }
    // The autosave row's single detail is a fixed caption; fillProfile does not overwrite it. The
    // folder itself goes in m_autosaveDirLine below the grid, which is wide enough for long paths.
    m_rows[6].details.first()->setText(QStringLiteral("Autosave directory:"));
    grid->setColumnStretch(2, 1);
    v->addLayout(grid);
    m_autosaveDirLine = plainLabel(QString(), page);
    m_autosaveDirLine->setObjectName(QStringLiteral("AutosaveDirectoryLine"));
    m_autosaveDirLine->setWordWrap(true);
    m_autosaveDirLine->hide();
    v->addWidget(m_autosaveDirLine);
    v->addStretch();

    auto *buttons = new QWidget(page);
    auto *g = new QGridLayout(buttons);
    g->setContentsMargins(0, 0, 0, 0);
    int k = 0;
    // Looping over addresses of the member pointers lets one loop create and store all four
    // buttons. k/2 and k%2 place them two per row: Run Wizard and Close on top, Save and Load
    // below.
    for (chameleonButton **b :
         {&m_runWizardButton, &m_closeButton, &m_saveProfileButton, &m_loadProfileButton}) {
        const QString caption = k == 0   ? QStringLiteral("Run Wizard")
                                : k == 1 ? QStringLiteral("Close")
                                : k == 2 ? QStringLiteral("Save Current Profile")
                                         : QStringLiteral("Load Existing Profile");
        *b = pushButton(caption, 3, buttons);
        (*b)->setObjectName(QStringLiteral("Page6%1").arg(QString(caption).remove(u' ')));
        g->addWidget(*b, k / 2, k % 2);
        ++k;
    }
    v->addWidget(buttons);
    // Returns to the first page; the choices and fields on every page keep their current state.
    connect(m_runWizardButton, &chameleonButton::clicked, this, [this] { showPage(OutputTypePage); });
    connect(m_closeButton, &chameleonButton::clicked, this, &QWidget::close);
    connect(m_saveProfileButton, &chameleonButton::clicked, this,
            [this] { RecordingProfile::saveCurrentProfile(m_store, m_prompts); });
    // loadExistingProfile also rewrites the folder labels and all number fields from the loaded
    // options, then refreshes this summary at once instead of waiting for the timer.
    connect(m_loadProfileButton, &chameleonButton::clicked, this, [this] { loadExistingProfile(); });
    return page;
}
