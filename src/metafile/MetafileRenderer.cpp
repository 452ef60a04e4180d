#include "metafile/MetafileRenderer.h"

#include "metafile/DibDecoder.h"
#include "metafile/EmfPlayer.h"
#include "metafile/GdiContext.h"
#include "metafile/PictPlayer.h"
#include "metafile/RenderBudget.h"
#include "metafile/WmfPlayer.h"

#include <QPainter>

MetafileRenderer::MetafileRenderer(MetafileLimits limits, MetafileTextDecoder decoder)
    : limits_(limits), decoder_(std::move(decoder)) {}

QSizeF MetafileRenderer::NaturalSize(QByteArrayView bytes, PictureKind kind,
                                     const DeviceBitmapInfo& bitmap) {
    switch (kind) {
    case PictureKind::Wmf: {
        const WmfPlayer wmf(bytes, MetafileLimits{});
        if (!wmf.HasPlaceableBox())
            return {};
        return wmf.PlaceableBox().size() * (96.0 / wmf.UnitsPerInch());
    }
    case PictureKind::Emf: {
        const EmfPlayer emf(bytes, MetafileLimits{});
        if (!emf.Valid() || emf.Frame().width() <= 0 || emf.Frame().height() <= 0)
            return {};
        return emf.Frame().size() * (96.0 / 2540.0);
    }
    case PictureKind::Dib:
        return DibDecoder::SizeOf(bytes);
    case PictureKind::Pict: {
        const PictPlayer pict(bytes, MetafileLimits{});
        return pict.Valid() ? pict.Frame().size() * (96.0 / 72.0) : QSizeF();
    }
    case PictureKind::DeviceBitmap:
        return bitmap.width > 0 && bitmap.height > 0 ? QSizeF(bitmap.width, bitmap.height)
                                                     : QSizeF();
    }
    return {};
}

MetafileRenderer::Result MetafileRenderer::Render(QByteArrayView bytes, PictureKind kind,
                                                  QSize size,
                                                  const DeviceBitmapInfo& bitmap) const {
    Result result;
    if (size.isEmpty() || qint64(size.width()) * size.height() > limits_.maxPixels)
        return result;

    if (kind == PictureKind::Dib || kind == PictureKind::DeviceBitmap) {
        const DibDecoder dibs(limits_.maxBitmapPixels);
        const QImage decoded = kind == PictureKind::Dib ? dibs.DecodePacked(bytes)
                                                        : dibs.DecodeDeviceBitmap(bytes, bitmap);
        if (decoded.isNull())
            return result;
        result.image = decoded.size() == size
                           ? decoded
                           : decoded.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        result.outcome = result.image.isNull() ? Outcome::Failed : Outcome::Complete;
        return result;
    }

    const WmfPlayer wmf(bytes, limits_);
    const EmfPlayer emf(bytes, limits_);
    const PictPlayer pict(bytes, limits_);
    if ((kind == PictureKind::Wmf && !wmf.Valid()) || (kind == PictureKind::Emf && !emf.Valid()) ||
        (kind == PictureKind::Pict && !pict.Valid()))
        return result;

    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return result;
    image.fill(Qt::transparent);
    bool complete;
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        RenderBudget budget(limits_);
        if (kind == PictureKind::Pict) {
            complete = pict.Play(painter, size, budget);
        } else if (kind == PictureKind::Wmf) {
            GdiContext gdi(painter, size, limits_, decoder_,
                           GdiContext::Mapping::WindowFillsPicture, budget);
            complete = wmf.Play(gdi, budget);
        } else {
            GdiContext gdi(painter, size, limits_, decoder_, GdiContext::Mapping::ReferenceDevice,
                           budget);
            complete = emf.Play(gdi, size, budget);
        }
        complete = complete && !budget.Spent();
        result.records = budget.Records();
        result.cost = budget.Cost();
        result.bitmapPixels = budget.BitmapPixels();
    }
    result.image = std::move(image);
    result.outcome = complete ? Outcome::Complete : Outcome::Stopped;
    return result;
}
