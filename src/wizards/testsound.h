#pragma once

#include <QString>

// The source wizard's test sound: "test.wav" in the program's folder, where a user may put a sound
// of their own. Vorlin's chime is put there when none is.
namespace TestSound {

QString path(const QString &programDir);
// Copies the built-in chime to path() unless a file is there; true when one is there afterwards.
bool install(const QString &programDir);

} // namespace TestSound
