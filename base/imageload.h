// Reading photos and logos for a preview without holding up the window.
//
// A shop's photos come straight from a camera (12 to 48 megapixels) and a logo
// may be a scan of many megabytes. They are read on a worker thread, already
// scaled to the preview's size while decoding where the format allows (JPEG
// decodes at a fraction of its size), and handed back to the window's thread.
// A file that is not a readable image comes back with the reader's reason.
#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <functional>

struct ImageRead {
    QString path;
    QImage image;    // null when the file could not be read
    QString error;   // the reader's reason, empty when read
    QSize original;  // the picture's own size, when known
    bool ok() const { return !image.isNull(); }
};

// Reads `path` scaled down (never up) to fit `bound` (an empty bound: full
// size), turned as its EXIF data says. Safe on any thread.
ImageRead ReadImageScaled(const QString &path, const QSize &bound);

// Reads on a worker thread and calls `done` on `receiver`'s thread; nothing is
// called when `receiver` is gone by then.
void ReadImageLater(QObject *receiver, const QString &path, const QSize &bound,
                    std::function<void(const ImageRead &)> done);
