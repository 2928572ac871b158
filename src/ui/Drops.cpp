/*
 * Reads a drag's single local URL and checks its kind on disk.
 */
#include "Drops.h"

#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

QString DroppedPath(const QMimeData* data, bool folder) {
    if (!data || !data->hasUrls() || data->urls().size() != 1 || !data->urls()[0].isLocalFile())
        return {};
    const QString path = data->urls()[0].toLocalFile();
    const QFileInfo info(path);
    // A path missing on disk fails both tests, giving empty.
    return (folder ? info.isDir() : info.isFile()) ? path : QString();
}
