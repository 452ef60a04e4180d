#pragma once

#include <QPainter>
#include <QPainterPath>
#include <QSize>
#include <optional>

// A metafile's clip, in the picture's pixels: none (the whole picture) or an area that
// records combine with theirs. A clip of too many pieces becomes the box around them, since
// combining paths costs in proportion to their size.
class PictureClip {
public:
    enum class Mode { And = 1, Or = 2, Xor = 3, Diff = 4, Copy = 5 };

    static void Combine(std::optional<QPainterPath>& clip, const QPainterPath& area, Mode mode,
                        QSize picture);
    // Sets the clip on the painter (leaving its transform reset): of an area reaching far
    // past the picture, only its part near the picture, which Qt rasterises in time.
    static void Apply(QPainter& painter, const std::optional<QPainterPath>& clip, QSize picture);
};
