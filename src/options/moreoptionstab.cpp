/*
 * Builds the More tab as five groups of widgets and keeps them in step with one LongRunSettings
 * value. reload() reads the values and show() puts them into the widgets, with m_showing set so
 * the signals those setters fire do not store anything. Each user change reaches store(), which
 * reads every widget at once, compares the result with m_values, and writes and announces only a
 * real change. The format note and the autosave example are rebuilt from the widgets' current
 * state, the example through the nextName callback.
 */
#include "options/moreoptionstab.h"

#include "platform/audio/compressedformat.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {

// Gives a widget an object name for tests and the accessibility tree, plus an accessible name that
// doubles as its tooltip. It returns the widget so that creating and naming fit in one expression.
template <typename W> W *named(W *widget, const char *objectName, const QString &accessibleName)
{
    widget->setObjectName(QString::fromLatin1(objectName));
    widget->setAccessibleName(accessibleName);
    widget->setToolTip(accessibleName);
    return widget;
}

// With keyboard tracking off, valueChanged fires only when typing ends (Enter or focus leaving),
// not on each keystroke. Typing 12 therefore stores 12 once, never 1 on the way.
QDoubleSpinBox *numberBox(const char *objectName, const QString &accessibleName, double low, double high,
                          int decimals, const QString &suffix)
{
    auto *box = named(new QDoubleSpinBox, objectName, accessibleName);
    box->setRange(low, high);
    box->setDecimals(decimals);
    box->setSuffix(suffix);
    box->setKeyboardTracking(false);
    return box;
}

} // namespace

MoreOptionsTab::MoreOptionsTab(UserSettings *settings, std::function<QString(const QString &)> nextName,
                               QWidget *parent)
    : QWidget(parent), m_settings(settings), m_nextName(std::move(nextName))
{
    setObjectName(QStringLiteral("MoreTab"));
    auto *v = new QVBoxLayout(this);

    auto *takes = new QGroupBox(QStringLiteral("Long takes"), this);
    auto *t = new QVBoxLayout(takes);
    // Widgets made without a parent are reparented to the group box when the layout adds them.
    m_largeTakes = named(new QCheckBox(QStringLiteral("Record on past 4 GB (the file is saved as RF64)")),
                         "LargeTakesAsRf64", QStringLiteral("Record on past 4 GB"));
    m_takeLog = named(new QCheckBox(QStringLiteral("Keep a log of every take (takes.log)")), "TakeLog",
                      QStringLiteral("Keep a log of every take"));
    m_preflight = named(new QCheckBox(QStringLiteral(
                            "Check a timed or unattended run when it is armed (space, folder, encoder, input)")),
                        "PreflightCheck", QStringLiteral("Check a timed or unattended run when it is armed"));
    t->addWidget(m_largeTakes);
    t->addWidget(m_takeLog);
    t->addWidget(m_preflight);
    m_preRoll = numberBox("PreRollSeconds", QStringLiteral("Pre-roll"), 0.0, 30.0, 1, QStringLiteral(" s"));
    // The special text replaces the minimum, so 0.0 s shows as "off".
    m_preRoll->setSpecialValueText(QStringLiteral("off"));
    auto *preRollRow = new QHBoxLayout;
    preRollRow->addWidget(new QLabel(QStringLiteral("Start each take with the input of the last"), takes));
    preRollRow->addWidget(m_preRoll);
    preRollRow->addStretch();
    t->addLayout(preRollRow);
    v->addWidget(takes);

    auto *silence = new QGroupBox(QStringLiteral("Silent input"), this);
    auto *s = new QFormLayout(silence);
    s->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    m_deadAir = named(new QCheckBox(QStringLiteral("Warn while recording when the input stays silent")),
                      "DeadAirWarning", QStringLiteral("Warn when the input stays silent"));
    m_threshold = numberBox("DeadAirThresholdDb", QStringLiteral("Silent below"), -96.0, 0.0, 1,
                            QStringLiteral(" dBFS"));
    // The delay reaches 86400 s, which is one day.
    m_delay = numberBox("DeadAirDelaySeconds", QStringLiteral("Silent for"), 0.5, 86400.0, 1, QStringLiteral(" s"));
    s->addRow(m_deadAir);
    s->addRow(QStringLiteral("Silent below:"), m_threshold);
    s->addRow(QStringLiteral("For:"), m_delay);
    // The two groups about the input's level, side by side.
    auto *levels = new QHBoxLayout;
    // The row holds only the silence group for now; the sound group joins it further down.
    levels->addWidget(silence);
    v->addLayout(levels);

    auto *sound = new QGroupBox(QStringLiteral("Record on sound"), this);
    auto *a = new QFormLayout(sound);
    a->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    auto *how = new QLabel(QStringLiteral("Armed with \"Record On Sound\" in the Record button's menu, the tray "
                                          "menu or Ctrl+L."),
                           sound);
    how->setObjectName(QStringLiteral("RecordOnSoundHow"));
    how->setWordWrap(true);
    m_soundThreshold = numberBox("SoundThresholdDb", QStringLiteral("Sound above"), -90.0, -1.0, 1,
                                 QStringLiteral(" dBFS"));
    // Two decimals, so the 0.02 s minimum can be shown and entered.
    m_soundStart = numberBox("SoundStartSeconds", QStringLiteral("Start after sound for"), 0.02, 10.0, 2,
                             QStringLiteral(" s"));
    m_soundStop = numberBox("SoundStopSeconds", QStringLiteral("Stop after silence for"), 0.1, 3600.0, 1,
                            QStringLiteral(" s"));
    a->addRow(how);
    a->addRow(QStringLiteral("Sound above:"), m_soundThreshold);
    a->addRow(QStringLiteral("Start after sound for:"), m_soundStart);
    a->addRow(QStringLiteral("Stop after silence for:"), m_soundStop);
    levels->addWidget(sound);

    auto *meter = new QGroupBox(QStringLiteral("Level meter"), this);
    auto *m = new QVBoxLayout(meter);
    m_dbScale = named(new QCheckBox(QStringLiteral("Show a dBFS scale under the bars")), "MeterDbScale",
                      QStringLiteral("Show a dBFS scale under the bars"));
    m->addWidget(m_dbScale);

    auto *files = new QGroupBox(QStringLiteral("Compressed files"), this);
    auto *f = new QFormLayout(files);
    f->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    m_format = named(new QComboBox, "CompressedFormat", QStringLiteral("Convert saved takes to"));
    // Each item carries its format as int data. show() and store() find the item by that data,
    // never by row, so the list order is free.
    for (const CompressedFormat format : {CompressedFormat::Mp3, CompressedFormat::Flac, CompressedFormat::Opus})
        m_format->addItem(CompressedFormats::name(format), int(format));
    m_formatNote = named(new QLabel(files), "CompressedFormatNote", QStringLiteral("About the format"));
    m_formatNote->setWordWrap(true);
    m_tagMp3 = named(new QCheckBox(QStringLiteral("Tag MP3 files with title, date and \"Vorlin\" (ID3v2)")),
                     "TagMp3Files", QStringLiteral("Tag MP3 files"));
    m_tagWav = named(new QCheckBox(QStringLiteral("Tag saved WAV files the same way (LIST/INFO chunk)")),
                     "TagWavFiles", QStringLiteral("Tag saved WAV files"));
    f->addRow(QStringLiteral("Convert saved takes to:"), m_format);
    f->addRow(m_formatNote);
    f->addRow(m_tagMp3);
    f->addRow(m_tagWav);
    v->addWidget(files);

    auto *names = new QGroupBox(QStringLiteral("Autosave names"), this);
    auto *n = new QVBoxLayout(names);
    m_pattern = named(new QLineEdit, "AutosaveNamePattern", QStringLiteral("Autosave name pattern"));
    m_pattern->setPlaceholderText(QStringLiteral("autosN (empty)"));
    auto *fields = new QLabel(QStringLiteral("%Y %m %d  %H %M %S: the take's start   %n: its number"), names);
    fields->setObjectName(QStringLiteral("PatternFields"));
    m_example = named(new QLabel(names), "NextAutosaveName", QStringLiteral("Next autosave name"));
    m_example->setTextInteractionFlags(Qt::TextSelectableByMouse);
    n->addWidget(m_pattern);
    n->addWidget(fields);
    n->addWidget(m_example);
    // The names group takes the spare width, while the meter group keeps its size at the top.
    auto *lastRow = new QHBoxLayout;
    lastRow->addWidget(names, 1);
    lastRow->addWidget(meter, 0, Qt::AlignTop);
    v->addLayout(lastRow);
    v->addStretch();

    // Every control leads to the same store(), which reads all the widgets, so it does not matter
    // which control fired.
    connect(m_format, &QComboBox::currentIndexChanged, this, &MoreOptionsTab::store);
    for (QCheckBox *box : {m_largeTakes, m_takeLog, m_preflight, m_deadAir, m_dbScale, m_tagMp3, m_tagWav})
        connect(box, &QCheckBox::toggled, this, &MoreOptionsTab::store);
    for (QDoubleSpinBox *box : {m_threshold, m_delay, m_preRoll, m_soundThreshold, m_soundStart, m_soundStop})
        connect(box, &QDoubleSpinBox::valueChanged, this, &MoreOptionsTab::store);
    // The example follows the typing; the pattern is kept when the typing is done.
    connect(m_pattern, &QLineEdit::textEdited, this, &MoreOptionsTab::showExample);
    // editingFinished comes on Enter or when focus leaves, so the pattern is written once per
    // edit, not per key.
    connect(m_pattern, &QLineEdit::editingFinished, this, &MoreOptionsTab::store);

    // reload() comes after the connects; show() blocks store() while it fills the widgets, so
    // nothing is written back at construction.
    reload();
}

void MoreOptionsTab::reload()
{
    // Without settings the tab shows the defaults of a fresh LongRunSettings.
    show(m_settings ? LongRunSettings::read(*m_settings) : LongRunSettings());
}

void MoreOptionsTab::show(const LongRunSettings &values)
{
    m_values = values;
    // Held across all the setters below, since each setChecked or setValue that changes a value
    // emits the signal tied to store().
    m_showing = true;
    m_largeTakes->setChecked(values.largeTakes);
    m_takeLog->setChecked(values.takeLog);
    m_preflight->setChecked(values.preflightCheck);
    m_preRoll->setValue(values.preRollSeconds);
    m_soundThreshold->setValue(values.soundThresholdDb);
    m_soundStart->setValue(values.soundStartSeconds);
    m_soundStop->setValue(values.soundStopSeconds);
    m_dbScale->setChecked(values.meterDbScale);
    m_deadAir->setChecked(values.deadAirWarning);
    m_threshold->setValue(values.deadAirThresholdDb);
    m_delay->setValue(values.deadAirDelaySeconds);
    // The threshold and delay are editable only while the warning is on; store() repeats this when
    // the box is toggled.
    m_threshold->setEnabled(values.deadAirWarning);
    m_delay->setEnabled(values.deadAirWarning);
    // findData gives -1 for a format not in the list, which leaves the combo with no selection.
    m_format->setCurrentIndex(m_format->findData(int(values.compressedFormat)));
    m_tagMp3->setChecked(values.tagMp3Files);
    m_tagWav->setChecked(values.tagWavFiles);
    // setText moves the cursor and clears the undo history, so it runs only when the stored
    // pattern differs from what the field holds.
    if (m_pattern->text() != values.autosaveNamePattern)
        m_pattern->setText(values.autosaveNamePattern);
    m_showing = false;
    showExample();
    showFormatNote();
}

void MoreOptionsTab::showFormatNote()
{
    // The format comes from the current item's data, not from its row.
    const auto format = CompressedFormat(m_format->currentData().toInt());
    QString note;
    switch (format) {
    case CompressedFormat::Mp3:
        note = QStringLiteral("Made by LAME with the preset of \"Select MP3 Quality\".");
        break;
    case CompressedFormat::Flac:
        note = QStringLiteral("Lossless. \"Select MP3 Quality\" sets how hard flac packs it: "
                              "Poor, Medium, Good, Best give level 0, 3, 5, 8.");
        break;
    case CompressedFormat::Opus:
        note = QStringLiteral("\"Select MP3 Quality\" sets the bitrate: Poor, Medium, Good, Best give "
                              "32, 64, 96, 160 kb/s (speech to music).");
        break;
    }
    const QString program = CompressedFormats::encoderName(format);
    // findExecutable searches the PATH. When the encoder is not found, the note adds the program
    // and the package to install. The check runs again on every show() and store(), so an install
    // is seen at the next change.
    if (QStandardPaths::findExecutable(program).isEmpty())
        note += QStringLiteral(" \"%1\" is not installed: install the package \"%2\".")
                    .arg(program, CompressedFormats::packageName(format));
    m_formatNote->setText(note);
}

void MoreOptionsTab::showExample()
{
    // With no callback, or an empty name from it, the label is cleared rather than left showing a
    // bare prefix.
    const QString name = m_nextName ? m_nextName(m_pattern->text()) : QString();
    m_example->setText(name.isEmpty() ? QString() : QStringLiteral("Next autosave: ") + name);
}

void MoreOptionsTab::store()
{
    // Changes made by show() itself are not user changes.
    if (m_showing)
        return;
    // Starting from m_values keeps any field this tab has no widget for.
    LongRunSettings values = m_values;
    values.largeTakes = m_largeTakes->isChecked();
    values.takeLog = m_takeLog->isChecked();
    values.preflightCheck = m_preflight->isChecked();
    values.preRollSeconds = m_preRoll->value();
    values.soundThresholdDb = m_soundThreshold->value();
    values.soundStartSeconds = m_soundStart->value();
    values.soundStopSeconds = m_soundStop->value();
    values.meterDbScale = m_dbScale->isChecked();
    values.deadAirWarning = m_deadAir->isChecked();
    values.deadAirThresholdDb = m_threshold->value();
    values.deadAirDelaySeconds = m_delay->value();
    values.autosaveNamePattern = m_pattern->text();
    values.compressedFormat = CompressedFormat(m_format->currentData().toInt());
    values.tagMp3Files = m_tagMp3->isChecked();
    values.tagWavFiles = m_tagWav->isChecked();
    // The note and the enabled state are refreshed even when nothing needs writing, such as a
    // format picked and picked back.
    showFormatNote();
    m_threshold->setEnabled(values.deadAirWarning);
    m_delay->setEnabled(values.deadAirWarning);
    // Nothing is written and changed() is not sent when the values are equal, for instance when
    // editingFinished comes with an unchanged pattern.
    if (values == m_values)
        return;
    if (m_settings)
        values.write(*m_settings, &m_values);
    m_values = values;
    // The example is rebuilt after m_values holds the new pattern.
    showExample();
    emit changed();
}
