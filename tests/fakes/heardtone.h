#pragma once

#include <QProcess>
#include <QString>

#include <memory>

// Plays file into sink and returns the player once the sink's monitor carries the sound (a short
// probe recording through the device, saved to probeFile, peaks above 0.2), so that a take
// started next begins inside it. Null when the player did not start, ended, or was never heard.
std::unique_ptr<QProcess> playUntilHeard(const QString &file, const QString &sink, const QString &probeFile);
