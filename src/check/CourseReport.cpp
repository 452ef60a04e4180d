#include "check/CourseReport.h"

#include <algorithm>

namespace {

struct StatusNames {
    DocumentStatus status;
    const char* text;
    const char* key;
};

// In the enum's order: a status is its row's index.
constexpr StatusNames kStatuses[] = {
    {DocumentStatus::Missing, "missing", "missing"},
    {DocumentStatus::BrokenLink, "broken link", "broken-link"},
    {DocumentStatus::Folder, "folder", "folder"},
    {DocumentStatus::NotReadable, "not readable", "not-readable"},
    {DocumentStatus::Locked, "locked", "locked"},
    {DocumentStatus::TooLarge, "too large", "too-large"},
    {DocumentStatus::Rtf, "RTF", "rtf"},
    {DocumentStatus::PlainText, "text", "text"},
};
static_assert(std::size(kStatuses) == kDocumentStatuses);

struct Rule {
    FindingKind kind;
    const char* key;
    Severity severity;
};

// Every finding's rule name and its usual severity, in the enum's order.
constexpr Rule kRules[] = {
    {FindingKind::EmptyEntry, "empty-entry", Severity::Warning},
    {FindingKind::ShadowedTitle, "shadowed-title", Severity::Warning},
    {FindingKind::DuplicateLine, "duplicate-line", Severity::Warning},
    {FindingKind::ByteOrderMark, "byte-order-mark", Severity::Warning},
    {FindingKind::Utf8Text, "utf8-text", Severity::Warning},
    {FindingKind::Utf16Text, "utf16-text", Severity::Error},
    {FindingKind::NulByte, "nul-byte", Severity::Error},
    {FindingKind::NoDocuments, "no-documents", Severity::Error},
    {FindingKind::CaseMatch, "case-match", Severity::Note},
    {FindingKind::LeavesFolder, "leaves-folder", Severity::Error},
    {FindingKind::BrokenLink, "broken-link", Severity::Error},
    {FindingKind::DocumentUnopenable, "document-unopenable", Severity::Error},
    {FindingKind::TooLarge, "too-large", Severity::Error},
    {FindingKind::NotReadableByOthers, "not-readable-by-others", Severity::Error},
    {FindingKind::OtherFormat, "other-format", Severity::Error},
    {FindingKind::RtfReadInPart, "rtf-read-in-part", Severity::Warning},
    {FindingKind::RtfCodePage, "rtf-code-page", Severity::Warning},
    {FindingKind::TextAfterEnd, "text-after-end", Severity::Warning},
    {FindingKind::PictureNotShown, "picture-not-shown", Severity::Warning},
    {FindingKind::SlowDocument, "slow-document", Severity::Warning},
    {FindingKind::UnreachedDocument, "unreached-document", Severity::Note},
    {FindingKind::Picture, "picture", Severity::Error},
    {FindingKind::NoExecutable, "no-executable", Severity::Warning},
};

constexpr bool InEnumOrder() {
    for (size_t i = 0; i < std::size(kRules); ++i)
        if (size_t(kRules[i].kind) != i)
            return false;
    for (size_t i = 0; i < std::size(kStatuses); ++i)
        if (size_t(kStatuses[i].status) != i)
            return false;
    return true;
}
static_assert(InEnumOrder());
static_assert(std::size(kRules) == size_t(FindingKind::NoExecutable) + 1);

} // namespace

const char* StatusText(DocumentStatus status) {
    return kStatuses[size_t(status)].text;
}

const char* StatusKey(DocumentStatus status) {
    return kStatuses[size_t(status)].key;
}

const char* EncodingKey(TextEncoding encoding) {
    constexpr const char* kKeys[] = {"windows-1251", "utf-8", "utf-16le", "utf-16be"};
    return kKeys[size_t(encoding)];
}

const char* SeverityKey(Severity severity) {
    constexpr const char* kKeys[] = {"error", "warning", "note"};
    return kKeys[size_t(severity)];
}

const char* FindingKey(FindingKind kind) {
    return kRules[size_t(kind)].key;
}

Severity DefaultSeverity(FindingKind kind) {
    return kRules[size_t(kind)].severity;
}

int CourseReport::Count(Severity severity) const {
    return int(std::count_if(findings.begin(), findings.end(),
                             [&](const Finding& f) { return f.severity == severity; }));
}
