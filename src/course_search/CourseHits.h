#pragma once

#include "course/Catalogue.h"

#include <QString>
#include <vector>

// What one search of the course found.
struct MatchLine {
    QString text;         // the paragraph around the match, on one line
    qsizetype at = 0;     // where the match starts in text
    qsizetype length = 0; // and its length
    int ordinal = 0;      // which match of its document it is, from 0, in document order
};

struct DocumentHits {
    int line = 0; // the catalogue line of the lab
    DocumentKind kind = DocumentKind::Theory;
    int count = 0;
    std::vector<MatchLine> first; // the first few matches
};

struct CourseHits {
    QString needle;
    // In catalogue order, then theory, assignments, questions; documents without a match left out.
    std::vector<DocumentHits> documents;
    int unreadable = 0; // documents that exist but could not be read: skipped
};
