#include "options/optionsformstate.h"

#include "options/optionsstore.h"
#include "options/qualitytables.h"
#include "options/timedrecording.h"

namespace {

const QString Spinners[] = {QStringLiteral("ud1"), QStringLiteral("ud2"), QStringLiteral("ud3"),
                            QStringLiteral("ud4")};
const OptionKey TimeFields[] = {Opt::TimedStartHour, Opt::TimedStartMinute, Opt::TimedStopHour,
                                Opt::TimedStopMinute};

int spinnerIndex(const QString &control)
{
    for (int i = 0; i < 4; ++i) {
        if (control == Spinners[i])
            return i;
    }
    return -1;
}

// The controls whose shown state an option stands behind.
QStringList controlsOf(OptionKey key)
{
    switch (key) {
    case Opt::AutostopBySize:
    case Opt::AutostopSizeMB:
        return {QStringLiteral("HScroll100"), QStringLiteral("Label700")};
    case Opt::AutostopByLength:
    case Opt::AutostopLengthMin:
        return {QStringLiteral("HScroll200"), QStringLiteral("Label900")};
    case Opt::UnattendedCount:
        return {QStringLiteral("UpDown1"), QStringLiteral("Label22")};
    case Opt::AutosaveDir:
        return {QStringLiteral("Dir1"), QStringLiteral("Label24")};
    case Opt::AutosaveDrive:
        return {QStringLiteral("Drive1")};
    case Opt::AutoConvertMp3:
        return {QStringLiteral("Check3")};
    case Opt::RecordingQuality:
        return {QStringLiteral("cbxformat")};
    case Opt::ColorScheme:
        return {QStringLiteral("cbxformat2")};
    case Opt::MeterColor:
        return {QStringLiteral("Combo2")};
    case Opt::Mp3Quality:
        return {QStringLiteral("cmbBitrate")};
    default:
        return {};
    }
}

QStringList everyControl()
{
    QStringList all;
    for (OptionKey key : allOptionKeys())
        all << controlsOf(key);
    all << QStringList(std::begin(Spinners), std::end(Spinners)) << QStringLiteral("Text1");
    all.removeDuplicates();
    return all;
}

} // namespace

OptionsFormState::OptionsFormState(OptionsStore *store, QObject *parent) : QObject(parent), m_store(store)
{
    connect(store, &OptionsStore::optionChanged, this, &OptionsFormState::optionChanged);
    connect(store, &OptionsStore::loadStarted, this, [this] {
        // A new Options window: spinners at 0, nothing typed.
        std::fill(std::begin(m_spinner), std::end(m_spinner), 0);
        m_typedQuality.reset();
    });
    // The load put options back quietly before its rules ran: everything may have changed.
    connect(store, &OptionsStore::settled, this, [this] { emitChanged(everyControl()); });
    connect(store->timedRecording(), &TimedRecording::Text1Changed, this,
            [this] { emit controlChanged(QStringLiteral("Text1")); });
}

void OptionsFormState::emitChanged(const QStringList &controls)
{
    for (const QString &control : controls)
        emit controlChanged(control);
}

void OptionsFormState::optionChanged(OptionKey key)
{
    // A pick in the quality list replaces what was typed into it.
    if (key == Opt::RecordingQuality && !m_typing)
        m_typedQuality.reset();
    emitChanged(controlsOf(key));
}

QString OptionsFormState::labelText(const QString &control) const
{
    if (control == QLatin1String("Label700"))
        return QString::number(m_store->autostopSizeMB());
    if (control == QLatin1String("Label900"))
        return QString::number(m_store->autostopLengthMinutes());
    if (control == QLatin1String("Label22"))
        return QString::number(m_store->unattendedCount());
    if (control == QLatin1String("Label24"))
        return m_store->publishedAutosaveDir();
    if (control == QLatin1String("Text1"))
        return m_store->timedRecording()->Text1();
    return {};
}

bool OptionsFormState::isControlEnabled(const QString &control) const
{
    if (control == QLatin1String("HScroll100") || control == QLatin1String("Label700"))
        return m_store->intOption(Opt::AutostopBySize) == 1;
    if (control == QLatin1String("HScroll200") || control == QLatin1String("Label900"))
        return m_store->intOption(Opt::AutostopByLength) == 1;
    if (control == QLatin1String("Check3"))
        return m_store->intOption(Opt::AutoConvertMp3) == 1;
    return true;
}

QStringList OptionsFormState::listItems(const QString &control) const
{
    if (control == QLatin1String("cbxformat"))
        return m_store->optionChoices(Opt::RecordingQuality);
    if (control == QLatin1String("cbxformat2"))
        return m_store->optionChoices(Opt::ColorScheme);
    if (control == QLatin1String("Combo2"))
        return m_store->optionChoices(Opt::MeterColor);
    if (control == QLatin1String("cmbBitrate"))
        return QualityTables::mp3Entries();
    if (control == QLatin1String("Drive1"))
        return m_store->drives();
    return {};
}

int OptionsFormState::listIndex(const QString &control) const
{
    if (control == QLatin1String("cbxformat"))
        return m_store->intOption(Opt::RecordingQuality);
    if (control == QLatin1String("cbxformat2"))
        return m_store->intOption(Opt::ColorScheme);
    if (control == QLatin1String("Combo2"))
        return m_store->intOption(Opt::MeterColor);
    if (control == QLatin1String("cmbBitrate"))
        return int(QualityTables::mp3Entries().indexOf(m_store->textOption(Opt::Mp3Quality)));
    if (control == QLatin1String("Drive1"))
        return int(m_store->drives().indexOf(m_store->textOption(Opt::AutosaveDrive)));
    return -1;
}

QString OptionsFormState::listText(const QString &control) const
{
    if (control == QLatin1String("cbxformat")) {
        if (m_typedQuality)
            return *m_typedQuality;
        return m_store->optionChoices(Opt::RecordingQuality).value(m_store->intOption(Opt::RecordingQuality));
    }
    if (control == QLatin1String("cbxformat2"))
        return m_store->optionChoices(Opt::ColorScheme).value(m_store->intOption(Opt::ColorScheme));
    if (control == QLatin1String("Combo2"))
        return m_store->optionChoices(Opt::MeterColor).value(m_store->intOption(Opt::MeterColor));
    if (control == QLatin1String("cmbBitrate"))
        return m_store->textOption(Opt::Mp3Quality);
    if (control == QLatin1String("Drive1"))
        return m_store->textOption(Opt::AutosaveDrive);
    if (control == QLatin1String("Dir1"))
        return m_store->publishedAutosaveDir();
    return {};
}

void OptionsFormState::chooseMp3Quality(const QString &entry)
{
    if (m_store->trySetOption(Opt::Mp3Quality, entry))
        m_store->updateEncoderPreset();
}

void OptionsFormState::typeListText(const QString &control, const QString &text)
{
    if (control == QLatin1String("cmbBitrate")) {
        m_store->setOption(Opt::Mp3Quality, text);
    } else if (control == QLatin1String("cbxformat")) {
        // Typing leaves no row selected; the format in force stays. The text is in place before
        // the store reports the change, so the list shows it from then on.
        m_typedQuality = text;
        m_typing = true;
        m_store->setOption(Opt::RecordingQuality, -1);
        m_typing = false;
    }
}

int OptionsFormState::spinnerValue(const QString &control) const
{
    const int i = spinnerIndex(control);
    if (i >= 0)
        return m_spinner[i];
    if (control == QLatin1String("UpDown1"))
        return m_store->unattendedCount();
    return 0;
}

bool OptionsFormState::setSpinnerValue(const QString &control, int value)
{
    if (control == QLatin1String("UpDown1"))
        return m_store->trySetOption(Opt::UnattendedCount, value);
    const int i = spinnerIndex(control);
    if (i < 0)
        return false;
    const int max = (i % 2 == 0) ? 23 : 59;
    if (value < 0 || value > max)
        return false;
    if (m_spinner[i] == value)
        return true;
    m_spinner[i] = value;
    m_store->setOption(Opt::TimedRecord, 0);
    m_store->setOption(TimeFields[i], QString::number(value));
    // Only the moved field's part of the times is composed now; the others follow when timed
    // recording is ticked again or at the next load.
    TimedRecording *timed = m_store->timedRecording();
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
    emit controlChanged(Spinners[i]);
    return true;
}
