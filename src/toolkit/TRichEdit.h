#pragma once

#include "base/FilePath.h"

#include <QTextEdit>

// A read-only rich-text area that shows a document file: RTF formatted, anything else
// as plain Windows-1251 text. No frame; lines wrap at the area's width; each scroll bar
// only while it is needed; the selection is hidden while the area has no focus. Shows
// only what the document holds: nothing is ever fetched from outside it.
class TRichEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit TRichEdit(QWidget* parent);
    // Replaces the whole content by the file's; throws EFOpenError or EOutOfResources.
    // On failure the present content stays.
    void LoadFromFile(const FilePath& path);

    void SetColor(const QColor& color);

protected:
    QVariant loadResource(int type, const QUrl& name) override;
};
