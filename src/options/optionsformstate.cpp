/*
 * Answers what each Options-window control should show (label text, enabled state, list items,
 * selected row, list text, spinner value) by reading the OptionsStore, and turns the store's
 * option changes into controlChanged for the controls behind them. It holds only what the store
 * does not keep: the four timed-record spinner values and the text typed into the quality list.
 * Both are reset when a load starts. When the load settles every control is announced, and moving
 * a spinner writes its time option and passes the field to TimedRecording.
 */
#include "options/optionsformstate.h"

#include "options/optionsstore.h"
#include "options/qualitytables.h"
#include "options/timedrecording.h"

namespace {

using C = OptionsControl;

// Start hour, start minute, stop hour, stop minute, matching TimeFields index by index. Even
// indices are hours and odd ones minutes.
constexpr OptionsControl Spinners[] = {C::ud1, C::ud2, C::ud3, C::ud4};
const OptionKey TimeFields[] = {Opt::TimedStartHour, Opt::TimedStartMinute, Opt::TimedStopHour,
                                Opt::TimedStopMinute};

// Returns -1 for any control that is not one of the four spinners.
int spinnerIndex(OptionsControl control)
{
    for (int i = 0; i < 4; ++i) {
        if (control == Spinners[i])
            return i;
    }
    return -1;
}

// The controls whose shown state an option stands behind.
QList<OptionsControl> controlsOf(OptionKey key)
{
    switch (key) {
    case Opt::AutostopBySize:
    case Opt::AutostopSizeMB:
        return {C::HScroll100, C::Label700};
    case Opt::AutostopByLength:
    case Opt::AutostopLengthMin:
        return {C::HScroll200, C::Label900};
    case Opt::UnattendedCount:
        return {C::UpDown1, C::Label22};
    case Opt::AutosaveDir:
        return {C::Dir1, C::Label24};
    case Opt::AutosaveDrive:
        return {C::Drive1};
    case Opt::AutoConvertMp3:
        return {C::Check3};
    case Opt::RecordingQuality:
        return {C::cbxformat};
    case Opt::ColorScheme:
        return {C::cbxformat2};
    case Opt::MeterColor:
        return {C::Combo2};
    case Opt::Mp3Quality:
        return {C::cmbBitrate};
    default:
        return {};
    }
}

// Lists the controls of every key once each; AutostopBySize and AutostopSizeMB both give
// HScroll100, which is added only once. The spinners and Text1 are appended because no key maps to
// them.
QList<OptionsControl> everyControl()
{
    QList<OptionsControl> all;
    for (OptionKey key : allOptionKeys()) {
        for (OptionsControl control : controlsOf(key)) {
            if (!all.contains(control))
                all << control;
        }
    }
    all << QList<OptionsControl>(std::begin(Spinners), std::end(Spinners)) << C::Text1;
    return all;
}

} // namespace

OptionsFormState::OptionsFormState(OptionsStore *store, QObject *parent) : QObject(parent), m_store(store)
{
    // Every option change is routed through optionChanged below, so the quality text rule applies
    // to each one.
    connect(store, &OptionsStore::optionChanged, this, &OptionsFormState::optionChanged);
    connect(store, &OptionsStore::loadStarted, this, [this] {
        // A new Options window: spinners at 0, nothing typed.
        std::fill(std::begin(m_spinner), std::end(m_spinner), 0);
        m_typedQuality.reset();
    });
    // The load put options back quietly before its rules ran: everything may have changed.
    connect(store, &OptionsStore::settled, this, [this] { emitChanged(everyControl()); });
    connect(store->timedRecording(), &TimedRecording::Text1Changed, this,
            [this] { emit controlChanged(C::Text1); });
}

void OptionsFormState::emitChanged(const QList<OptionsControl> &controls)
{
    for (OptionsControl control : controls)
        emit controlChanged(control);
}

void OptionsFormState::optionChanged(OptionKey key)
{
    // A pick in the quality list replaces what was typed into it.
    if (key == Opt::RecordingQuality && !m_typing)
        m_typedQuality.reset();
    emitChanged(controlsOf(key));
}

// Controls not listed here have no label text and get an empty string.
QString OptionsFormState::labelText(OptionsControl control) const
{
    if (control == C::Label700)
        return QString::number(m_store->autostopSizeMB());
    if (control == C::Label900)
        return QString::number(m_store->autostopLengthMinutes());
    if (control == C::Label22)
        return QString::number(m_store->unattendedCount());
    if (control == C::Label24)
        return m_store->publishedAutosaveDir();
    if (control == C::Text1)
        return m_store->timedRecording()->Text1();
    return {};
}

// Any control not listed here counts as enabled.
bool OptionsFormState::isControlEnabled(OptionsControl control) const
{
    if (control == C::HScroll100 || control == C::Label700)
        return m_store->intOption(Opt::AutostopBySize) == 1;
    if (control == C::HScroll200 || control == C::Label900)
        return m_store->intOption(Opt::AutostopByLength) == 1;
    if (control == C::Check3)
        return m_store->intOption(Opt::AutoConvertMp3) == 1;
    return true;
}

QStringList OptionsFormState::listItems(OptionsControl control) const
{
    if (control == C::cbxformat)
        return m_store->optionChoices(Opt::RecordingQuality);
    if (control == C::cbxformat2)
        return m_store->optionChoices(Opt::ColorScheme);
    if (control == C::Combo2)
        return m_store->optionChoices(Opt::MeterColor);
    if (control == C::cmbBitrate)
        return QualityTables::mp3Entries();
    if (control == C::Drive1)
        return m_store->drives();
    return {};
}

int OptionsFormState::listIndex(OptionsControl control) const
{
    if (control == C::cbxformat)
        return m_store->intOption(Opt::RecordingQuality);
    if (control == C::cbxformat2)
        return m_store->intOption(Opt::ColorScheme);
    if (control == C::Combo2)
        return m_store->intOption(Opt::MeterColor);
    // A stored MP3 quality that is no entry of the table, such as typed text, gives -1, meaning no
    // row.
    if (control == C::cmbBitrate)
        return int(QualityTables::mp3Entries().indexOf(m_store->textOption(Opt::Mp3Quality)));
    if (control == C::Drive1)
        return int(m_store->drives().indexOf(m_store->textOption(Opt::AutosaveDrive)));
    return -1;
}

QString OptionsFormState::listText(OptionsControl control) const
{
    if (control == C::cbxformat) {
        if (m_typedQuality)
            return *m_typedQuality;
        // value() gives an empty string for an index of -1 or one past the choices, so a cleared
        // selection shows no text.
        return m_store->optionChoices(Opt::RecordingQuality).value(m_store->intOption(Opt::RecordingQuality));
    }
    if (control == C::cbxformat2)
        return m_store->optionChoices(Opt::ColorScheme).value(m_store->intOption(Opt::ColorScheme));
    if (control == C::Combo2)
        return m_store->optionChoices(Opt::MeterColor).value(m_store->intOption(Opt::MeterColor));
    if (control == C::cmbBitrate)
        return m_store->textOption(Opt::Mp3Quality);
    if (control == C::Drive1)
        return m_store->textOption(Opt::AutosaveDrive);
    if (control == C::Dir1)
        return m_store->publishedAutosaveDir();
    return {};
}

void OptionsFormState::chooseMp3Quality(const QString &entry)
{
    // The encoder preset is recomputed only when the store accepts the entry.
    if (m_store->trySetOption(Opt::Mp3Quality, entry))
        m_store->updateEncoderPreset();
}

void OptionsFormState::typeListText(OptionsControl control, const QString &text)
{
    if (control == C::cmbBitrate) {
        // A typed bitrate is stored as typed; no preset update is made here.
        m_store->setOption(Opt::Mp3Quality, text);
    } else if (control == C::cbxformat) {
        // Typing leaves no row selected; the format in force stays. The text is in place before
        // the store reports the change, so the list shows it from then on.
        m_typedQuality = text;
        // m_typing stops optionChanged from dropping the typed text while the store reports the
        // change of RecordingQuality.
        m_typing = true;
        m_store->setOption(Opt::RecordingQuality, -1);
        m_typing = false;
    }
}

int OptionsFormState::spinnerValue(OptionsControl control) const
{
    const int i = spinnerIndex(control);
    if (i >= 0)
        return m_spinner[i];
    if (control == C::UpDown1)
        return m_store->unattendedCount();
    return 0;
}

bool OptionsFormState::setSpinnerValue(OptionsControl control, int value)
{
    // The unattended count is checked by the store, not against a range here.
    if (control == C::UpDown1)
        return m_store->trySetOption(Opt::UnattendedCount, value);
    const int i = spinnerIndex(control);
    if (i < 0)
        return false;
    // Hours run 0 to 23 and minutes 0 to 59, so ud2 set to 60 is refused and nothing changes.
    const int max = (i % 2 == 0) ? 23 : 59;
    if (value < 0 || value > max)
        return false;
    // An unchanged value succeeds without touching the store or sending a signal.
    if (m_spinner[i] == value)
        return true;
    m_spinner[i] = value;
    // Moving any spinner unticks timed recording before the time is written.
    m_store->setOption(Opt::TimedRecord, 0);
    m_store->setOption(TimeFields[i], QString::number(value));
    // Only the moved field's part of the times is composed now; the others follow when timed
    // recording is ticked again or at the next load.
    TimedRecording *timed = m_store->timedRecording();
    // The field is read back from the store, so TimedRecording gets the text the store kept.
    const QString field = m_store->textOption(TimeFields[i]);
    switch (i) {
    case 0:
        timed->setStartHour(field);
        break;
    case 1:
        timed->setStartMinute(field);
        break;
    case 2:
        timed->setStopHour(field);
        break;
    default:
        timed->setStopMinute(field);
        break;
    }
    // Only the moved spinner is announced.
    emit controlChanged(Spinners[i]);
    return true;
}
