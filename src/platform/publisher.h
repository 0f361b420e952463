#pragma once

#include <QList>
#include <QString>
#include <QUrl>

// The addresses of whoever publishes Vorlin. They are set in one place, cmake/publisher.cmake,
// where the sources come with placeholders that nobody answers at.
namespace Publisher {

// The project's web page ("Visit Website").
QString homepage();
// The mail address for support ("Email Us").
QString supportEmail();
// The update server: its version file, and the folder the installers it names are fetched from.
QUrl updateVersionFile();
QUrl updateDownloadFolder();

// The addresses this build still has at their placeholders.
QList<QUrl> placeholders();
// Whether url is one of them: asking it would only fail on a host that does not exist. A trailing
// slash does not count.
bool isPlaceholder(const QUrl &url);

} // namespace Publisher
