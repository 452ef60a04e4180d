#pragma once

#include <QString>
#include <QTextCharFormat>
#include <vector>

// Text of one format, as a paragraph gathers it before it goes into the document.
struct TextRun {
    QString text;
    QTextCharFormat format;
};

using TextRuns = std::vector<TextRun>;
