/*
 * Shows the large-file warning and keeps one flag for the whole file, read through
 * LargeFileWarningOpen(). The constructor sets the flag as its last step. The Ok button, an
 * accepted close event and the destructor each clear it, so the flag does not outlive the window.
 * The check box writes its setting at each click, not when the window closes.
 */
#include "windows/largefilewarning.h"

#include "controls/xpbs.h"
#include "platform/desktop/usersettings.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// One flag is shared by every instance, and each instance clears it when it closes or is
// destroyed.
bool g_largeFileWarningOpen = false;

} // namespace

bool LargeFileWarningOpen()
{
    return g_largeFileWarningOpen;
}

LargeFileWarning::LargeFileWarning(UserSettings *settings, QWidget *parent)
    : ButtonClosedDialog(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("LargeFileWarning"));
    setWindowTitle(titleText());
    setModal(true);

    auto *heading = new QLabel(titleText(), this);
    heading->setObjectName(QStringLiteral("TitleLabel"));
    QFont font = heading->font();
    font.setBold(true);
    heading->setFont(font);

    m_text = new QLabel(warningText(), this);
    m_text->setObjectName(QStringLiteral("WarningText"));
    m_text->setAccessibleName(warningText());
    m_text->setWordWrap(true);

    m_showAgain = new QCheckBox(QStringLiteral("&Show This Form In The Future"), this);
    m_showAgain->setObjectName(QStringLiteral("ShowAgainCheck"));
    m_showAgain->setAccessibleName(QStringLiteral("&Show This Form In The Future"));
    // The box starts unchecked whatever the stored setting holds; only a click writes the setting.
    m_showAgain->setChecked(false);

    m_ok = makeButton("OkButton", QStringLiteral("&Ok"), this);
    m_ok->setMinimumWidth(75);
    // Return anywhere in the warning closes it, as "Ok" is its only way out.
    m_ok->setDefault(true);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_showAgain);
    bottom->addStretch(1);
    bottom->addWidget(m_ok);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 14, 18, 14);
    layout->setSpacing(12);
    layout->addWidget(heading);
    layout->addWidget(m_text);
    layout->addLayout(bottom);
    // The width is fixed, so the word-wrapped text alone decides the height.
    setFixedWidth(420);

    // The handler uses clicked rather than toggled because setChecked() above does not emit
    // clicked, so only user clicks write the setting. The value is stored as "1" or "0".
    connect(m_showAgain, &QCheckBox::clicked, this, [this](bool checked) {
        if (m_settings)
            m_settings->setValue(QStringLiteral("Options"), QStringLiteral("Show Tips at Startup"),
                                 checked ? QStringLiteral("1") : QStringLiteral("0"));
    });
    connect(m_ok, &XpBs::clicked, this, [this] {
        g_largeFileWarningOpen = false;
        closeWindow();
    });

    // Raising the main window first lets the modal warning appear in front over it.
    if (parent) {
        parent->raise();
        parent->activateWindow();
    }
    g_largeFileWarningOpen = true;
}

void LargeFileWarning::closeEvent(QCloseEvent *event)
{
    ButtonClosedDialog::closeEvent(event);
    // The base ignores spontaneous closes, so the flag stays set for those; a close() from code
    // clears it.
    if (event->isAccepted())
        g_largeFileWarningOpen = false;
}

LargeFileWarning::~LargeFileWarning()
{
    // A warning torn down with its owner (at exit) must not leave the tray deaf.
    g_largeFileWarningOpen = false;
}

QString LargeFileWarning::titleText()
{
    return QStringLiteral("Vorlin Warning");
}

QString LargeFileWarning::warningText()
{
    return QStringLiteral(
        "You are saving a large file. Vorlin may appear to temporarily freeze. This is while "
        "the file is written to disk.");
}
