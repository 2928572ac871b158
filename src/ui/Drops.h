// What a drag carries, as the windows that take drops read it.
#pragma once

#include <QString>

class QMimeData;

// The one local file or folder data carries (a file when folder is false),
// or empty: several, a remote address, or the other kind.
QString DroppedPath(const QMimeData* data, bool folder);
