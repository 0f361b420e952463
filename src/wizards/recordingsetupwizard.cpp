#include "wizards/recordingsetupwizard.h"

#include "controls/chameleonbutton.h"
#include "core/textnumber.h"
#include "options/autosavedirectorychooser.h"
#include "options/optionsstore.h"
#include "options/recordingprofile.h"
#include "options/timedrecording.h"
#include "platform/desktop/prompts.h"
#include "platform/namedtimer.h"
#include "wizards/wizardspinner.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kWidth = 600;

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
    // 1. The profile summary starts refreshing itself.
    m_tmrfillprofile->start();
    // 2. and 4., and the number of recordings.
    showOptionsInFields(Refresh::All);
    // 3. The autosave folder.
    showAutosaveDir();
    // 5. The first page.
    showPage(OutputTypePage);
    // 6. The stop choices preselected (the wizard's own controls only).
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

chameleonButton *RecordingSetupWizard::nextButton(int page) const
{
    return page >= 0 && page < PageCount ? m_nextButtons[page] : nullptr;
}

chameleonButton *RecordingSetupWizard::exitButton(int page) const
{
    return page >= 0 && page < PageCount ? m_exitButtons[page] : nullptr;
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

void RecordingSetupWizard::setSpinnerFromOption(const char *ud, OptionKey key, Refresh refresh)
{
    WizardSpinner *s = spinner(QString::fromLatin1(ud));
    NumberField *f = nullptr;
    for (NumberField &candidate : m_fields) {
        if (candidate.spin == s)
            f = &candidate;
    }
    const QVariant v = m_store->option(key);
    // What the user typed or moved here since stays, unless the option itself changed meanwhile.
    if (refresh == Refresh::Changed && f->shown == v)
        return;
    f->shown = v;
    int value = v.typeId() == QMetaType::QString ? fieldNumber(v.toString()) : v.toInt();
    if (key == Opt::UnattendedCount) {
        // A run of no recordings is no run: the count starts at one at least. The field shows
        // the whole count even beyond the spinner's reach, so Next >> keeps it.
        value = std::max(1, value);
        s->setValue(value);
        f->edit->setText(QString::number(value));
        return;
    }
    if (s->value() != value)
        s->setValue(value);
    else if (fieldNumber(f->edit->text()) != value)
        f->edit->setText(QString::number(value));
}

void RecordingSetupWizard::showOptionsInFields(Refresh refresh)
{
    setSpinnerFromOption("ud4", Opt::TimedStartHour, refresh);
    setSpinnerFromOption("ud5", Opt::TimedStartMinute, refresh);
    setSpinnerFromOption("ud6", Opt::TimedStopHour, refresh);
    setSpinnerFromOption("ud7", Opt::TimedStopMinute, refresh);
    for (const char *ud : {"ud8", "ud10", "ud12"})
        setSpinnerFromOption(ud, Opt::AutostopSizeMB, refresh);
    for (const char *ud : {"ud9", "ud11", "ud13"})
        setSpinnerFromOption(ud, Opt::AutostopLengthMin, refresh);
    setSpinnerFromOption("ud1", Opt::TimedStartHour, refresh);
    setSpinnerFromOption("ud2", Opt::TimedStartMinute, refresh);
    setSpinnerFromOption("ud3", Opt::UnattendedCount, refresh);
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
    // Only the wizard's own controls: the options change when the user moves on from a page.
    choice(QStringLiteral("optStopLength2"))->setChecked(true);
    page2Stop(2, Choice::Show);
    choice(QStringLiteral("optBySize4"))->setChecked(true);
    page4BySize(Choice::Show);
    choice(QStringLiteral("optStopLength5"))->setChecked(true);
    page5Stop(0, Choice::Show);
}

// --- choice rules ---------------------------------------------------------------------------

void RecordingSetupWizard::page2Stop(int which, Choice rule)
{
    const QStringList time{QStringLiteral("mk7"), QStringLiteral("ud6"), QStringLiteral("mk9"),
                           QStringLiteral("ud7")};
    const QStringList size{QStringLiteral("mk6"), QStringLiteral("ud8")};
    const QStringList length{QStringLiteral("mk8"), QStringLiteral("ud9")};
    setControlsEnabled(time, which == 0);
    setControlsEnabled(size, which == 1);
    setControlsEnabled(length, which == 2);
    if (rule == Choice::Show)
        return;
    switch (which) {
    case 0:
        copyFieldNamed("mk7");
        copyFieldNamed("mk9");
        setOn(m_store, Opt::AutostopBySize, false);
        setOn(m_store, Opt::AutostopByLength, false);
        break;
    case 1:
        copyFieldNamed("mk6");
        setOn(m_store, Opt::AutostopBySize, true);
        setOn(m_store, Opt::AutostopByLength, false);
        setOn(m_store, Opt::TimedRecord, false);
        break;
    default:
        copyFieldNamed("mk8");
        setOn(m_store, Opt::AutostopByLength, true);
        setOn(m_store, Opt::AutostopBySize, false);
        break;
    }
}

void RecordingSetupWizard::page5Stop(int which, Choice rule)
{
    setControlsEnabled({QStringLiteral("mk13"), QStringLiteral("ud13")}, which == 0);
    setControlsEnabled({QStringLiteral("mk12"), QStringLiteral("ud12")}, which == 1);
    setControlsEnabled(
        {QStringLiteral("mk14"), QStringLiteral("ud14"), QStringLiteral("mk15"), QStringLiteral("ud15")},
        which == 2);
    if (rule == Choice::Show)
        return;
    if (which == 0) {
        copyFieldNamed("mk13");
        setOn(m_store, Opt::AutostopByLength, true);
        setOn(m_store, Opt::AutostopBySize, false);
    } else if (which == 1) {
        copyFieldNamed("mk12");
        setOn(m_store, Opt::AutostopBySize, true);
        setOn(m_store, Opt::AutostopByLength, false);
    }
}

void RecordingSetupWizard::page4BySize(Choice rule)
{
    setControlsEnabled({QStringLiteral("mk10"), QStringLiteral("ud10")}, true);
    setControlsEnabled({QStringLiteral("mk11"), QStringLiteral("ud11")}, false);
    if (rule == Choice::Show)
        return;
    copyFieldNamed("mk10");
    setOn(m_store, Opt::AutostopByLength, false);
    setOn(m_store, Opt::AutostopBySize, true);
}

void RecordingSetupWizard::page4ByLength(Choice rule)
{
    setControlsEnabled({QStringLiteral("mk10"), QStringLiteral("ud10")}, false);
    setControlsEnabled({QStringLiteral("mk11"), QStringLiteral("ud11")}, true);
    if (rule == Choice::Show)
        return;
    setOn(m_store, Opt::AutostopBySize, false);
    setOn(m_store, Opt::AutostopByLength, true);
    copyFieldNamed("mk11");
}

void RecordingSetupWizard::autosaveChoice(int page, bool on)
{
    setDirectoryRowsEnabled(page, on);
    m_autosaveAnswer[page] = on;
}

void RecordingSetupWizard::applyAutosaveAnswer(int page)
{
    // An autosave choice the user did not make leaves the option as it is.
    if (m_autosaveAnswer[page])
        setOn(m_store, Opt::Autosave, *m_autosaveAnswer[page]);
}

// --- Next >> --------------------------------------------------------------------------------

void RecordingSetupWizard::next0()
{
    showPage(ModePage);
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
    // The stop condition is the mode page's own answer, put in effect by that page's Next >>.
    if (choice(QStringLiteral("optManual"))->isChecked()) {
        showPage(ManualPage);
        setOn(m_store, Opt::AutostopByLength, false);
        setOn(m_store, Opt::AutostopBySize, false);
    } else if (choice(QStringLiteral("optAutoStartStop"))->isChecked()) {
        showPage(StartStopPage);
    } else if (choice(QStringLiteral("optAutoStopOnly"))->isChecked()) {
        showPage(StopOnlyPage);
    } else if (choice(QStringLiteral("optFullyUnattended"))->isChecked()) {
        showPage(UnattendedPage);
    }
}

bool RecordingSetupWizard::timesMeet(const char *startHour, const char *startMinute, const QString &stopHour,
                                     const QString &stopMinute) const
{
    // Composed as the clock composes them: "7" and "07" are the same hour.
    auto time = [](const QString &hour, const QString &minute) -> QString {
        return TimedRecording::zeroPrefixed(hour) + u':' + TimedRecording::zeroPrefixed(minute);
    };
    return time(field(QString::fromLatin1(startHour))->text(),
                field(QString::fromLatin1(startMinute))->text()) == time(stopHour, stopMinute);
}

void RecordingSetupWizard::timedRecordOn(bool stopTimeInPlay)
{
    // Where no stop time is asked for on the page, one left from before that falls in the start
    // minute is not the user's answer to refuse here: timed recording stays off, as the summary
    // shows. Where it is asked for, the page refused it before anything changed.
    if (!stopTimeInPlay && m_store->timedTimesMeet())
        return;
    // The store composes the start and stop times from the four time fields when timed recording
    // is ticked. Already ticked, it is ticked anew, so the times just chosen here take effect
    // rather than the ones composed before.
    if (m_store->intOption(Opt::TimedRecord) == 1)
        setOn(m_store, Opt::TimedRecord, false);
    setOn(m_store, Opt::TimedRecord, true);
}

QString RecordingSetupWizard::sameTimesText()
{
    return QStringLiteral("The recording would start and stop at the same time. Please choose a different "
                          "start time or stop time.");
}

void RecordingSetupWizard::next2()
{
    const bool byTime = choice(QStringLiteral("optStopTime2"))->isChecked();
    if (byTime &&
        timesMeet("mk4", "mk5", field(QStringLiteral("mk7"))->text(), field(QStringLiteral("mk9"))->text())) {
        if (m_prompts)
            m_prompts->message(sameTimesText(), Prompts::Icon::Information);
        return;
    }
    copyFieldNamed("mk4");
    copyFieldNamed("mk5");
    for (int which = 0; which < 3; ++which) {
        const char *names[] = {"optStopTime2", "optStopSize2", "optStopLength2"};
        if (choice(QString::fromLatin1(names[which]))->isChecked())
            page2Stop(which, Choice::Apply);
    }
    applyAutosaveAnswer(StartStopPage);
    timedRecordOn(byTime);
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
    // 1. An unattended run saves every take.
    setOn(m_store, Opt::Autosave, true);
    // 2. The stop times are left as they are; the start time is the one on the page.
    if (m_manualStart->isChecked()) {
        setOn(m_store, Opt::TimedRecord, false);
    } else {
        copyFieldNamed("mk1");
        copyFieldNamed("mk2");
        timedRecordOn(false);
    }
    // 3. The autostop the page asks for.
    if (choice(QStringLiteral("optBySize4"))->isChecked())
        page4BySize(Choice::Apply);
    else if (choice(QStringLiteral("optByLength4"))->isChecked())
        page4ByLength(Choice::Apply);
    // 4. The run is armed.
    setOn(m_store, Opt::Unattended, true);
    // 5. The count and the autostop's size and length from their fields.
    for (const char *mk : {"mk10", "mk11", "mk3", "mk3"})
        copyFieldNamed(mk);
    // 6. On to the summary.
    showPage(ProfilePage);
}

void RecordingSetupWizard::next5()
{
    const char *names[] = {"optStopLength5", "optStopSize5", "optStopTime5"};
    for (int which = 0; which < 3; ++which) {
        if (choice(QString::fromLatin1(names[which]))->isChecked())
            page5Stop(which, Choice::Apply);
    }
    applyAutosaveAnswer(StopOnlyPage);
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
    // The Options window may have changed options meanwhile.
    showOptionsInFields(Refresh::Changed);
    // The default stop choices are not selected again here: coming back from the directory
    // window (or the Options window) would replace the stop condition the user just chose.
}

void RecordingSetupWizard::loadExistingProfile()
{
    RecordingProfile::loadExistingProfile(m_store, m_prompts);
    showAutosaveDir();
    showOptionsInFields(Refresh::All);
    fillProfile();
}

void RecordingSetupWizard::fillProfile()
{
    auto status = [](SummaryRow &row, bool on) {
        row.status->setText(on ? QStringLiteral("ENABLED") : QStringLiteral("DISABLED"));
        QPalette pal = row.status->palette();
        pal.setColor(QPalette::WindowText, QColor::fromRgb(on ? EnabledWordColor : DisabledWordColor));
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
