#pragma once

#include <QPainter>
#include <QPainterPath>
#include <QSize>
#include <optional>

class RenderBudget;

// A metafile's clip, in the picture's pixels: none (the whole picture) or an area that
// records combine with theirs. Both steps are charged to the picture's budget. Combining
// paths costs in proportion to their size, and rasterising a clip as a fill does: an area
// too large for either is taken as the box around it.
class PictureClip {
public:
    enum class Mode { And = 1, Or = 2, Xor = 3, Diff = 4, Copy = 5 };

    static void Combine(std::optional<QPainterPath>& clip, QPainterPath area, Mode mode,
                        QSize picture, RenderBudget& budget);
    // Sets the clip on the painter (leaving its transform reset): of an area reaching far
    // past the picture, only its part near the picture, which Qt rasterises in time.
    static void Apply(QPainter& painter, const std::optional<QPainterPath>& clip, QSize picture,
                      RenderBudget& budget);
};
