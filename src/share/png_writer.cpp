/*
 * Encodes a Picture as PNG bytes in memory: it becomes a QImage, indices outside the colour table
 * are replaced, and Qt's writer fills a byte array that is copied out.
 */
#include "share/png_writer.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include "document/file_error.h"
#include "pictures/qt_picture.h"
#include "share/frames.h"

namespace tarvin {

std::vector<std::uint8_t> pngBytes(const Picture& picture, const std::string& nameForErrors)
{
    if (picture.isNull())
        throw FileError(FileError::Cause::CannotStore, nameForErrors, "a picture without pixels");
    QImage image = toQImage(picture);
    if (image.format() == QImage::Format_Indexed8) {
        // A PNG index must name an entry of its table.
        const IndexInTable inTable(picture.colourTable());
        // An index past the table's end becomes the entry nearest to black; the rest stay as they
        // are. Images in other formats skip this, as their pixels are not indices.
        for (int y = 0; y < image.height(); ++y) {
            uchar* row = image.scanLine(y);
            for (int x = 0; x < image.width(); ++x)
                row[x] = inTable(row[x]);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image))
        throw FileError(FileError::Cause::CannotStore, nameForErrors, writer.errorString().toStdString());
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace tarvin
