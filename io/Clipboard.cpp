/*
 * Puts bytes on the system clipboard under a single MIME type: a picture is first encoded as BMP
 * through encodePicture, text goes unchanged; each call replaces the clipboard's entire content.
 */
#include "io/Clipboard.h"

#include "io/PictureFiles.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <memory>

namespace sorrelby {

namespace {

void offer(const QString &type, const QByteArray &bytes)
{
    auto data = std::make_unique<QMimeData>();
    data->setData(type, bytes);
    // The clipboard takes the data over.
    QGuiApplication::clipboard()->setMimeData(data.release(), QClipboard::Clipboard);
}

} // namespace

void copyPictureToClipboard(const QImage &picture)
{
    offer(QStringLiteral("image/bmp"), encodePicture(picture, PictureFileType::Bmp));
}

void copyTextToClipboard(const QByteArray &text)
{
    offer(QStringLiteral("text/plain"), text);
}

} // namespace sorrelby
