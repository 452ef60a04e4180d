#pragma once

#include "base/FilePath.h"

#include <QTextEdit>
#include <vector>

// A read-only rich-text area that shows a document file: RTF formatted, anything else
// as plain Windows-1251 text. No frame; lines wrap at the area's width; each scroll bar
// only while it is needed; the selection is hidden while the area has no focus. Shows
// only what the document holds: nothing is ever fetched from outside it.
//
// The document can be zoomed in steps, by Ctrl+wheel over the area or by Ctrl+Plus (and
// Ctrl+=), Ctrl+Minus and Ctrl+0 anywhere in its window. The zoom applies to every document
// shown after it too, and the text at the top of the area stays there while it changes.
class TRichEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit TRichEdit(QWidget* parent);
    // Replaces the whole content by the file's; throws EFOpenError or EOutOfResources.
    // On failure the present content stays.
    void LoadFromFile(const FilePath& path);

    void SetColor(const QColor& color);

    // The zoom in percent: one of ZoomSteps(), 100 at the start.
    int ZoomPercent() const { return zoom_; }
    void SetZoomPercent(int percent);
    void ZoomIn();
    void ZoomOut();
    static const std::vector<int>& ZoomSteps();

    // The document positions shown at the top-left and the bottom-right of the area.
    int PositionAtTop() const;
    int PositionAtBottom() const;

signals:
    // A new document has taken the place of the shown one.
    void DocumentReplaced();
    void ZoomChanged();

protected:
    QVariant loadResource(int type, const QUrl& name) override;
    // Lines the loader cut into several blocks are copied whole.
    QMimeData* createMimeDataFromSelection() const override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void StepZoom(int steps);
    QPoint InsideText(QPoint corner) const;

    int zoom_ = 100;
    int wheelRemainder_ = 0;
};
