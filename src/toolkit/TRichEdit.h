#pragma once

#include <QTextEdit>

// A read-only rich-text area that shows a document file: RTF formatted, anything else
// as plain Windows-1251 text.
class TRichEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit TRichEdit(QWidget* parent);
    // Replaces the whole content by the file's; throws EFOpenError or EOutOfResources.
    void LoadFromFile(const QString& path);
};
