/*
 * Shows one row per input from SoundSources: a level bar, the input's label, and either a Use
 * button or an In use mark for the default input. Rows are rebuilt from scratch whenever the
 * sources emit changed, and after each rebuild m_shown and m_rowWidgets match index for index,
 * which updateLevels relies on. A timer started on show and stopped on hide polls each input's
 * level, and each bar falls back gradually after a peak. A failed switch of the default input is
 * reported in the status label below the rows.
 */
#include "wizards/inputlist.h"

#include "controls/chameleonbutton.h"
#include "platform/namedtimer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The bar falls back slowly after a peak, so that a short sound is seen.
constexpr float kFallPerTick = 0.8f;

} // namespace

InputList::InputList(SoundSources *sources, Order order, QWidget *parent)
    : QWidget(parent), m_sources(sources), m_order(order), m_rows(new QVBoxLayout),
      m_status(new QLabel(this)), m_levelTimer(makeNamedTimer(this, "levelTimer", LevelIntervalMs, false, &InputList::updateLevels))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(2);
    layout->addLayout(m_rows);
    m_status->setObjectName(QStringLiteral("inputStatus"));
    m_status->setWordWrap(true);
    layout->addWidget(m_status);

    connect(m_sources, &SoundSources::changed, this, &InputList::rebuild);
    rebuild();
}

QString InputList::label(const SoundSources::Input &input)
{
    // A monitor is labelled after monitorOf when that is set, else after its description. Any
    // other input uses its description and falls back to its raw name.
    if (input.isMonitor)
        return QStringLiteral("Sound of: ") +
               (input.monitorOf.isEmpty() ? input.description : input.monitorOf);
    return input.description.isEmpty() ? input.name : input.description;
}

QWidget *InputList::row(int index) const
{
    // An index out of range gives nullptr.
    return index >= 0 && index < m_rowWidgets.size() ? m_rowWidgets[index].widget : nullptr;
}

QString InputList::statusText() const
{
    return m_status->text();
}

void InputList::rebuild()
{
    // A row's button may be the one being clicked right now: its row goes once the click is over.
    for (const Row &r : std::as_const(m_rowWidgets)) {
        // Hiding the old rows and taking them out of the layout keeps them from being drawn or
        // laid out while they wait for deletion.
        r.widget->hide();
        m_rows->removeWidget(r.widget);
        r.widget->deleteLater();
    }
    m_rowWidgets.clear();

    m_shown = m_sources->inputs();
    // stable_sort keeps the sources' order within each group. The comparator puts a before b only
    // when a is in the wanted group and b is not, so MonitorsFirst puts every monitor ahead of the
    // other inputs, and the other order puts them after.
    std::stable_sort(m_shown.begin(), m_shown.end(),
                     [this](const SoundSources::Input &a, const SoundSources::Input &b) {
                         const bool wanted = m_order == Order::MonitorsFirst;
                         return a.isMonitor == wanted && b.isMonitor != wanted;
                     });

    const QString current = m_sources->defaultInput();
    for (const SoundSources::Input &input : std::as_const(m_shown)) {
        auto *widget = new QWidget(this);
        auto *line = new QHBoxLayout(widget);
        line->setContentsMargins(0, 0, 0, 0);

        auto *level = new QProgressBar(widget);
        level->setObjectName(QStringLiteral("level"));
        level->setRange(0, 100);
        level->setValue(0);
        level->setTextVisible(false);
        level->setFixedSize(64, 10);
        level->setAccessibleName(QStringLiteral("Level of ") + label(input));

        auto *name = new QLabel(label(input), widget);
        name->setObjectName(QStringLiteral("inputName"));
        name->setTextFormat(Qt::PlainText);
        name->setToolTip(input.name);

        auto *use = new chameleonButton(QStringLiteral("Use this input"), 3, 1, widget);
        use->setObjectName(QStringLiteral("useInput"));
        use->setAccessibleName(QStringLiteral("Use this input: ") + label(input));
        auto *inUse = new QLabel(QStringLiteral("\u2714 In use"), widget);
        inUse->setObjectName(QStringLiteral("inUse"));
        inUse->setAlignment(Qt::AlignCenter);
        // The In use mark is as wide as the button it replaces, so the columns line up whichever
        // of the two a row shows.
        inUse->setMinimumWidth(use->sizeHint().width());

        // Rows are matched by name against defaultInput(); when no name matches, every row shows
        // its Use button.
        const bool isCurrent = input.name == current;
        use->setVisible(!isCurrent);
        inUse->setVisible(isCurrent);
        if (isCurrent) {
            QFont bold = name->font();
            bold.setBold(true);
            name->setFont(bold);
        }
        // The name is copied into the handler, so a click does not depend on m_shown, which the
        // next rebuild replaces.
        const QString inputName = input.name;
        connect(use, &QAbstractButton::clicked, this, [this, inputName] { useInput(inputName); });

        line->addWidget(level);
        line->addWidget(name, 1);
        line->addWidget(use);
        line->addWidget(inUse);
        m_rows->addWidget(widget);
        // The shown level starts at 0, so each new row's bar rises from empty.
        m_rowWidgets.append({widget, level, 0.0f});
    }

    // An unavailable server takes precedence over an empty list, and the label is hidden whenever
    // it has no text.
    if (!m_sources->isAvailable())
        m_status->setText(QStringLiteral("The sound server did not answer, so its inputs cannot be listed."));
    else if (m_shown.isEmpty())
        m_status->setText(QStringLiteral("The sound server has no inputs."));
    else
        m_status->clear();
    m_status->setVisible(!m_status->text().isEmpty());
}

void InputList::updateLevels()
{
    // Bounded by both lists as a guard, although a rebuild leaves them the same length.
    for (int i = 0; i < m_rowWidgets.size() && i < m_shown.size(); ++i) {
        Row &r = m_rowWidgets[i];
        // The bar shows the larger of the new level and the last shown value times 0.8. After a
        // peak of 1.0 followed by silence it shows 0.8, then 0.64, then 0.512, one step per tick.
        r.shown = std::max(m_sources->takeLevel(m_shown[i].name), r.shown * kFallPerTick);
        // Shown on a decibel scale from -60 dB, as mixers do: a quiet input still moves its bar.
        const float db = r.shown > 0.001f ? 20.0f * std::log10(r.shown) : -60.0f;
        // A shown level of 0.001 or less counts as -60 dB, an empty bar. For example, 0.1 is -20
        // dB, and (-20 + 60) / 60 ≈ 0.667 gives 67; a level of 1.0 is 0 dB and gives 100.
        r.level->setValue(int(std::lround(std::clamp((db + 60.0f) / 60.0f, 0.0f, 1.0f) * 100.0f)));
    }
}

void InputList::useInput(const QString &name)
{
    // On success the status label is left as it is.
    if (!m_sources->setDefaultInput(name)) {
        m_status->setText(QStringLiteral("The sound server did not take that input. Please try again, or "
                                         "choose it in the mixer."));
        m_status->setVisible(true);
    }
}

void InputList::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Each show turns level watching on and restarts the timer.
    m_sources->setLevelsWatched(true);
    m_levelTimer->start();
}

void InputList::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Hiding stops only the timer; the bars keep their last values until the next show.
    m_levelTimer->stop();
}
