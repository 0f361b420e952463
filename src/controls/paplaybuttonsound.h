#pragma once

#include "controls/buttonsound.h"

#include <QHash>
#include <QString>

#include <memory>

class QFile;

// Plays button sounds on the desktop's sound server with `paplay`, started detached with the file
// as its one argument. A compiled-in sound (":/sounds/click.wav") is copied out to a temporary
// file once, which lives as long as the player.
class PaplayButtonSound : public ButtonSound
{
public:
    PaplayButtonSound();
    ~PaplayButtonSound() override;

    bool play(const QString &path) override;

    // The file paplay gets for path: path itself, or the temporary copy of a resource; empty when
    // there is nothing to play.
    QString playableFile(const QString &path);

private:
    QHash<QString, std::shared_ptr<QFile>> m_extracted;
};
