#pragma once

#include "check/CourseReport.h"

#include <cstdio>

enum class ReportFormat { Text, Json };
// The whole report, or only its findings (with JSON: without the lines and documents).
enum class ReportScope { Everything, FindingsOnly };
// The version of the JSON report's form; it changes when a key changes its meaning or goes.
inline constexpr int kReportSchema = 2;

// Writes a report, in UTF-8: as the author reads it (one table row per catalogue line,
// the About box picture, then the findings, each as "path:line: severity: message [rule]"
// with its hint below), or as one JSON document for scripts. False when the stream did not
// take all of it.
bool WriteReport(const CourseReport& report, ReportFormat format, ReportScope scope,
                 std::FILE* out);
