#include "base/imageload.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImageReader>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>

namespace {

// The readers' allocation limit: a 48-megapixel picture decoded whole needs
// about 190 MB, beyond Qt's default of 128 MB. Scaled reading keeps what stays
// in memory small; the limit only guards against absurd files.
constexpr int kAllocationLimitMb = 1024;

} // namespace

ImageRead ReadImageScaled(const QString &path, const QSize &bound)
{
    ImageRead r;
    r.path = path;
    if (QImageReader::allocationLimit() < kAllocationLimitMb)
        QImageReader::setAllocationLimit(kAllocationLimitMb);
    if (!QFileInfo(path).isFile()) {
        r.error = QStringLiteral("File not found");
        return r;
    }
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QSize size = reader.size();
    r.original = size;
    if (size.isValid() && bound.isValid() && !bound.isEmpty()) {
        // The reader's size is before the EXIF turn: a turned picture swaps sides.
        const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
        const QSize box = turned ? bound.transposed() : bound;
        if (size.width() > box.width() || size.height() > box.height())
            reader.setScaledSize(size.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    }
    QImage image = reader.read();
    if (image.isNull()) {
        r.error = reader.errorString();
        return r;
    }
    if (!r.original.isValid())
        r.original = image.size();
    // A format that ignored the scaled size is scaled here.
    if (bound.isValid() && !bound.isEmpty() && (image.width() > bound.width() || image.height() > bound.height()))
        image = image.scaled(bound, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    r.image = std::move(image);
    return r;
}

void ReadImageLater(QObject *receiver, const QString &path, const QSize &bound,
                    std::function<void(const ImageRead &)> done)
{
    QPointer<QObject> target(receiver);
    QThreadPool::globalInstance()->start([target, path, bound, done = std::move(done)] {
        ImageRead r = ReadImageScaled(path, bound);
        // Handed to the application object, which outlives every window; the
        // receiver is looked at on its own thread only.
        QObject *app = QCoreApplication::instance();
        if (!app)
            return;
        QMetaObject::invokeMethod(
            app,
            [target, r = std::move(r), done] {
                if (target)
                    done(r);
            },
            Qt::QueuedConnection);
    });
}
