#include "check/CourseReport.h"

const char* StatusText(DocumentStatus status) {
    switch (status) {
    case DocumentStatus::Missing:
        return "missing";
    case DocumentStatus::Folder:
        return "folder";
    case DocumentStatus::NotReadable:
        return "not readable";
    case DocumentStatus::Locked:
        return "locked";
    case DocumentStatus::TooLarge:
        return "too large";
    case DocumentStatus::Rtf:
        return "RTF";
    case DocumentStatus::PlainText:
        return "text";
    }
    return "";
}

const char* StatusKey(DocumentStatus status) {
    switch (status) {
    case DocumentStatus::Missing:
        return "missing";
    case DocumentStatus::Folder:
        return "folder";
    case DocumentStatus::NotReadable:
        return "not-readable";
    case DocumentStatus::Locked:
        return "locked";
    case DocumentStatus::TooLarge:
        return "too-large";
    case DocumentStatus::Rtf:
        return "rtf";
    case DocumentStatus::PlainText:
        return "text";
    }
    return "";
}

const char* FindingKey(FindingKind kind) {
    switch (kind) {
    case FindingKind::EmptyEntry:
        return "empty-entry";
    case FindingKind::ShadowedTitle:
        return "shadowed-title";
    case FindingKind::ByteOrderMark:
        return "byte-order-mark";
    case FindingKind::Utf8Text:
        return "utf8-text";
    case FindingKind::NoDocuments:
        return "no-documents";
    case FindingKind::CaseMatch:
        return "case-match";
    case FindingKind::DocumentUnopenable:
        return "document-unopenable";
    case FindingKind::TooLarge:
        return "too-large";
    case FindingKind::NotReadableByOthers:
        return "not-readable-by-others";
    case FindingKind::RtfReadInPart:
        return "rtf-read-in-part";
    case FindingKind::RtfCodePage:
        return "rtf-code-page";
    case FindingKind::UnreachedDocument:
        return "unreached-document";
    case FindingKind::Picture:
        return "picture";
    }
    return "";
}
