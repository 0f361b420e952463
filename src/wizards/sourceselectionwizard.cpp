/*
 * Runs a three-page source wizard. Page S asks whether to record from a microphone or from another
 * source and switches to page M or page O. Each of those pages has mixer steps, red buttons that
 * open screenshot windows, a box of inputs and a footer with Finish. Both pages share one
 * sound-sources object, created the first time either page needs it. Each page has its own
 * MixerLauncher, whose failure reveals only that page's "Get" button. fitHeight runs after
 * building and after each page switch so wrapped text is never clipped.
 */
#include "wizards/sourceselectionwizard.h"

#include "controls/chameleonbutton.h"
#include "controls/systemcolors.h"

#include "platform/audio/soundplayer.h"
#include "platform/audio/soundsources.h"
#include "platform/desktop/desktopservices.h"
#include "platform/desktop/mixerlauncher.h"
#include "platform/desktop/prompts.h"
#include "wizards/inputlist.h"
#include "wizards/testsound.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The red buttons are square, this many pixels on each side.
constexpr int kRedButtonSize = 25;
// Starting width; fitHeight computes the needed height at this width.
constexpr int kWidth = 620;

QLabel *textLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // The texts are shown as written: "Options>Properties" is no markup.
    label->setTextFormat(Qt::PlainText);
    // Word wrap lets long texts break inside their grid cell instead of widening the window beyond
    // its width.
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

} // namespace

SourceSelectionWizard::SourceSelectionWizard(const SourceWizardServices &services,
                                             ScreenshotWindows *screenshots, QWidget *parent)
    : QWidget(parent, Qt::Window), m_services(services), m_screenshots(screenshots)
{
    setObjectName(QStringLiteral("SourceSelectionWizard"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral(" Recording Source Selection Wizard"));

    // One launcher per page: footer ties each launcher's failure to its own page's "Get" button.
    m_mixerM = new MixerLauncher(this);
    m_mixerO = new MixerLauncher(this);

    m_pages = new QStackedWidget(this);
    m_pageS = buildPageS();
    m_pageM = buildPageM();
    m_pageO = buildPageO();
    // Pages are added in the order S, M, O, but currentPage compares widgets, so it does not
    // depend on this order.
    m_pages->addWidget(m_pageS);
    m_pages->addWidget(m_pageM);
    m_pages->addWidget(m_pageO);
    m_pages->setCurrentWidget(m_pageS);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    // Height 0 is only a start; fitHeight then grows the window to what the layout needs at 620
    // pixels.
    resize(kWidth, 0);
    fitHeight();
}

void SourceSelectionWizard::fitHeight()
{
    // Wrapped texts need the height they have at this width; a page never scrolls or clips them.
    const int wanted =
        layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width()) : sizeHint().height();
    // The height only grows, so going to a shorter page keeps the taller height. Without
    // height-for-width, the size hint's height is used.
    if (height() < wanted)
        resize(width(), wanted);
}

SourceSelectionWizard::~SourceSelectionWizard() = default;

QString SourceSelectionWizard::mixerFailureText()
{
    // Ends with the name MixerLauncher::program gives, the same name getMixerCaption puts on the
    // "Get" button this message points to.
    return QStringLiteral(
               "Could not open the Mixer. Please click the button on the bottom left to install ") +
           MixerLauncher::program();
}

QString SourceSelectionWizard::getMixerCaption()
{
    return QStringLiteral("Get ") + MixerLauncher::program();
}

SourceSelectionWizard::Page SourceSelectionWizard::currentPage() const
{
    // Any current widget other than page M or page O counts as page S.
    if (m_pages->currentWidget() == m_pageM)
        return Page::M;
    if (m_pages->currentWidget() == m_pageO)
        return Page::O;
    return Page::S;
}

QAbstractButton *SourceSelectionWizard::button(const QString &objectName) const
{
    // Finds any descendant button by object name, for example "openMixerO" or "finishM", or
    // returns null when there is none.
    return findChild<QAbstractButton *>(objectName);
}

InputList *SourceSelectionWizard::inputList(Page page) const
{
    // A list exists only after its page was shown with sound sources available. Page S never has
    // one, so it returns null.
    return page == Page::M ? m_listM : page == Page::O ? m_listO : nullptr;
}

MixerLauncher *SourceSelectionWizard::mixerLauncher(Page page) const
{
    return page == Page::M ? m_mixerM : page == Page::O ? m_mixerO : nullptr;
}

QAbstractButton *SourceSelectionWizard::addButton(const char *objectName, const QString &caption)
{
    auto *b = new chameleonButton(caption, 3, 1, this);
    b->setObjectName(QString::fromLatin1(objectName));
    // The accessible name drops '&' so a mnemonic marker is not read out: "&Finish" would be
    // spoken as "Finish".
    QString spoken = caption;
    spoken.remove(QLatin1Char('&'));
    b->setAccessibleName(spoken);
    b->setMinimumHeight(25);
    return b;
}

QAbstractButton *SourceSelectionWizard::redButton(const char *objectName, ScreenshotWindows::Shot shot)
{
    // No caption: the tooltip and the accessible name, both built from the shot's title, say what
    // the button opens.
    auto *b = new chameleonButton(QString(), 3, 2, this);
    b->setObjectName(QString::fromLatin1(objectName));
    b->setBackColor(SystemColors::rgb(255, 0, 0));
    b->setFixedSize(kRedButtonSize, kRedButtonSize);
    b->setToolTip(ScreenshotWindows::title(shot));
    b->setAccessibleName(QStringLiteral("Show the ") + ScreenshotWindows::title(shot));
    b->setHandPointer(true);
    // Each button captures its own shot by value; when the wizard was given no ScreenshotWindows,
    // a click does nothing.
    connect(b, &QAbstractButton::clicked, this, [this, shot] {
        if (m_screenshots)
            m_screenshots->show(shot);
    });
    return b;
}

QWidget *SourceSelectionWizard::buildPageS()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("pageS"));
    auto *layout = new QVBoxLayout(page);

    layout->addWidget(textLabel(
        QStringLiteral("This wizard will verify that your soundcard is setup to record. If you know how to "
                       "configure your soundcards mixer for recording you may exit this wizard, otherwise "
                       "please continue below..."),
        page));
    QAbstractButton *exit =
        addButton("exitWizard", QStringLiteral("I know how to setup my soundcard. Exit this wizard."));
    // Closing the window also deletes it, because of WA_DeleteOnClose.
    connect(exit, &QAbstractButton::clicked, this, &QWidget::close);
    layout->addWidget(exit, 0, Qt::AlignHCenter);

    auto *group = new QGroupBox(QStringLiteral("Select Which Source You Wish To Record"), page);
    auto *choices = new QGridLayout(group);
    // Column 0 stretches, so the explanations take the spare width and the choice buttons in
    // column 1 keep their own size.
    choices->setColumnStretch(0, 1);
    choices->addWidget(textLabel(QStringLiteral("Please select which source you wish to record:"), group), 0,
                       0, 1, 2);

    choices->addWidget(
        textLabel(QStringLiteral("Select if you are wishing to record directly through your Microphone"),
                  group),
        1, 0);
    QAbstractButton *microphone = addButton("microphone", QStringLiteral("Microphone"));
    connect(microphone, &QAbstractButton::clicked, this, &SourceSelectionWizard::showPageM);
    choices->addWidget(microphone, 1, 1);

    auto *other = new QVBoxLayout;
    other->addWidget(textLabel(
        QStringLiteral("Select if you are wishing to record from any source other than Microphone such as:"),
        group));
    for (const QString &line : {QStringLiteral("Internet Broadcasts"), QStringLiteral("Audio From Games"),
                                QStringLiteral("Streaming Media")}) {
        // The three examples are indented 16 pixels under their heading line.
        QLabel *item = textLabel(line, group);
        item->setIndent(16);
        other->addWidget(item);
    }
    choices->addLayout(other, 2, 0);
    QAbstractButton *otherSource = addButton("otherSource", QStringLiteral("Internet Broadcast / Other"));
    connect(otherSource, &QAbstractButton::clicked, this, &SourceSelectionWizard::showPageO);
    choices->addWidget(otherSource, 2, 1);

    layout->addWidget(group);
    layout->addStretch();
    return page;
}

QWidget *SourceSelectionWizard::footer(MixerLauncher *mixer, const char *getName, const char *finishName)
{
    auto *bar = new QWidget(this);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    QAbstractButton *get = addButton(getName, getMixerCaption());
    get->setToolTip(MixerLauncher::installPage().toString());
    // Hidden until this page's launcher reports failure. Its tooltip shows the install page
    // address it opens.
    get->hide();
    connect(get, &QAbstractButton::clicked, this,
            [this] { m_services.desktop->openUrl(MixerLauncher::installPage()); });
    QAbstractButton *finish = addButton(finishName, QStringLiteral("Finish"));
    connect(finish, &QAbstractButton::clicked, this, &QWidget::close);
    layout->addWidget(get);
    layout->addStretch();
    layout->addWidget(finish);

    // Only this page's button appears when its own launch fails.
    connect(mixer, &MixerLauncher::failed, this, [this, get] {
        // Each failure shows the message again; showing a button that is already visible changes
        // nothing.
        m_services.prompts->message(mixerFailureText(), Prompts::Icon::Information);
        get->show();
    });
    return bar;
}

QWidget *SourceSelectionWizard::buildPageM()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("pageM"));
    auto *layout = new QVBoxLayout(page);
    auto *grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    grid->setHorizontalSpacing(10);
    int row = 0;
    // Places an optional control in column 0 and its text in column 1 of the current row, then
    // moves to the next row. A null control leaves column 0 empty.
    auto add = [&](QWidget *control, const QString &text) {
        if (control)
            grid->addWidget(control, row, 0, Qt::AlignCenter);
        grid->addWidget(textLabel(text, page), row, 1);
        ++row;
    };

    add(nullptr, QStringLiteral("Please click the red buttons for more information."));
    QAbstractButton *open = addButton("openMixerM", QStringLiteral("Open Mixer"));
    // The button starts this page's own launcher, so a failure here only affects page M's footer.
    connect(open, &QAbstractButton::clicked, m_mixerM, &MixerLauncher::launch);
    add(open, QStringLiteral("Click the button to the left to open the recording panel."));
    add(redButton("sourceScreenshotM", ScreenshotWindows::Shot::MicrophoneSource),
        QStringLiteral("Ensure that ONLY the Mic checkbox is selected."));
    add(redButton("propertiesScreenshotM", ScreenshotWindows::Shot::MicrophoneProperties),
        QStringLiteral(" If you cannot see the Mic channel you may need to add it to your mixer panel by "
                       "selecting Options>Properties and enabling it's checkbox."));
    add(nullptr,
        QStringLiteral("Ensure this slider control for the Microphone is around half way up the scale. "
                       "You will need to adjust this later if your recording is too quiet or "
                       "distorted."));
    add(redButton("levelsScreenshotM", ScreenshotWindows::Shot::Levels),
        QStringLiteral("When you speak into your microphone,  you should now see the recording meters moving "
                       "on the interface. You can change your recording source / level at anytime in the "
                       "future by pressing the 'Mixer' button on the main interface. "));
    add(nullptr, QStringLiteral("You are now ready to record."));
    layout->addLayout(grid);

    // Left empty here: showInputs fills it the first time page M is shown, or hides it when no
    // inputs can be read.
    m_inputsM = new QGroupBox(QStringLiteral("Or choose the input right here"), page);
    m_inputsM->setObjectName(QStringLiteral("inputsM"));
    layout->addWidget(m_inputsM);
    layout->addStretch();
    layout->addWidget(footer(m_mixerM, "getMixerM", "finishM"));
    return page;
}

QWidget *SourceSelectionWizard::buildPageO()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("pageO"));
    auto *layout = new QVBoxLayout(page);
    auto *grid = new QGridLayout;
    grid->setColumnStretch(2, 1);
    grid->setHorizontalSpacing(10);
    int row = 0;
    // Three columns per row: a bold step number (skipped when the step is empty), an optional
    // control, and the text, which takes the spare width.
    auto add = [&](const QString &step, QWidget *control, const QString &text) {
        if (!step.isEmpty()) {
            QLabel *number = textLabel(step, page);
            QFont bold = number->font();
            bold.setBold(true);
            number->setFont(bold);
            grid->addWidget(number, row, 0, Qt::AlignCenter);
        }
        if (control)
            grid->addWidget(control, row, 1, Qt::AlignCenter);
        grid->addWidget(textLabel(text, page), row, 2);
        ++row;
    };

    add(QString(), nullptr,
        QStringLiteral("Please click the red buttons for a screenshot of the appropriate step."));
    QAbstractButton *open = addButton("openMixerO", QStringLiteral("Open Mixer"));
    connect(open, &QAbstractButton::clicked, m_mixerO, &MixerLauncher::launch);
    add(QStringLiteral("1"), open, QStringLiteral("Click the button to open the mixer panel."));
    add(QStringLiteral("2"), redButton("sourceScreenshotO", ScreenshotWindows::Shot::MixSource),
        QStringLiteral("Enable the checkbox for the 'Wave Out Mix' channel. Depending on your soundcard, the "
                       "Wave Out Mix' channel may also be labelled Mix, Mixer, PC Out, Stereo Mix or Wave"));
    add(QStringLiteral("2"), redButton("propertiesScreenshotO", ScreenshotWindows::Shot::MixProperties),
        QStringLiteral(
            "If you cannot see one of these channels you may need to add it to your mixer panel by "
            "selecting Options>Properties and enabling it's checkbox."));
    add(QStringLiteral("3"), nullptr,
        QStringLiteral("Ensure the slider control for this channel is around half way up the scale. You will "
                       "need to adjust this later if your recording is too quiet or distorted."));
    QAbstractButton *play = addButton("playTestSound", QStringLiteral("Play Test Sound"));
    connect(play, &QAbstractButton::clicked, this, [this] {
        // Without a sound player the click does nothing; the test sound's path is derived from the
        // program directory.
        if (m_services.soundPlayer)
            m_services.soundPlayer->play(TestSound::path(m_services.programDir));
    });
    add(QStringLiteral("4"), play, QStringLiteral("Click the button to play the test sound."));
    add(QStringLiteral("4"), redButton("levelsScreenshotO", ScreenshotWindows::Shot::Levels),
        QStringLiteral("You should now see the recording meters moving on the top right of the main "
                       "interface. You can change your recording source / level at anytime in the future by "
                       "pressing the 'Mixer' button on the main interface. "));
    layout->addLayout(grid);

    m_inputsO = new QGroupBox(QStringLiteral("Or choose the input right here"), page);
    m_inputsO->setObjectName(QStringLiteral("inputsO"));
    layout->addWidget(m_inputsO);
    layout->addStretch();
    layout->addWidget(footer(m_mixerO, "getMixerO", "finishO"));
    return page;
}

void SourceSelectionWizard::showPageM()
{
    // Filling or hiding the inputs box comes before the switch and the refit, so fitHeight
    // measures the page with its final contents.
    showInputs(Page::M);
    m_pages->setCurrentWidget(m_pageM);
    fitHeight();
}

void SourceSelectionWizard::showPageO()
{
    // The same order as showPageM, for page O's inputs box.
    showInputs(Page::O);
    m_pages->setCurrentWidget(m_pageO);
    fitHeight();
}

void SourceSelectionWizard::showInputs(Page page)
{
    QGroupBox *group = page == Page::M ? m_inputsM : m_inputsO;
    // A reference to the member, so assigning the new list below stores it in m_listM or m_listO.
    InputList *&list = page == Page::M ? m_listM : m_listO;
    // Once a page has its list, later calls return at once and the list is never rebuilt.
    if (list)
        return;
    // With no sound-sources factory, the box is hidden and the page shows only its steps.
    if (!m_services.soundSources) {
        group->hide();
        return;
    }
    // The server is asked only once a page needs its inputs: leaving at page S costs nothing.
    if (!m_sources) {
        // The factory's result is released and reparented to the wizard, so it lives as long as
        // the wizard and is shared by both pages' lists.
        m_sources = m_services.soundSources().release();
        // A null result hides this page's box and leaves m_sources null, so the other page asks
        // the factory again when it is shown.
        if (!m_sources) {
            group->hide();
            return;
        }
        m_sources->setParent(this);
    }
    auto *layout = new QVBoxLayout(group);
    layout->addWidget(textLabel(
        page == Page::M
            ? QStringLiteral(
                  "Vorlin records from the input marked \u201cIn use\u201d. Speak into your "
                  "microphone: the bar of the input that hears you moves. \u201cUse this input\u201d "
                  "makes Vorlin record from another one.")
            : QStringLiteral("Vorlin records from the input marked \u201cIn use\u201d. To record what this "
                             "computer plays, use the \u201cSound of:\u201d input of the output you listen "
                             "on, then play the test sound: its bar moves."),
        group));
    list = new InputList(
        m_sources, page == Page::M ? InputList::Order::InputsFirst : InputList::Order::MonitorsFirst, group);
    // Distinct object names let each page's list be found by name, for example with findChild.
    list->setObjectName(page == Page::M ? QStringLiteral("inputListM") : QStringLiteral("inputListO"));
    layout->addWidget(list);
}
