#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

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
// system allows, its owner). The temporary file is named after the target,
// cut short where needed to fit the folder's limit on names, so that every
// name the folder takes can be saved. Where the folder takes no new file but
// the file itself may be written, or where it refuses the new file the old
// one's name for lack of rights (a folder with the sticky bit holding another
// user's file), the file is written in place and keeps its identity (inode,
// owner, mode, hard links): the new content goes over the old at the start in
// one write, the file is then cut to the new length and flushed, so that it is
// never shorter than both its old and its new content. Another program saving
// the same file in place, or reading it with readWholeFile, meanwhile waits
// for this save (and this one for it) for a few seconds at most; past that the
// save reports the file as busy.
//
// Any failure (opening, writing, flushing, renaming, cutting, closing, a limit
// on file size) throws FileError naming the file and the system's reason, and
// leaves the file byte for byte as it was: the temporary file is removed, or,
// in place, the old bytes are written back; the message says so when they
// could not be. A limit on file size does not end the program.
void writeWholeFile(const QString &path, const QByteArray &bytes);

// Reads the whole content of a regular file of at most sizeLimit bytes; no
// value when there is no file at the path. Opening does not wait (a named pipe
// without a writer would block an ordinary open for ever, a device could be
// read for ever): anything but a regular file is refused. A file that grows
// past the limit while it is read is refused too.
//
// For the length of the read the file is held against a save in place, so
// that the read never sees one half done: a save in progress is waited for, as
// long as one save waits for another, after which the file is reported as
// busy; a save in place started meanwhile waits until the read is done. The
// file is let go before the function returns. A file system without such
// locks is read as before.
//
// Throws FileError naming the file and the reason: "Unable to open file" when
// it cannot be opened, is not a regular file or is too large; "Unable to read
// file" when a read fails or the file is busy.
std::optional<QByteArray> readWholeFile(const QString &path, qint64 sizeLimit);

} // namespace sorrelby
