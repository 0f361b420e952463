#pragma once

#include "platform/audio/soundsources.h"

#include <QList>
#include <QWidget>

class QLabel;
class QProgressBar;
class QAbstractButton;
class QTimer;
class QVBoxLayout;

// The sound server's inputs on a wizard page, each with a small live level and "Use this input",
// which makes it the server's default source (what Vorlin records and its meter shows). The list
// follows inputs that come and go. Levels are measured only while the list is shown.
class InputList : public QWidget
{
    Q_OBJECT
public:
    // Which inputs come first: a microphone page lists the real inputs first, a page about what the
    // computer plays lists the monitors first. Otherwise the server's order is kept.
    enum class Order { InputsFirst, MonitorsFirst };

    static constexpr int LevelIntervalMs = 50;

    InputList(SoundSources *sources, Order order, QWidget *parent = nullptr);

    // The name a user knows an input by: its description, or for the monitor of an output
    // "Sound of: " and that output's description.
    static QString label(const SoundSources::Input &input);

    // The inputs as listed, in the order shown.
    QList<SoundSources::Input> shownInputs() const { return m_shown; }
    // The row's button (object name "useInput"), level bar ("level") and name ("inputName").
    QWidget *row(int index) const;
    QTimer *levelTimer() const { return m_levelTimer; }
    QString statusText() const;

public slots:
    void rebuild();
    void updateLevels();
    // "Use this input" on the row of the input named name.
    void useInput(const QString &name);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    struct Row {
        QWidget *widget;
        QProgressBar *level;
        float shown;
    };

    SoundSources *m_sources;
    Order m_order;
    QVBoxLayout *m_rows;
    QLabel *m_status;
    QTimer *m_levelTimer;
    QList<SoundSources::Input> m_shown;
    QList<Row> m_rowWidgets;
};
