#pragma once

#include <QTextFormat>

// A picture that cannot be shown keeps its place as an empty frame of its size: an inline
// object of its own type whose width and height are those of the picture as shown. What
// shows the document draws it (a thin grey outline).
namespace EmptyPictureFrame {

inline constexpr int kObjectType = QTextFormat::UserObject + 1;

// The format of a frame of the given size.
QTextCharFormat Format(qreal width, qreal height, const QTextCharFormat& base);

} // namespace EmptyPictureFrame
