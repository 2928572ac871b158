// Font files as bytes in memory: read whole, once, and shared by every
// thread's faces.
#pragma once

#include "files/FileIO.h"

#include <memory>
#include <string>

namespace faces {

using FontData = std::shared_ptr<const files::PageBuffer>;

// The bytes of a font file. The same file, unchanged on disk, gives the same
// bytes to every caller while any of them holds them. Throws EFontError naming
// the file when it is missing, a directory, a FIFO, a device or anything
// but a regular file, too large, or unreadable; nothing waits on it.
FontData FontBytes(const std::string& file);

// The bytes of a font found by reading a font folder (not asked for by
// name): read for this caller alone, a compressed file inflated to 32 MiB at
// most. Throws EFontError as FontBytes does.
FontData ScannedFontBytes(const std::string& file);

} // namespace faces
