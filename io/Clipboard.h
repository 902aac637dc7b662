#pragma once

// The system clipboard proper (the CLIPBOARD selection on X11, not the
// primary selection). Each copy replaces whatever the clipboard held.

#include <QByteArray>

class QImage;

namespace sorrelby {

// Offers the picture as a BMP image of 24 bits per pixel under the type
// "image/bmp", and nothing else.
void copyPictureToClipboard(const QImage &picture);

// Offers the text, every byte of it (NUL characters included), as plain text
// ("text/plain"), and nothing else.
void copyTextToClipboard(const QByteArray &text);

} // namespace sorrelby
