#include "wizards/recordingsetupwizard.h"

#include "controls/chameleonbutton.h"
#include "core/textnumber.h"
#include "options/autosavedirectorychooser.h"
#include "options/optionsstore.h"
#include "options/recordingprofile.h"
#include "platform/namedtimer.h"
#include "wizards/wizardspinner.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace {

constexpr int kWidth = 600;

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

QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The number a field holds by the leading-number rule, as a whole number.
int fieldNumber(const QString &text)
{
    const double n = leadingNumber(text);
    if (!std::isfinite(n) || std::fabs(n) > 1e9)
        return 0;
    return int(std::nearbyint(n));
}

void setOn(OptionsStore *store, OptionKey key, bool on)
{
    store->setOption(key, on ? 1 : 0);
}

} // namespace

RecordingSetupWizard::RecordingSetupWizard(OptionsStore *store, Prompts *prompts, QWidget *parent)
    : QWidget(parent, Qt::Window), m_store(store), m_prompts(prompts)
{
    setObjectName(QStringLiteral("RecordingSetupWizard"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Recording Setup Wizard"));

    m_tmrfillprofile = makeNamedTimer(this, "Tmrfillprofile", 500, false, &RecordingSetupWizard::fillProfile);

    // The pages' tabs are never shown: only the wizard's buttons change the page.
    m_pages = new QStackedWidget(this);
    for (QWidget *page :
         {buildPage0(), buildPage1(), buildPage2(), buildPage3(), buildPage4(), buildPage5(), buildPage6()})
        m_pages->addWidget(page);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    resize(kWidth, sizeHint().height());

    // Load.
    // 1.
    m_tmrfillprofile->start();
    // 2.
    setSpinnerFromOption("ud4", Opt::TimedStartHour);
    setSpinnerFromOption("ud5", Opt::TimedStartMinute);
    setSpinnerFromOption("ud6", Opt::TimedStopHour);
    setSpinnerFromOption("ud7", Opt::TimedStopMinute);
    for (const char *ud : {"ud8", "ud10", "ud12"})
        setSpinnerFromOption(ud, Opt::AutostopSizeMB);
    for (const char *ud : {"ud9", "ud11", "ud13"})
        setSpinnerFromOption(ud, Opt::AutostopLengthMin);
    // 3.
    showAutosaveDir();
    // 4.
    setSpinnerFromOption("ud1", Opt::TimedStartHour);
    setSpinnerFromOption("ud2", Opt::TimedStartMinute);
    // 5.
    showPage(0);
    // 6.
    selectDefaultChoices();
}

RecordingSetupWizard::~RecordingSetupWizard() = default;

QString RecordingSetupWizard::directoryPrompt()
{
    return QStringLiteral("Please choose where you would like your autosaved files stored:");
}

QString RecordingSetupWizard::noDirectoryText()
{
    return QStringLiteral("Please select a directory...");
}

// --- building -------------------------------------------------------------------------------

QRadioButton *RecordingSetupWizard::radio(const char *objectName, const QString &caption, QWidget *parent)
{
    auto *r = new QRadioButton(caption, parent);
    r->setObjectName(QString::fromLatin1(objectName));
    r->setAccessibleName(caption.trimmed());
    return r;
}

chameleonButton *RecordingSetupWizard::pushButton(const QString &caption, int buttonType, QWidget *parent)
{
    auto *b = new chameleonButton(caption, buttonType, 1, parent);
    b->setAccessibleName(caption);
    b->setMinimumHeight(26);
    b->setMinimumWidth(std::max(90, b->fontMetrics().horizontalAdvance(caption) + 24));
    return b;
}

QWidget *RecordingSetupWizard::buttonRow(int page, const QStringList &captions, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->addStretch();
    for (const QString &caption : captions) {
        chameleonButton *b = pushButton(caption, 3, row);
        b->setObjectName(
            QStringLiteral("Page%1%2").arg(page).arg(QString(caption).remove(u' ').remove(u'>')));
        h->addWidget(b);
        m_buttons.append({page, b});
    }
    return row;
}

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
    f.sizeSteps = rule == NumberField::Rule::Number && key == Opt::AutostopSizeMB;
    h->addWidget(f.edit);
    h->addWidget(f.spin);
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_fields.append(f);

    QLineEdit *edit = f.edit;
    WizardSpinner *spin = f.spin;
    const bool sizeSteps = f.sizeSteps;
    connect(spin, &WizardSpinner::valueChanged, this, [edit, spin, sizeSteps](int value) {
        edit->setText(QString::number(value));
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
    connect(edit, &QLineEdit::textChanged, this, [this, mk] { copyFieldNamed(mk); });
    return box;
}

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
    browse->setObjectName(QStringLiteral("Browse") + QString::fromLatin1(labelName));
    browse->setToolTip(QStringLiteral("Choose the autosave directory"));
    browse->setAccessibleName(browse->toolTip());
    browse->setMinimumWidth(32);
    browse->setFixedWidth(32);
    connect(browse, &chameleonButton::clicked, this, &RecordingSetupWizard::chooseDirectory);
    g->addWidget(promptLabel, 0, 0, 1, 2);
    g->addWidget(dir, 1, 0);
    g->addWidget(browse, 1, 1);
    g->setColumnStretch(0, 1);
    return row;
}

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
        grid->addWidget(r, row, 0, Qt::AlignTop);
        grid->addWidget(textLabel(QString::fromLatin1(c.explanation), page), row, 1);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    v->addLayout(grid);
    v->addStretch();
    v->addWidget(buttonRow(0, {QStringLiteral("Next >>")}, page));
    connect(button(0, QStringLiteral("Next >>")), &chameleonButton::clicked, this,
            &RecordingSetupWizard::next0);
    return page;
}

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
    v->addWidget(buttonRow(1, {QStringLiteral("Exit Wizard"), QStringLiteral("Next >>")}, page));
    connect(button(1, QStringLiteral("Exit Wizard")), &chameleonButton::clicked, this, &QWidget::close);
    connect(button(1, QStringLiteral("Next >>")), &chameleonButton::clicked, this,
            &RecordingSetupWizard::next1);
    return page;
}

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
    for (QRadioButton *r : {time, size, length}) {
        stops->addButton(r);
        connect(r, &QRadioButton::clicked, this, [this, i] { page2Stop(i); });
        ++i;
    }

    v->addWidget(textLabel(
        QStringLiteral("Would you like your recording autosaved when the recording is stopped?"), page));
    auto *saves = new QButtonGroup(page);
    QRadioButton *yes = radio("optAutosaveYes2", QStringLiteral("Yes - Enable Autosave"), page);
    QRadioButton *no = radio("optAutosaveNo2", QStringLiteral("No - I'll save the file myself"), page);
    saves->addButton(yes);
    saves->addButton(no);
    no->setChecked(true);
    v->addWidget(yes);
    v->addWidget(no);
    connect(yes, &QRadioButton::clicked, this, [this] { autosaveChoice(2, true); });
    connect(no, &QRadioButton::clicked, this, [this] { autosaveChoice(2, false); });
    QWidget *dirs = directoryRow("Label23", directoryPrompt(), 3, page);
    m_dirRows[2] << dirs;
    dirs->setEnabled(false);
    v->addWidget(dirs);
    v->addStretch();
    v->addWidget(buttonRow(2, {QStringLiteral("Exit Wizard"), QStringLiteral("Next >>")}, page));
    connect(button(2, QStringLiteral("Exit Wizard")), &chameleonButton::clicked, this, &QWidget::close);
    connect(button(2, QStringLiteral("Next >>")), &chameleonButton::clicked, this,
            &RecordingSetupWizard::next2);
    return page;
}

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
    connect(yes, &QRadioButton::clicked, this, [this] { autosaveChoice(3, true); });
    connect(no, &QRadioButton::clicked, this, [this] { autosaveChoice(3, false); });
    QWidget *dirs = directoryRow("Label10", directoryPrompt(), 3, page);
    m_dirRows[3] << dirs;
    dirs->setEnabled(false);
    v->addWidget(dirs);
    v->addStretch();
    v->addWidget(buttonRow(3, {QStringLiteral("Exit Wizard"), QStringLiteral("Next >>")}, page));
    connect(button(3, QStringLiteral("Exit Wizard")), &chameleonButton::clicked, this, &QWidget::close);
    connect(button(3, QStringLiteral("Next >>")), &chameleonButton::clicked, this,
            &RecordingSetupWizard::next3);
    return page;
}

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
    connect(bySize, &QRadioButton::clicked, this, &RecordingSetupWizard::page4BySize);
    connect(byLength, &QRadioButton::clicked, this, &RecordingSetupWizard::page4ByLength);

    QWidget *dirs = directoryRow(
        "Label22",
        QStringLiteral(
            "Autosave has been turned on as this is required for fully unattended recording. Please "
            "choose a directory to save your recordings to."),
        4, page);
    m_dirRows[4] << dirs;
    v->addWidget(dirs);
    v->addStretch();
    v->addWidget(buttonRow(4, {QStringLiteral("Exit Wizard"), QStringLiteral("Next >>")}, page));
    connect(button(4, QStringLiteral("Exit Wizard")), &chameleonButton::clicked, this, &QWidget::close);
    connect(button(4, QStringLiteral("Next >>")), &chameleonButton::clicked, this,
            &RecordingSetupWizard::next4);
    setControlsEnabled(
        {QStringLiteral("mk1"), QStringLiteral("ud1"), QStringLiteral("mk2"), QStringLiteral("ud2")}, false);
    return page;
}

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
        connect(r, &QRadioButton::clicked, this, [this, i] { page5Stop(i); });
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
    connect(yes, &QRadioButton::clicked, this, [this] { autosaveChoice(5, true); });
    connect(no, &QRadioButton::clicked, this, [this] { autosaveChoice(5, false); });
    QWidget *dirs = directoryRow("Label21", directoryPrompt(), 3, page);
    m_dirRows[5] << dirs;
    dirs->setEnabled(false);
    v->addWidget(dirs);
    v->addStretch();
    v->addWidget(buttonRow(5, {QStringLiteral("Exit Wizard"), QStringLiteral("Next >>")}, page));
    connect(button(5, QStringLiteral("Exit Wizard")), &chameleonButton::clicked, this, &QWidget::close);
    connect(button(5, QStringLiteral("Next >>")), &chameleonButton::clicked, this,
            &RecordingSetupWizard::next5);
    return page;
}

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
        SummaryRow &r = m_rows[row];
        if (row == 0) {
            m_outputDetail = plainLabel(QStringLiteral("WAV"), page);
            m_outputDetail->setObjectName(QStringLiteral("OutputFiletype"));
            r.details << m_outputDetail;
        } else {
            r.status = plainLabel(QStringLiteral("DISABLED"), page);
            r.status->setObjectName(QStringLiteral("Status%1").arg(row));
            grid->addWidget(r.status, row, 1);
            const int count = (row == 1 || row == 2) ? 2 : 1;
            for (int k = 0; k < count; ++k) {
                QLabel *d = plainLabel(QString(), page);
                d->setObjectName(QStringLiteral("Detail%1_%2").arg(row).arg(k));
                d->hide();
                r.details << d;
            }
        }
        for (QLabel *d : std::as_const(r.details))
            details->addWidget(d);
        details->addStretch();
        grid->addLayout(details, row, row == 0 ? 1 : 2, 1, row == 0 ? 2 : 1);
    }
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
    const QStringList captions6{QStringLiteral("Run Wizard"), QStringLiteral("Close"),
                                QStringLiteral("Save Current Profile"),
                                QStringLiteral("Load Existing Profile")};
    for (int k = 0; k < captions6.size(); ++k) {
        chameleonButton *b = pushButton(captions6.at(k), 3, buttons);
        b->setObjectName(QStringLiteral("Page6%1").arg(QString(captions6.at(k)).remove(u' ')));
        m_buttons.append({6, b});
        g->addWidget(b, k / 2, k % 2);
    }
    v->addWidget(buttons);
    connect(button(6, QStringLiteral("Run Wizard")), &chameleonButton::clicked, this,
            [this] { showPage(0); });
    connect(button(6, QStringLiteral("Close")), &chameleonButton::clicked, this, &QWidget::close);
    connect(button(6, QStringLiteral("Save Current Profile")), &chameleonButton::clicked, this,
            [this] { RecordingProfile::saveCurrentProfile(m_store, m_prompts); });
    connect(button(6, QStringLiteral("Load Existing Profile")), &chameleonButton::clicked, this, [this] {
        RecordingProfile::loadExistingProfile(m_store, m_prompts);
        fillProfile();
    });
    return page;
}

// --- access ---------------------------------------------------------------------------------

int RecordingSetupWizard::currentPage() const
{
    return m_pages->currentIndex();
}

void RecordingSetupWizard::showPage(int page)
{
    if (page >= 0 && page < m_pages->count())
        m_pages->setCurrentIndex(page);
}

QLineEdit *RecordingSetupWizard::field(const QString &name) const
{
    for (const NumberField &f : m_fields) {
        if (f.edit->objectName() == name)
            return f.edit;
    }
    return nullptr;
}

WizardSpinner *RecordingSetupWizard::spinner(const QString &name) const
{
    for (const NumberField &f : m_fields) {
        if (f.spin->objectName() == name)
            return f.spin;
    }
    return nullptr;
}

QLabel *RecordingSetupWizard::label(const QString &name) const
{
    return findChild<QLabel *>(name);
}

QRadioButton *RecordingSetupWizard::choice(const QString &objectName) const
{
    return findChild<QRadioButton *>(objectName);
}

chameleonButton *RecordingSetupWizard::button(int page, const QString &caption) const
{
    for (const auto &[p, b] : m_buttons) {
        if (p == page && b->Caption() == caption)
            return b;
    }
    return nullptr;
}

RecordingSetupWizard::NumberField *RecordingSetupWizard::numberFieldNamed(const QString &mk)
{
    for (NumberField &f : m_fields) {
        if (f.edit->objectName() == mk)
            return &f;
    }
    return nullptr;
}

void RecordingSetupWizard::setControlsEnabled(const QStringList &names, bool on)
{
    for (const QString &name : names) {
        if (QLineEdit *e = field(name))
            e->setEnabled(on);
        else if (WizardSpinner *s = spinner(name))
            s->setEnabled(on);
    }
}

// --- field rules ----------------------------------------------------------------------------

void RecordingSetupWizard::copyField(const NumberField &f)
{
    const QString text = f.edit->text();
    switch (f.rule) {
    case NumberField::Rule::Text:
        // The number of recordings is a number in the store; it reads the field the way the
        // unattended run reads the count, by its leading number.
        if (f.key == Opt::UnattendedCount)
            m_store->trySetOption(f.key, fieldNumber(text));
        else
            m_store->trySetOption(f.key, text);
        break;
    case NumberField::Rule::Number:
        // Outside the option's range (0, a typed 800, text that is no number) the option keeps its value.
        m_store->trySetOption(f.key, fieldNumber(text));
        break;
    case NumberField::Rule::None:
        break;
    }
}

void RecordingSetupWizard::copyFieldNamed(const char *mk)
{
    if (NumberField *f = numberFieldNamed(QString::fromLatin1(mk)))
        copyField(*f);
}

void RecordingSetupWizard::setSpinnerFromOption(const char *ud, OptionKey key)
{
    WizardSpinner *s = spinner(QString::fromLatin1(ud));
    const QVariant v = m_store->option(key);
    const int value = v.typeId() == QMetaType::QString ? fieldNumber(v.toString()) : v.toInt();
    s->setValue(value);
}

void RecordingSetupWizard::setDirectoryRowsEnabled(int page, bool on)
{
    for (QWidget *row : std::as_const(m_dirRows[page]))
        row->setEnabled(on);
}

void RecordingSetupWizard::showAutosaveDir()
{
    const QString dir = m_store->textOption(Opt::AutosaveDir);
    for (const char *name : {"Label23", "Label10", "Label22", "Label21"})
        label(QString::fromLatin1(name))->setText(dir);
}

void RecordingSetupWizard::selectDefaultChoices()
{
    choice(QStringLiteral("optStopLength2"))->setChecked(true);
    page2Stop(2);
    choice(QStringLiteral("optBySize4"))->setChecked(true);
    page4BySize();
    choice(QStringLiteral("optStopLength5"))->setChecked(true);
    page5Stop(0);
}

// --- choice rules ---------------------------------------------------------------------------

void RecordingSetupWizard::page2Stop(int which)
{
    const QStringList time{QStringLiteral("mk7"), QStringLiteral("ud6"), QStringLiteral("mk9"),
                           QStringLiteral("ud7")};
    const QStringList size{QStringLiteral("mk6"), QStringLiteral("ud8")};
    const QStringList length{QStringLiteral("mk8"), QStringLiteral("ud9")};
    setControlsEnabled(time, which == 0);
    setControlsEnabled(size, which == 1);
    setControlsEnabled(length, which == 2);
    switch (which) {
    case 0:
        setOn(m_store, Opt::AutostopBySize, false);
        setOn(m_store, Opt::AutostopByLength, false);
        break;
    case 1:
        setOn(m_store, Opt::AutostopBySize, true);
        setOn(m_store, Opt::AutostopByLength, false);
        setOn(m_store, Opt::TimedRecord, false);
        break;
    default:
        setOn(m_store, Opt::AutostopByLength, true);
        setOn(m_store, Opt::AutostopBySize, false);
        break;
    }
}

void RecordingSetupWizard::page5Stop(int which)
{
    setControlsEnabled({QStringLiteral("mk13"), QStringLiteral("ud13")}, which == 0);
    setControlsEnabled({QStringLiteral("mk12"), QStringLiteral("ud12")}, which == 1);
    setControlsEnabled(
        {QStringLiteral("mk14"), QStringLiteral("ud14"), QStringLiteral("mk15"), QStringLiteral("ud15")},
        which == 2);
    if (which == 0) {
        setOn(m_store, Opt::AutostopByLength, true);
        setOn(m_store, Opt::AutostopBySize, false);
    } else if (which == 1) {
        setOn(m_store, Opt::AutostopBySize, true);
        setOn(m_store, Opt::AutostopByLength, false);
    }
}

void RecordingSetupWizard::page4BySize()
{
    setControlsEnabled({QStringLiteral("mk10"), QStringLiteral("ud10")}, true);
    copyFieldNamed("mk10");
    setControlsEnabled({QStringLiteral("mk11"), QStringLiteral("ud11")}, false);
    setOn(m_store, Opt::AutostopByLength, false);
    setOn(m_store, Opt::AutostopBySize, true);
}

void RecordingSetupWizard::page4ByLength()
{
    setControlsEnabled({QStringLiteral("mk10"), QStringLiteral("ud10")}, false);
    setControlsEnabled({QStringLiteral("mk11"), QStringLiteral("ud11")}, true);
    setOn(m_store, Opt::AutostopBySize, false);
    setOn(m_store, Opt::AutostopByLength, true);
    copyFieldNamed("mk11");
}

void RecordingSetupWizard::autosaveChoice(int page, bool on)
{
    setDirectoryRowsEnabled(page, on);
    setOn(m_store, Opt::Autosave, on);
}

// --- Next >> --------------------------------------------------------------------------------

void RecordingSetupWizard::next0()
{
    showPage(1);
    if (choice(QStringLiteral("optWav"))->isChecked()) {
        setOn(m_store, Opt::AutoConvertMp3, false);
    } else if (choice(QStringLiteral("optMp3"))->isChecked()) {
        setOn(m_store, Opt::AutoConvertMp3, true);
        setOn(m_store, Opt::DeleteWavAfterMp3, true);
    } else if (choice(QStringLiteral("optBoth"))->isChecked()) {
        setOn(m_store, Opt::AutoConvertMp3, true);
        setOn(m_store, Opt::DeleteWavAfterMp3, false);
    }
}

void RecordingSetupWizard::next1()
{
    if (choice(QStringLiteral("optManual"))->isChecked()) {
        showPage(3);
        setOn(m_store, Opt::AutostopByLength, false);
        setOn(m_store, Opt::AutostopBySize, false);
    } else if (choice(QStringLiteral("optAutoStartStop"))->isChecked()) {
        showPage(2);
        applyShownStopChoice(2);
    } else if (choice(QStringLiteral("optAutoStopOnly"))->isChecked()) {
        showPage(5);
        applyShownStopChoice(5);
    } else if (choice(QStringLiteral("optFullyUnattended"))->isChecked()) {
        showPage(4);
        applyShownStopChoice(4);
    }
}

void RecordingSetupWizard::applyShownStopChoice(int page)
{
    // The stop choice a page shows is the one in effect: "MANUAL -" and the choices of the other
    // pages may have changed the autostops since it was selected.
    const char *const names[3][3] = {{"optStopTime2", "optStopSize2", "optStopLength2"},
                                     {"optBySize4", "optByLength4", nullptr},
                                     {"optStopLength5", "optStopSize5", "optStopTime5"}};
    const int row = page == 2 ? 0 : page == 4 ? 1 : 2;
    for (int i = 0; i < 3; ++i) {
        if (!names[row][i] || !choice(QString::fromLatin1(names[row][i]))->isChecked())
            continue;
        if (page == 2)
            page2Stop(i);
        else if (page == 5)
            page5Stop(i);
        else if (i == 0)
            page4BySize();
        else
            page4ByLength();
    }
}

void RecordingSetupWizard::timedRecordOn()
{
    // The store composes the start and stop times from the four time fields when timed recording
    // is ticked. Already ticked, it is ticked anew, so the times just chosen here take effect
    // rather than the ones composed before.
    if (m_store->intOption(Opt::TimedRecord) == 1)
        setOn(m_store, Opt::TimedRecord, false);
    setOn(m_store, Opt::TimedRecord, true);
}

void RecordingSetupWizard::next2()
{
    timedRecordOn();
    showPage(ProfilePage);
}

void RecordingSetupWizard::next3()
{
    setOn(m_store, Opt::Autosave, choice(QStringLiteral("optAutosaveYes3"))->isChecked());
    showPage(ProfilePage);
    setOn(m_store, Opt::TimedRecord, false);
}

void RecordingSetupWizard::next4()
{
    // 1.
    setOn(m_store, Opt::Autosave, true);
    // 2. The stop times are left as they are.
    if (m_manualStart->isChecked())
        setOn(m_store, Opt::TimedRecord, false);
    else
        timedRecordOn();
    // 3.
    if (choice(QStringLiteral("optBySize4"))->isChecked())
        page4BySize();
    else if (choice(QStringLiteral("optByLength4"))->isChecked())
        page4ByLength();
    // 4.
    setOn(m_store, Opt::Unattended, true);
    // 5.
    for (const char *mk : {"mk10", "mk11", "mk3", "mk3", "mk2"})
        copyFieldNamed(mk);
    // 6.
    showPage(ProfilePage);
}

void RecordingSetupWizard::next5()
{
    setOn(m_store, Opt::TimedRecord, false);
    showPage(ProfilePage);
}

// --- directory, activation, summary ---------------------------------------------------------

void RecordingSetupWizard::chooseDirectory()
{
    QPointer<AutosaveDirectoryChooser> chooser = new AutosaveDirectoryChooser(m_store, this);
    connect(chooser.data(), &AutosaveDirectoryChooser::directorySelected, this, [this](const QString &path) {
        for (const char *name : {"Label21", "Label22", "Label23", "Label10"})
            label(QString::fromLatin1(name))->setText(path);
    });
    chooser->setWindowModality(Qt::WindowModal);
    chooser->exec();
}

void RecordingSetupWizard::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    if (isActiveWindow()) {
        if (m_leftForOwnWindow)
            onActivated();
    } else {
        // Switching to another program and back is no activation within this one.
        m_leftForOwnWindow = QApplication::activeWindow() != nullptr;
    }
}

void RecordingSetupWizard::onActivated()
{
    m_tmrfillprofile->start();
    showAutosaveDir();
    // The default stop choices are not selected again here: coming back from the directory
    // window (or the Options window) would replace the stop condition the user just chose, and
    // turn autostop by length back on after "MANUAL -" turned both autostops off, so that a take
    // meant to be stopped by hand would end after the length target. The load selected them once.
}

void RecordingSetupWizard::fillProfile()
{
    auto status = [](SummaryRow &row, bool on) {
        row.status->setText(on ? QStringLiteral("ENABLED") : QStringLiteral("DISABLED"));
        QPalette pal = row.status->palette();
        pal.setColor(QPalette::WindowText, on ? QColor(0, 0, 0) : QColor(255, 0, 0));
        row.status->setPalette(pal);
        for (QLabel *d : std::as_const(row.details))
            d->setVisible(on);
    };
    const OptionsStore &s = *m_store;

    // Autosave.
    const bool autosave = s.intOption(Opt::Autosave) == 1;
    status(m_rows[6], autosave);
    m_autosaveDirLine->setText(u' ' + s.textOption(Opt::AutosaveDir));
    m_autosaveDirLine->setVisible(autosave);

    // Unattended, with the count as the Options window shows it.
    status(m_rows[5], s.intOption(Opt::Unattended) == 1);
    m_rows[5].details.first()->setText(u' ' + QString::number(s.unattendedCount()) +
                                       QStringLiteral(" recordings are to be created"));

    // Timed start and stop.
    const bool timed = s.intOption(Opt::TimedRecord) == 1;
    status(m_rows[1], timed);
    status(m_rows[2], timed);
    m_rows[1].details[0]->setText(s.textOption(Opt::TimedStartHour));
    m_rows[1].details[1]->setText(s.textOption(Opt::TimedStartMinute));
    m_rows[2].details[0]->setText(s.textOption(Opt::TimedStopHour));
    m_rows[2].details[1]->setText(s.textOption(Opt::TimedStopMinute));

    status(m_rows[3], s.intOption(Opt::AutostopByLength) == 1);
    m_rows[3].details.first()->setText(u' ' + QString::number(s.autostopLengthMinutes()) +
                                       QStringLiteral(" Min"));
    status(m_rows[4], s.intOption(Opt::AutostopBySize) == 1);
    m_rows[4].details.first()->setText(u' ' + QString::number(s.autostopSizeMB()) + QStringLiteral(" MB"));

    if (s.intOption(Opt::AutoConvertMp3) == 0)
        m_outputDetail->setText(QStringLiteral("Wav Only"));
    else if (s.intOption(Opt::DeleteWavAfterMp3) == 1)
        m_outputDetail->setText(QStringLiteral("MP3 Only"));
    else
        m_outputDetail->setText(QStringLiteral("Wav and MP3"));
}
