#pragma once

#include <QByteArray>
#include <QString>

namespace sorrelby {

// Writes the bytes as the whole content of the file, replacing a file of that
// name without a question: the one way every file the program writes reaches
// the disk. A symbolic link is followed to the file it names. No directory is
// created.
//
// Only a regular file is written over: a directory, a named pipe, a device or
// a socket at the path is refused at once, without waiting and without
// creating anything beside it. An existing file that may not be written
// (read-only) is refused too.
//
// Where the folder takes a new file, the bytes go to a temporary file beside
// the old one, are flushed to the disk and checked, and only then take the
// old file's name; the new file keeps the old one's mode (and, where the
// system allows, its owner). Where the folder takes no new file but the file
// itself may be written, the file is written in place and keeps its identity
// (inode, owner, mode, hard links): the new content goes over the old at the
// start in one write, the file is then cut to the new length and flushed, so
// that it is never shorter than both its old and its new content.
//
// Any failure (opening, writing, flushing, renaming, cutting, closing) throws
// FileError naming the file and the system's reason, and leaves the file byte
// for byte as it was: the temporary file is removed, or, in place, the old
// bytes are written back.
void writeWholeFile(const QString &path, const QByteArray &bytes);

} // namespace sorrelby
