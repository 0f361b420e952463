/*
 * Hands out the publisher's addresses, built in as compile-time definitions, and tells which of
 * them are still at their placeholders.
 */
#include "platform/publisher.h"

#include <QStringList>

#include <algorithm>

namespace Publisher {

QString homepage()
{
    return QStringLiteral(VORLIN_HOMEPAGE);
}

QString supportEmail()
{
    return QStringLiteral(VORLIN_SUPPORT_EMAIL);
}

QUrl updateVersionFile()
{
    return QUrl(QStringLiteral(VORLIN_UPDATE_VERSION_FILE));
}

QUrl updateDownloadFolder()
{
    return QUrl(QStringLiteral(VORLIN_UPDATE_DOWNLOAD));
}

QList<QUrl> placeholders()
{
    QList<QUrl> urls;
    // The placeholders come as one space-separated string; repeated spaces leave no empty entries.
    const QStringList addresses =
        QStringLiteral(VORLIN_PLACEHOLDER_ADDRESSES).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &address : addresses)
        urls << QUrl(address);
    return urls;
}

bool isPlaceholder(const QUrl &url)
{
    const QUrl bare = url.adjusted(QUrl::StripTrailingSlash);
    const QList<QUrl> urls = placeholders();
    return std::any_of(urls.cbegin(), urls.cend(), [&bare](const QUrl &placeholder) {
        return placeholder.adjusted(QUrl::StripTrailingSlash) == bare;
    });
}

} // namespace Publisher
