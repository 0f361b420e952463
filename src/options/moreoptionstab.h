#pragma once

#include "platform/desktop/longrunsettings.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class UserSettings;

// The Options window's "More" tab: Vorlin's settings beyond the nine tabs, kept in the user
// settings file (LongRunSettings), so that nobody has to edit a file to find them. Every change is
// written at once and announced with changed(), whoever applies it.
class MoreOptionsTab : public QWidget
{
    Q_OBJECT
public:
    // settings may be null (nothing is read or written); nextName gives the file name the next
    // autosave would get with a pattern (empty: "autosN"), for the example under the pattern.
    MoreOptionsTab(UserSettings *settings, std::function<QString(const QString &pattern)> nextName,
                   QWidget *parent = nullptr);

    static QString caption() { return QStringLiteral("More"); }
    LongRunSettings settings() const { return m_values; }
    // Reads the user settings again (the window shows) and brings the example up to date.
    void reload();

signals:
    void changed();

private:
    void show(const LongRunSettings &values);
    void store();
    void showExample();
    void showFormatNote();

    UserSettings *m_settings;
    std::function<QString(const QString &)> m_nextName;
    LongRunSettings m_values;
    bool m_showing = false;

    QCheckBox *m_largeTakes;
    QCheckBox *m_preflight;
    QCheckBox *m_deadAir;
    QDoubleSpinBox *m_threshold;
    QDoubleSpinBox *m_delay;
    QDoubleSpinBox *m_preRoll;
    QDoubleSpinBox *m_soundThreshold;
    QDoubleSpinBox *m_soundStart;
    QDoubleSpinBox *m_soundStop;
    QCheckBox *m_takeLog;
    QCheckBox *m_dbScale;
    QComboBox *m_format;
    QLabel *m_formatNote;
    QCheckBox *m_tagMp3;
    QCheckBox *m_tagWav;
    QLineEdit *m_pattern;
    QLabel *m_example;
};
