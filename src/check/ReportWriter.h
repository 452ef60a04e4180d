#pragma once

#include "check/CourseReport.h"

#include <cstdio>

enum class ReportFormat { Text, Json };

// Writes a report, in UTF-8: as the author reads it (one table row per catalogue line,
// the About box picture, then the findings), or as one JSON document for scripts.
void WriteReport(const CourseReport& report, ReportFormat format, std::FILE* out);
