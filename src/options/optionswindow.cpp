/*
 * Builds the non-modal Options dialog: nine option tabs plus a tab of further user settings, a
 * Close button, and a name for every control. Each control that changes something writes to
 * OptionsStore (ticks, sliders, lists, drive, folder, time fields) or to OptionsFormState
 * (spinners, typed list text, the MP3 quality pick), then calls sync(). sync() reads every value
 * back from the store and the form state while m_syncing is set, so the control signals raised by
 * those updates write nothing back. The store's optionChanged and settled signals, and the form
 * state's controlChanged, also run sync(); a change of Text1 only refreshes the clock box. Showing
 * the window refreshes the drives, fills the directory view and starts the clock; hiding stops the
 * clock; closing the window or pressing Close saves the options.
 */
#include "options/optionswindow.h"

#include "controls/chameleonbutton.h"
#include "controls/lcddisplay.h"
#include "controls/xpbs.h"
#include "core/statuspanel.h"
#include "options/directorylist.h"
#include "options/helppage.h"
#include "options/moreoptionstab.h"
#include "options/optionsformstate.h"
#include "options/optionsstore.h"
#include "options/recordingprofile.h"
#include "options/timedrecording.h"
#include "platform/bgrcolor.h"
#include "platform/desktop/desktopservices.h"
#include "platform/desktop/prompts.h"
#include "platform/desktop/usersettings.h"
#include "platform/desktop/windowfront.h"
#include "platform/publisher.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The four timed-record options in field order: start hour, start minute, stop hour, stop minute.
// Index i matches m_mk[i], m_ud[i] and TimeSpinners[i]; even indexes are hours and odd ones
// minutes.
const OptionKey TimeFields[4] = {Opt::TimedStartHour, Opt::TimedStartMinute, Opt::TimedStopHour,
                                 Opt::TimedStopMinute};

// A plain caption with no object name, so it is not in m_controls and sync() never touches it.
QLabel *caption(const QString &text, QWidget *parent = nullptr)
{
    return new QLabel(text, parent);
}

using C = OptionsControl;

// The up-down controls in the same order as TimeFields.
constexpr OptionsControl TimeSpinners[4] = {C::ud1, C::ud2, C::ud3, C::ud4};

// Replaces the entries only when the list differs, so a sync() that finds the same list leaves the
// combo as it is. Clearing it would drop the current index and, in an editable combo, the text
// being typed. Items {"A","B"} against {"A","B"} change nothing.
void setComboItems(QComboBox *combo, const QStringList &items)
{
    QStringList current;
    for (int i = 0; i < combo->count(); ++i)
        current << combo->itemText(i);
    if (current != items) {
        combo->clear();
        combo->addItems(items);
    }
}

} // namespace

// Every page is built and its controls registered before the store's signals are connected, so the
// first sync() finds all the widgets it sets.
OptionsWindow::OptionsWindow(const OptionsWindowServices &services, QWidget *parent)
    : QDialog(parent), m_s(services)
{
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("Options"));
    // Not modal: the rest of the program stays usable while the window is open.
    setModal(false);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("SSTab1"));
    // Every tab caption in sight: the window is narrow enough for a 1024-pixel screen with all nine.
    m_tabs->setUsesScrollButtons(false);
    // tabCaptions() gives one caption per page, in the order of pages, so a tab index passed to
    // showTab() counts in this order.
    const QStringList captions = tabCaptions();
    QWidget *pages[] = {buildAutostopTab(),    buildAutosaveTab(),   buildStartupTab(),
                        buildColorSchemeTab(), buildQualityTab(),    buildGeneralTab(),
                        buildTimedRecordTab(), buildUnattendedTab(), buildProfilesTab()};
    for (int i = 0; i < int(std::size(pages)); ++i)
        m_tabs->addTab(pages[i], captions.at(i));
    // Added last, so it is tab 9; its changed signal is passed on as userSettingsChanged.
    m_more = new MoreOptionsTab(m_s.userSettings, m_s.nextAutosaveName);
    m_tabs->addTab(m_more, MoreOptionsTab::caption());
    connect(m_more, &MoreOptionsTab::changed, this, &OptionsWindow::userSettingsChanged);

    QAbstractButton *close = commandButton(C::CloseButton, QStringLiteral("Close"));
    // Hiding runs hideEvent and stops the clock; the options are then written. The result of the
    // save is ignored here.
    connect(close, &QAbstractButton::clicked, this, [this] {
        hide();
        saveOptions();
    });

    auto *root = new QVBoxLayout(this);
    root->addWidget(m_tabs);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(close);
    root->addLayout(bottom);

    // Runs after the pages are built, because building them is what fills m_commands with the
    // buttons of these five commands. They stay disabled until setCommandAvailable enables them.
    for (Command c : {Command::LiveUpdate, Command::SourceWizard, Command::ProfileWizard,
                      Command::SaveProfile, Command::LoadProfile})
        setCommandAvailable(c, false);

    OptionsStore *store = m_s.store;
    // The key is not used: any change redraws the whole window.
    connect(store, &OptionsStore::optionChanged, this, [this] { sync(); });
    connect(store, &OptionsStore::settled, this, &OptionsWindow::sync);
    // Text1 changes on every clock tick, so it gets the light refresh rather than a full sync().
    connect(m_s.form, &OptionsFormState::controlChanged, this, [this](OptionsControl control) {
        if (control == C::Text1)
            syncText1();
        else
            sync();
    });
    // The window is hidden here, so this first sync() leaves the directory view and the clock box
    // for showEvent.
    sync();
}

// Qt deletes child widgets after this body has run, so m_more is still alive and could emit
// changed into a window that is half destroyed.
OptionsWindow::~OptionsWindow()
{
    // A pattern still being typed is kept as the window goes, but nobody is told any more.
    m_more->disconnect(this);
}

// The accessible name is the tooltip where the control has one, else its caption.
template <typename W> W *OptionsWindow::named(W *widget, OptionsControl name, const QString &accessibleName)
{
    // Registering the widget in m_controls is what lets control(name) find it later, for example
    // in sync() when it sets enabled states.
    widget->setObjectName(optionsControlName(name));
    widget->setAccessibleName(accessibleName);
    m_controls.insert(name, widget);
    return widget;
}

// Nine captions, one per page in tab order; the trailing spaces of two captions are kept as they
// are.
QStringList OptionsWindow::tabCaptions()
{
    return {QStringLiteral("Autostop"),     QStringLiteral("Autosave"),           QStringLiteral("Startup"),
            QStringLiteral("Color Scheme"), QStringLiteral("Quality / Filetype"), QStringLiteral("General "),
            QStringLiteral("Timed Record"), QStringLiteral("Unattended "),        QStringLiteral("Profiles")};
}

// The pair goes into m_ticks, so sync() sets the box ticked exactly when the option reads 1.
QCheckBox *OptionsWindow::tick(OptionsControl name, const QString &text, OptionKey key)
{
    auto *box = named(new QCheckBox(text), name, text);
    m_ticks.append({box, key});
    connect(box, &QCheckBox::toggled, this, [this, key](bool checked) {
        // sync() calls setChecked, which emits toggled; without this guard every sync would write
        // each tick back into the store.
        if (m_syncing)
            return;
        // A refused write emits no optionChanged, so the sync() below is what puts the box back to
        // the stored value.
        m_s.store->setOption(key, checked ? 1 : 0);
        // A rule may refuse or undo the tick (the unattended guard, timed recording).
        sync();
    });
    return box;
}

QAbstractButton *OptionsWindow::commandButton(OptionsControl name, const QString &text,
                                              const QString &toolTip)
{
    // The rounded face in the desktop's colours, as on the post-save windows.
    auto *button = new XpBs(text, 3);
    return finishButton(button, name, text, toolTip);
}

QAbstractButton *OptionsWindow::profileButton(OptionsControl name, const QString &text,
                                              const QString &toolTip)
{
    auto *button = new chameleonButton(text, 3, 1);
    return finishButton(button, name, text, toolTip);
}

// Drops the '&' mnemonic markers for the spoken name, so "&Close" is read as "Close"; a tooltip
// takes precedence over it as the accessible name.
QAbstractButton *OptionsWindow::finishButton(QAbstractButton *button, OptionsControl name,
                                             const QString &text, const QString &toolTip)
{
    QString spoken = text;
    spoken.remove(QLatin1Char('&'));
    named(button, name, toolTip.isEmpty() ? spoken : toolTip);
    if (!toolTip.isEmpty())
        button->setToolTip(toolTip);
    button->setMinimumHeight(25);
    // The minimum width is the button's size hint plus 16 pixels, which leaves room around its
    // text.
    button->setMinimumWidth(button->sizeHint().width() + 16);
    return button;
}

QSpinBox *OptionsWindow::upDown(OptionsControl name, int max, const QString &accessibleName)
{
    // An up-down control: only the arrows; its value is shown by the field or label beside it.
    auto *spin = named(new QSpinBox, name, accessibleName);
    // Without wrapping, the hour controls stop at 0 and 23 and the minute controls at 0 and 59
    // instead of jumping round.
    spin->setRange(0, max);
    spin->setSingleStep(1);
    spin->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    spin->setWrapping(false);
    if (auto *edit = spin->findChild<QLineEdit *>()) {
        edit->hide();
        // The arrows and the keys act on the box itself once its text field is out of sight.
        spin->setFocusProxy(nullptr);
    }
    spin->setFocusPolicy(Qt::StrongFocus);
    // Fixed at 20 pixels, only the arrows show.
    spin->setFixedWidth(20);
    spin->setToolTip(accessibleName);
    return spin;
}

// The pair goes into m_colorButtons, so syncColorButtons() repaints its swatch; a click opens the
// chooser for that panel colour.
XpBs *OptionsWindow::colorButton(OptionsControl name, const QString &label, ColorSchemes::PanelColor which)
{
    // A face with the colour as its picture: the button shows what it changes.
    auto *button = named(new XpBs(QString(), 3), name, label);
    button->setToolTip(label);
    // 44 by 22 pixels holds the 32 by 12 swatch that syncColorButtons() draws.
    button->setFixedSize(44, 22);
    // The picture is drawn at its own size.
    button->setPictureSize(2);
    m_colorButtons.append({button, which});
    connect(button, &QAbstractButton::clicked, this, [this, which] { chooseColor(which); });
    return button;
}

QWidget *OptionsWindow::buildAutostopTab()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);

    // Builds one frame: the tick across row 0, then caption, slider and value label in row 1. The
    // slider writes the option `value`, while the label's text comes from the form state in
    // sync().
    auto frame = [&](const QString &title, OptionsControl checkName, const QString &checkText, OptionKey flag,
                     const QString &maxText, OptionsControl sliderName, int max, int pageStep,
                     OptionsControl labelName, OptionKey value, QSlider *&slider, QLabel *&label) {
        auto *group = new QGroupBox(title, page);
        auto *grid = new QGridLayout(group);
        grid->addWidget(tick(checkName, checkText, flag), 0, 0, 1, 3);
        grid->addWidget(caption(maxText), 1, 0);
        slider = named(new QSlider(Qt::Horizontal), sliderName, maxText);
        // The lower bound is 1, so a target of 0 cannot be picked. The size slider runs 1 to 750
        // MB with a page step of 200; the length slider runs 1 to 90 minutes with a page step of
        // 30.
        slider->setRange(1, max);
        slider->setSingleStep(1);
        slider->setPageStep(pageStep);
        slider->setFocusPolicy(Qt::StrongFocus);
        grid->addWidget(slider, 1, 1);
        label = named(new QLabel, labelName, maxText);
        // Wide enough for four digits, so the largest value, 750, fits.
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("0000")));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(label, 1, 2);
        grid->setColumnStretch(1, 1);
        // Follows the thumb while it is dragged, not only when it is let go.
        slider->setTracking(true);
        connect(slider, &QSlider::valueChanged, this, [this, value](int v) {
            if (m_syncing)
                return;
            // The store refuses values outside the option's range; the sync() that follows moves
            // the slider back to the stored value.
            m_s.store->setOption(value, v);
            sync();
        });
        v->addWidget(group);
    };
    frame(QStringLiteral("Autostop by filesize"), C::Check100,
          QStringLiteral("Stop recording when file size reaches target filesize"), Opt::AutostopBySize,
          QStringLiteral("Max Filesize ( MB )"), C::HScroll100, 750, 200, C::Label700, Opt::AutostopSizeMB,
          m_hscroll100, m_label700);
    frame(QStringLiteral("Autostop by length"), C::Check200,
          QStringLiteral("Stop recording when file length reaches target length"), Opt::AutostopByLength,
          QStringLiteral("Max Length ( Min )"), C::HScroll200, 90, 30, C::Label900, Opt::AutostopLengthMin,
          m_hscroll200, m_label900);
    v->addStretch();
    return page;
}

QWidget *OptionsWindow::buildAutosaveTab()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    auto *group = new QGroupBox(QStringLiteral("Autosave Options"), page);
    auto *g = new QVBoxLayout(group);
    g->addWidget(
        tick(C::Check1, QStringLiteral("Auto save to file when recording is stopped"), Opt::Autosave));
    g->addWidget(tick(C::Check11, QStringLiteral("Warn on exit when files have been autosaved"),
                      Opt::WarnAutosavedOnExit));

    m_drive1 = named(new QComboBox, C::Drive1, QStringLiteral("Drive"));
    m_drive1->setToolTip(QStringLiteral("Drive"));
    // activated is emitted only for the user's picks, never for setCurrentIndex in sync(), so no
    // m_syncing check is needed.
    connect(m_drive1, &QComboBox::activated, this, &OptionsWindow::chooseDrive);
    g->addWidget(m_drive1);

    m_dir1 = named(new DirectoryList, C::Dir1, QStringLiteral("Directory"));
    m_dir1->setToolTip(QStringLiteral("Directory"));
    m_dir1->setMinimumHeight(150);
    // If the view raises pathChosen while sync() sets its path, the guard drops it. The store
    // refuses an empty or relative folder, and the sync() that follows puts the view back on the
    // stored folder.
    connect(m_dir1, &DirectoryList::pathChosen, this, [this](const QString &path) {
        if (m_syncing)
            return;
        m_s.store->setOption(Opt::AutosaveDir, path);
        sync();
    });
    g->addWidget(m_dir1, 1);

    g->addWidget(caption(QStringLiteral("Currently Selected Directory:")));
    m_label24 = named(new QLabel, C::Label24, QStringLiteral("Currently Selected Directory:"));
    m_label24->setWordWrap(true);
    // The text can be selected, so the folder path can be copied.
    m_label24->setTextInteractionFlags(Qt::TextSelectableByMouse);
    g->addWidget(m_label24);
    v->addWidget(group);
    return page;
}

QWidget *OptionsWindow::buildStartupTab()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    auto *group = new QGroupBox(QStringLiteral("Startup Options"), page);
    auto *g = new QVBoxLayout(group);
    g->addWidget(tick(C::Check8, QStringLiteral("Autorun on system boot"), Opt::Autorun));
    g->addWidget(tick(C::Check9, QStringLiteral("Minimize to tray on start"), Opt::TrayOnStart));
    v->addWidget(group);
    v->addStretch();
    return page;
}

QWidget *OptionsWindow::buildColorSchemeTab()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);

    auto *custom = new QGroupBox(QStringLiteral("Custom Color Scheme Selection"), page);
    auto *customLayout = new QHBoxLayout(custom);
    auto *lcdColors = new QGroupBox(QStringLiteral("LCD Colors"), custom);
    auto *grid = new QGridLayout(lcdColors);
    using PC = ColorSchemes::PanelColor;
    const struct {
        OptionsControl name;
        QString label;
        PC which;
    } buttons[] = {{C::BacklightButton, QStringLiteral("Backlight"), PC::Backlight},
                   {C::CellColorButton, QStringLiteral("Cell Color"), PC::CellColor},
                   {C::ReadoutButton, QStringLiteral("Readout"), PC::Readout},
                   {C::LowerReadoutButton, QStringLiteral("Lower Readout"), PC::LowerReadout}};
    int row = 0;
    // Each label is a buddy of its button, so the label's shortcut and assistive tools lead to the
    // button.
    for (const auto &b : buttons) {
        QLabel *label = caption(b.label);
        XpBs *button = colorButton(b.name, b.label, b.which);
        label->setBuddy(button);
        grid->addWidget(label, row, 0);
        grid->addWidget(button, row, 1);
        // The Lower Readout pair is hidden but stays in m_colorButtons, so its swatch is still
        // repainted. Its label is registered by hand because caption() labels are not.
        if (b.which == PC::LowerReadout) {
            label->setObjectName(optionsControlName(C::LowerReadoutLabel));
            m_controls.insert(C::LowerReadoutLabel, label);
            label->hide();
            button->hide();
        }
        ++row;
    }
    customLayout->addWidget(lcdColors);

    auto *meterColor = new QGroupBox(QStringLiteral("Recording Meter Color"), custom);
    auto *meterLayout = new QVBoxLayout(meterColor);
    m_combo2 = named(new QComboBox, C::Combo2, QStringLiteral("Recording Meter Color"));
    // Only user picks emit activated. Picking the index already selected still writes it, and the
    // store runs a list selection again each time.
    connect(m_combo2, &QComboBox::activated, this, [this](int index) {
        m_s.store->setOption(Opt::MeterColor, index);
        sync();
    });
    meterLayout->addWidget(m_combo2);
    meterLayout->addStretch();
    customLayout->addWidget(meterColor);
    v->addWidget(custom);

    auto *presets = new QGroupBox(QStringLiteral("Preset Color Schemes"), page);
    auto *presetLayout = new QVBoxLayout(presets);
    m_cbxformat2 = named(new QComboBox, C::cbxformat2, QStringLiteral("Preset Color Schemes"));
    // A pick of the scheme already shown applies it again.
    connect(m_cbxformat2, &QComboBox::activated, this, [this](int index) {
        m_s.store->setOption(Opt::ColorScheme, index);
        sync();
    });
    presetLayout->addWidget(m_cbxformat2);
    v->addWidget(presets);

    auto *meter = new QGroupBox(QStringLiteral("Recording Meter"), page);
    auto *meterTick = new QVBoxLayout(meter);
    meterTick->addWidget(tick(C::Check7, QStringLiteral("Show % on recording meter"), Opt::ShowMeterPercent));
    v->addWidget(meter);
    v->addStretch();
    return page;
}

QWidget *OptionsWindow::buildQualityTab()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);

    auto *mp3 = new QGroupBox(QStringLiteral("MP3 Conversion"), page);
    auto *m = new QGridLayout(mp3);
    m->addWidget(tick(C::Check10, QStringLiteral("Auto Convert Wav to MP3 after save"), Opt::AutoConvertMp3),
                 0, 0, 1, 2);
    m->addWidget(
        tick(C::Check3, QStringLiteral("Delete Wav after converting to MP3"), Opt::DeleteWavAfterMp3), 1, 0,
        1, 2);
    QLabel *bitrateCaption = caption(QStringLiteral("Select MP3 Quality"));
    m->addWidget(bitrateCaption, 2, 0);
    m_cmbBitrate = named(new QComboBox, C::cmbBitrate, QStringLiteral("Select MP3 Quality"));
    // Editable with no inserting and no completer: typed text never adds an entry and is not
    // completed. It goes to the form state through textEdited.
    m_cmbBitrate->setEditable(true);
    m_cmbBitrate->setInsertPolicy(QComboBox::NoInsert);
    m_cmbBitrate->setCompleter(nullptr);
    bitrateCaption->setBuddy(m_cmbBitrate);
    connect(m_cmbBitrate, &QComboBox::activated, this, [this](int index) {
        // The form state gets the item's text rather than its index; the store moves the encoder
        // preset only at such a pick.
        m_s.form->chooseMp3Quality(m_cmbBitrate->itemText(index));
        sync();
    });
    // textEdited is emitted only for typing, not for setEditText in sync(), so a sync cannot feed
    // back here.
    connect(m_cmbBitrate->lineEdit(), &QLineEdit::textEdited, this,
            [this](const QString &text) { m_s.form->typeListText(C::cmbBitrate, text); });
    m->addWidget(m_cmbBitrate, 2, 1);
    m->setColumnStretch(1, 1);
    v->addWidget(mp3);

    auto *wav = new QGroupBox(QStringLiteral("Wav Recording Quality"), page);
    auto *w = new QVBoxLayout(wav);
    m_cbxformat = named(new QComboBox, C::cbxformat, QStringLiteral("Select Recording Quality"));
    m_cbxformat->setToolTip(QStringLiteral("Select Recording Quality"));
    m_cbxformat->setEditable(true);
    m_cbxformat->setInsertPolicy(QComboBox::NoInsert);
    m_cbxformat->setCompleter(nullptr);
    connect(m_cbxformat, &QComboBox::activated, this, [this](int index) {
        m_s.store->setOption(Opt::RecordingQuality, index);
        sync();
    });
    connect(m_cbxformat->lineEdit(), &QLineEdit::textEdited, this,
            [this](const QString &text) { m_s.form->typeListText(C::cbxformat, text); });
    w->addWidget(m_cbxformat);
    v->addWidget(wav);

    // The output type's own buttons and two ticks are never shown; they still follow the store.
    auto *output = new QGroupBox(QStringLiteral("Output Filetype - invisible"), page);
    output->setObjectName(QStringLiteral("OutputFiletypeFrame"));
    auto *o = new QHBoxLayout(output);
    m_option3 = named(new QRadioButton(QStringLiteral("Wav")), C::Option3, QStringLiteral("Wav"));
    m_option4 = named(new QRadioButton(QStringLiteral("MP3")), C::Option4, QStringLiteral("MP3"));
    for (auto [button, key] : {std::pair{m_option3, Opt::OutputWav}, std::pair{m_option4, Opt::OutputMp3}}) {
        // Only the button turning on writes. In the shared group the other button's toggled(false)
        // is ignored, so a switch writes once, and the store's output-type rules set the other
        // option.
        connect(button, &QRadioButton::toggled, this, [this, key](bool on) {
            if (m_syncing || !on)
                return;
            m_s.store->setOption(key, true);
            sync();
        });
        o->addWidget(button);
    }
    o->addWidget(tick(C::Check13, QStringLiteral("Show  'save options dialog' after every save"),
                      Opt::ShowSaveDialog));
    o->addWidget(
        tick(C::Check4, QStringLiteral("Hidden - Delete .wav after mp3 creation"), Opt::HiddenDeleteWav));
    output->hide();
    v->addWidget(output);
    v->addStretch();
    return page;
}

QWidget *OptionsWindow::buildGeneralTab()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);

    auto *support = new QGroupBox(QStringLiteral("Help and Support"), page);
    auto *s = new QGridLayout(support);
    QAbstractButton *help =
        commandButton(C::HelpButton, QStringLiteral("Help"), QStringLiteral("Open The Helpfile"));
    QAbstractButton *update = commandButton(C::LiveUpdateButton, QStringLiteral("Live Update"),
                                            QStringLiteral("Check for a newer version of Vorlin"));
    QAbstractButton *mail = commandButton(C::EmailButton, QStringLiteral("Email Us"),
                                          QStringLiteral("Write to the Vorlin developers"));
    QAbstractButton *web = commandButton(C::WebsiteButton, QStringLiteral("Visit Website"),
                                         QStringLiteral("Open the Vorlin web page"));
    s->addWidget(help, 0, 0);
    s->addWidget(update, 0, 1);
    s->addWidget(mail, 1, 0);
    s->addWidget(web, 1, 1);
    // The help page opens through the desktop services, using the program's folder.
    connect(help, &QAbstractButton::clicked, this, [this] { HelpPage::open(m_s.desktop, m_s.programDir); });
    connect(update, &QAbstractButton::clicked, this, &OptionsWindow::liveUpdateRequested);
    // The mail and web addresses come from the user settings, with the publisher's defaults; see
    // supportMailUrl() and websiteUrl().
    connect(mail, &QAbstractButton::clicked, this, [this] { openAddress(supportMailUrl()); });
    connect(web, &QAbstractButton::clicked, this, [this] { openAddress(websiteUrl()); });
    // Registered under its command, so the constructor's setCommandAvailable(LiveUpdate, false)
    // disables it.
    m_commands[Command::LiveUpdate] << update;
    v->addWidget(support);

    auto *wizards = new QGroupBox(QStringLiteral("Wizards"), page);
    auto *w = new QVBoxLayout(wizards);
    QAbstractButton *profileWizard =
        commandButton(C::GeneralProfileWizardButton, QStringLiteral("Run Profile Wizard"),
                      QStringLiteral("Open the Recording Setup Wizard"));
    QAbstractButton *sourceWizard =
        commandButton(C::SourceWizardButton, QStringLiteral("Recording Source Selection Wizard"),
                      QStringLiteral("Open the Recording Source Selection Wizard"));
    // The General and Profiles wizard buttons pass -1; Save Current Profile passes 6.
    connect(profileWizard, &QAbstractButton::clicked, this, [this] { openWizard(-1); });
    connect(sourceWizard, &QAbstractButton::clicked, this, &OptionsWindow::sourceWizardRequested);
    m_commands[Command::ProfileWizard] << profileWizard;
    m_commands[Command::SourceWizard] << sourceWizard;
    w->addWidget(profileWizard);
    w->addWidget(sourceWizard);
    v->addWidget(wizards);
    v->addStretch();
    return page;
}

QWidget *OptionsWindow::buildTimedRecordTab()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    v->addWidget(tick(C::Check5, QStringLiteral("Enable timed recording"), Opt::TimedRecord));

    auto *group = new QGroupBox(page);
    group->setObjectName(QStringLiteral("TimedRecordFrame"));
    auto *grid = new QGridLayout(group);
    grid->addWidget(caption(QStringLiteral("Hour")), 0, 1, 1, 2, Qt::AlignHCenter);
    grid->addWidget(caption(QStringLiteral("Min")), 0, 3, 1, 2, Qt::AlignHCenter);

    grid->addWidget(caption(QStringLiteral("Current Time:")), 1, 0);
    // Read-only: it only shows the time the form state gives for Text1.
    m_text1 = named(new QLineEdit(QStringLiteral("00:00:00")), C::Text1, QStringLiteral("Current Time"));
    m_text1->setToolTip(QStringLiteral("Current Time"));
    m_text1->setReadOnly(true);
    m_text1->setAlignment(Qt::AlignHCenter);
    grid->addWidget(m_text1, 1, 1, 1, 4);
    grid->addWidget(caption(QStringLiteral("Current Time")), 1, 5);

    const OptionsControl fieldNames[4] = {C::mk1, C::mk2, C::mk3, C::mk4};
    const QString fieldTexts[4] = {
        QStringLiteral("Start Recording At: Hour"), QStringLiteral("Start Recording At: Min"),
        QStringLiteral("Stop Recording At: Hour"), QStringLiteral("Stop Recording At: Min")};
    const QString spinnerTexts[4] = {QStringLiteral("Set Hour: Start"), QStringLiteral("Set Minutes: Start"),
                                     QStringLiteral("Set Hour: Finish"),
                                     QStringLiteral("Set Minutes: Finish")};
    grid->addWidget(caption(QStringLiteral("Start Recording At:")), 2, 0);
    grid->addWidget(caption(QStringLiteral("Stop Recording At:")), 3, 0);
    grid->addWidget(caption(QStringLiteral("Start")), 2, 5);
    grid->addWidget(caption(QStringLiteral("Finish")), 3, 5);
    for (int i = 0; i < 4; ++i) {
        // Fields fill a two by two grid: i = 0 at row 2, column 1 (start hour); i = 1 at row 2,
        // column 3 (start minute); i = 2 and 3 at row 3. Each spinner sits in the next column.
        const int row = 2 + i / 2;
        const int column = 1 + 2 * (i % 2);
        m_mk[i] = named(new QLineEdit(QStringLiteral("00")), fieldNames[i], fieldTexts[i]);
        // Two characters at most and digits only, so "123" or "1a" cannot be typed; an empty field
        // is allowed.
        m_mk[i]->setMaxLength(2);
        m_mk[i]->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,2}")), m_mk[i]));
        m_mk[i]->setFixedWidth(m_mk[i]->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 8);
        m_mk[i]->setAlignment(Qt::AlignHCenter);
        // Typed text waits for the next tick of "Enable timed recording".
        connect(m_mk[i], &QLineEdit::textEdited, this,
                [this, i](const QString &text) { m_s.store->setOption(TimeFields[i], text); });
        grid->addWidget(m_mk[i], row, column, Qt::AlignRight);

        // Even indexes are hours (0 to 23), odd ones minutes (0 to 59).
        m_ud[i] = upDown(TimeSpinners[i], i % 2 == 0 ? 23 : 59, spinnerTexts[i]);
        const OptionsControl control = TimeSpinners[i];
        connect(m_ud[i], &QSpinBox::valueChanged, this, [this, control](int value) {
            if (m_syncing)
                return;
            // The spinner's value goes to the form state rather than to the store; the sync() that
            // follows shows the field text that results.
            m_s.form->setSpinnerValue(control, value);
            sync();
        });
        grid->addWidget(m_ud[i], row, column + 1, Qt::AlignLeft);
    }
    grid->addWidget(caption(QStringLiteral("Set Hour:")), 4, 1, 1, 2, Qt::AlignHCenter);
    grid->addWidget(caption(QStringLiteral("Set Minutes:")), 4, 3, 1, 2, Qt::AlignHCenter);
    grid->setColumnStretch(6, 1);
    v->addWidget(group);
    v->addStretch();
    return page;
}

QWidget *OptionsWindow::buildUnattendedTab()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    auto *group = new QGroupBox(QStringLiteral("Unattended Mode"), page);
    auto *g = new QGridLayout(group);
    g->addWidget(tick(C::Check6, QStringLiteral("Enable Unattended Recording"), Opt::Unattended), 0, 0, 1, 3);
    const QString countText = QStringLiteral("Select required number of recordings:");
    g->addWidget(caption(countText), 1, 0);
    // The count control runs 0 to 100; the number itself is shown by Label22.
    m_upDown1 = upDown(C::UpDown1, 100, countText);
    connect(m_upDown1, &QSpinBox::valueChanged, this, [this](int value) {
        if (m_syncing)
            return;
        m_s.form->setSpinnerValue(C::UpDown1, value);
        sync();
    });
    g->addWidget(m_upDown1, 1, 1);
    m_label22 = named(new QLabel, C::Label22, countText);
    g->addWidget(m_label22, 1, 2);
    g->setColumnStretch(2, 1);
    v->addWidget(group);
    v->addStretch();
    return page;
}

QWidget *OptionsWindow::buildProfilesTab()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    auto *group = new QGroupBox(QStringLiteral("Save / Load A Recording Profile"), page);
    auto *g = new QVBoxLayout(group);
    QAbstractButton *save = profileButton(C::SaveProfileButton, QStringLiteral("Save Current Profile"));
    QAbstractButton *load = profileButton(C::LoadProfileButton, QStringLiteral("Load Existing Profile"));
    QAbstractButton *wizard = profileButton(C::ProfileWizardButton, QStringLiteral("Run Profile Wizard"));
    // Save Current Profile opens the profile wizard with 6; loading asks for a file here.
    connect(save, &QAbstractButton::clicked, this, [this] { openWizard(6); });
    connect(load, &QAbstractButton::clicked, this, &OptionsWindow::loadProfile);
    connect(wizard, &QAbstractButton::clicked, this, [this] { openWizard(-1); });
    m_commands[Command::SaveProfile] << save;
    m_commands[Command::LoadProfile] << load;
    m_commands[Command::ProfileWizard] << wizard;
    for (QAbstractButton *b : {save, load, wizard})
        g->addWidget(b);
    v->addWidget(group);
    v->addStretch();
    return page;
}

void OptionsWindow::sync()
{
    // A sync() started while another is setting controls would fight it; the outer one finishes
    // the window.
    if (m_syncing)
        return;
    // Every setValue, setChecked and setCurrentIndex below may emit its control's signal; the
    // handlers see m_syncing and write nothing.
    m_syncing = true;
    const OptionsStore &store = *m_s.store;
    const OptionsFormState &form = *m_s.form;

    for (const auto &[box, key] : std::as_const(m_ticks))
        box->setChecked(store.intOption(key) == 1);
    // control() may return null, so Check3 is only enabled or disabled when it is registered.
    if (QWidget *check3 = control(C::Check3))
        check3->setEnabled(form.isControlEnabled(C::Check3));

    m_hscroll100->setValue(store.intOption(Opt::AutostopSizeMB));
    m_hscroll200->setValue(store.intOption(Opt::AutostopLengthMin));
    m_label700->setText(form.labelText(C::Label700));
    m_label900->setText(form.labelText(C::Label900));
    // The sliders and their labels are enabled as the form state says, for example when their
    // autostop tick is off.
    for (OptionsControl c : {C::HScroll100, C::Label700, C::HScroll200, C::Label900})
        control(c)->setEnabled(form.isControlEnabled(c));

    setComboItems(m_drive1, form.listItems(C::Drive1));
    m_drive1->setCurrentIndex(form.listIndex(C::Drive1));
    // The directory view reads the disk, so it follows only while it can be seen (and when shown).
    if (isVisible()) {
        const QString dir = form.listText(C::Dir1);
        const QString drive = form.listText(C::Drive1);
        // When the folder lies under the chosen drive, the view tries that drive; when the folder
        // lies elsewhere or setDrive returns false, the view goes to the folder's own drive.
        // Drives "/" and "/media/usb" with "/media/usb" chosen and folder "/home/x/rec" put the
        // view on "/".
        if (store.driveOf(dir) != drive || !m_dir1->setDrive(drive))
            m_dir1->setDrive(store.driveOf(dir));
        m_dir1->setPath(dir);
    }
    m_label24->setText(form.labelText(C::Label24));

    setComboItems(m_combo2, form.listItems(C::Combo2));
    m_combo2->setCurrentIndex(form.listIndex(C::Combo2));
    setComboItems(m_cbxformat2, form.listItems(C::cbxformat2));
    m_cbxformat2->setCurrentIndex(form.listIndex(C::cbxformat2));

    for (const auto &[combo, name] :
         {std::pair{m_cbxformat, C::cbxformat}, std::pair{m_cmbBitrate, C::cmbBitrate}}) {
        setComboItems(combo, form.listItems(name));
        combo->setCurrentIndex(form.listIndex(name));
        // Text typed there stays as typed, cursor and all.
        const QString text = form.listText(name);
        // setEditText would move the cursor, so the text is set only when it differs.
        if (combo->currentText() != text)
            combo->setEditText(text);
    }

    m_option3->setChecked(store.boolOption(Opt::OutputWav));
    m_option4->setChecked(store.boolOption(Opt::OutputMp3));

    for (int i = 0; i < 4; ++i) {
        const QString text = store.textOption(TimeFields[i]);
        // setText moves the cursor to the end, so a field the user is typing in is left alone when
        // it already matches.
        if (m_mk[i]->text() != text)
            m_mk[i]->setText(text);
        m_ud[i]->setValue(form.spinnerValue(TimeSpinners[i]));
    }
    m_upDown1->setValue(form.spinnerValue(C::UpDown1));
    m_label22->setText(form.labelText(C::Label22));
    // Cleared before the last two calls: they set no guarded controls.
    m_syncing = false;

    syncText1();
    syncColorButtons();
}

void OptionsWindow::syncText1()
{
    // Hidden, the box is not touched (and the clock may rest); showing the window puts the latest
    // time in (showEvent) and runs the clock.
    if (isVisible())
        m_text1->setText(m_s.form->labelText(C::Text1));
}

void OptionsWindow::syncColorButtons()
{
    // Without a status panel every swatch is drawn from colour 0.
    for (const auto &[button, which] : std::as_const(m_colorButtons)) {
        quint32 color = 0;
        if (m_s.panel) {
            switch (which) {
            case ColorSchemes::PanelColor::Backlight:
                color = m_s.panel->LCD1()->BacklightColor();
                break;
            case ColorSchemes::PanelColor::CellColor:
                color = m_s.panel->LCD1()->UnlitColor();
                break;
            case ColorSchemes::PanelColor::Readout:
                color = m_s.panel->LCD1()->LitColor();
                break;
            case ColorSchemes::PanelColor::LowerReadout:
                color = m_s.panel->LCD2()->LitColor();
                break;
            }
        }
        QImage swatch(QSize(32, 12), QImage::Format_RGB32);
        // Colours are stored in BGR order and are turned into a QColor by colorFromBgr.
        swatch.fill(colorFromBgr(color));
        // Pixels of the mask colour are not drawn: keep it away from the swatch's colour.
        button->setMaskColor(color == 0xFF00FFu ? 0x00FF00u : 0xFF00FFu);
        button->setPicture(swatch);
    }
}

void OptionsWindow::chooseDrive(int index)
{
    // An empty entry writes nothing. sync() always runs, so a drive the store refuses is replaced
    // by the stored one in the combo.
    const QString drive = m_drive1->itemText(index);
    if (!drive.isEmpty())
        m_s.store->setOption(Opt::AutosaveDrive, drive);
    sync();
}

void OptionsWindow::chooseColor(ColorSchemes::PanelColor which)
{
    // Without Prompts no colour can be asked for, so a click does nothing.
    if (!m_s.prompts)
        return;
    const quint32 color = m_s.prompts->chooseColor();
    // The colour goes straight to the panel and the meter bars through ColorSchemes, not through
    // the store; the swatches are repainted from the panel afterwards.
    ColorSchemes::applyPanelColor(which, color, m_s.panel, m_s.bar0, m_s.bar1);
    syncColorButtons();
}

void OptionsWindow::openWizard(int tab)
{
    // The window hides after asking for the wizard; hiding does not save.
    emit profileWizardRequested(tab);
    hide();
}

void OptionsWindow::loadProfile()
{
    if (!m_s.prompts)
        return;
    // The dialog opens in the profile folder that RecordingProfile::ensureFolder gives for the
    // program's folder. Cancelling gives an empty path, and then nothing is emitted.
    const QString path = m_s.prompts->openFileName(
        QStringLiteral("Please Choose An Existing Recording Profile."), RecordingProfile::loadDialogFilter(),
        RecordingProfile::ensureFolder(m_s.programDir));
    if (!path.isEmpty())
        emit loadProfileRequested(path);
}

void OptionsWindow::openAddress(const QString &url)
{
    // Without desktop services the mail and web buttons do nothing.
    if (m_s.desktop)
        m_s.desktop->openUrl(QUrl(url));
}

QString OptionsWindow::defaultSupportAddress()
{
    return Publisher::supportEmail();
}

QString OptionsWindow::defaultWebsite()
{
    return Publisher::homepage();
}

QString OptionsWindow::supportMailUrl() const
{
    // The Email entry of the Support section of the user settings wins over the publisher's
    // address.
    QString address = defaultSupportAddress();
    if (m_s.userSettings)
        address =
            m_s.userSettings->value(QStringLiteral("Support"), QStringLiteral("Email"), address).toString();
    // The prefix test ignores case, so a value that already starts with "MAILTO:" is kept as it
    // is; a bare address gets "mailto:" in front.
    if (address.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
        return address;
    return QStringLiteral("mailto:") + address;
}

QString OptionsWindow::websiteUrl() const
{
    // The Website entry of the Support section, with the publisher's homepage as its default.
    if (m_s.userSettings)
        return m_s.userSettings->value(QStringLiteral("Support"), QStringLiteral("Website"), defaultWebsite())
            .toString();
    return defaultWebsite();
}

void OptionsWindow::setCommandAvailable(Command command, bool available)
{
    // A command may own several buttons: ProfileWizard has one on the General tab and one on
    // Profiles, and both follow.
    for (QAbstractButton *button : m_commands.value(command))
        button->setEnabled(available);
}

bool OptionsWindow::isCommandAvailable(Command command) const
{
    const QList<QAbstractButton *> buttons = m_commands.value(command);
    // Reads only the first button registered; a command without buttons counts as unavailable.
    return !buttons.isEmpty() && buttons.first()->isEnabled();
}

void OptionsWindow::showTab(int tab)
{
    // A tab number out of range keeps the current tab but still brings the window to the front.
    if (tab >= 0 && tab < m_tabs->count())
        m_tabs->setCurrentIndex(tab);
    bringToFront(this);
}

void OptionsWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Volumes come and go while the window is hidden.
    m_s.store->refreshDrives();
    sync();
    // The further settings are read again, so changes made elsewhere while the window was hidden
    // show.
    m_more->reload();
    // The clock box shows the time: the clock runs while it can be seen.
    m_s.store->timedRecording()->setClockSeen(true);
}

void OptionsWindow::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    // The clock box is out of sight, so the clock may stop.
    m_s.store->timedRecording()->setClockSeen(false);
}

void OptionsWindow::closeEvent(QCloseEvent *event)
{
    QDialog::closeEvent(event);
    // The Close button hides rather than closes, so it saves for itself; this covers the title-bar
    // close.
    saveOptions();
}

void OptionsWindow::saveOptions()
{
    // Closing the window is where the user is done with the options: a crash later loses none. A
    // file that cannot be written is told at exit, where it is written once more.
    [[maybe_unused]] const bool written = m_s.store->save();
}

void OptionsWindow::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // Each time the window becomes the active one, the stored meter colour is put on both meter
    // bars again.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        ColorSchemes::applyMeterColor(m_s.store->intOption(Opt::MeterColor), m_s.bar0, m_s.bar1);
}
