#include "check/ReportWriter.h"

#include "base/CodePage.h"
#include "check/CourseCheck.h"

#include <QByteArray>
#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace {

constexpr const char* kExtensions[3] = {".thr", ".tsk", ".qst"};
constexpr DocumentKind kKinds[3] = {DocumentKind::Theory, DocumentKind::Tasks,
                                    DocumentKind::Questions};

// The UTF-8 form of each Windows-1251 byte.
struct Utf8Char {
    char bytes[3];
    int size;
};
using Utf8Table = std::array<Utf8Char, 256>;
enum class Controls { Kept, Replaced };

Utf8Table MakeUtf8Table(Controls controls) {
    Utf8Table table{};
    for (int b = 0; b < 256; ++b) {
        char16_t c = Cp1251ToUnicode(static_cast<unsigned char>(b));
        if (controls == Controls::Replaced && (c < 0x20 || (c >= 0x7F && c <= 0x9F)))
            c = u'\uFFFD';
        const QByteArray utf8 = QString(QChar(c)).toUtf8();
        Utf8Char& entry = table[size_t(b)];
        entry.size = int(utf8.size());
        std::copy(utf8.begin(), utf8.end(), entry.bytes);
    }
    return table;
}

// A catalogue name's "\\" as it stands, or as the folder separator it names.
enum class Backslashes { Kept, AsSlashes };

// Collects output and hands it to the stream in large pieces.
class Output {
public:
    explicit Output(std::FILE* out) : out_(out) { buffer_.reserve(kChunk + 4096); }
    Output& operator<<(const char* text) {
        buffer_.append(text);
        return Spill();
    }
    Output& operator<<(const QByteArray& bytes) {
        buffer_.append(bytes.constData(), size_t(bytes.size()));
        return Spill();
    }
    Output& operator<<(const QString& text) { return *this << text.toUtf8(); }
    Output& operator<<(qint64 number) {
        buffer_ += std::to_string(number);
        return Spill();
    }
    // Windows-1251 bytes for a terminal, in UTF-8; control characters of a hostile
    // catalogue are not passed on.
    Output& Printable1251(QByteArrayView bytes) {
        static const Utf8Table kTable = MakeUtf8Table(Controls::Replaced);
        for (char c : bytes) {
            const Utf8Char& u = kTable[static_cast<unsigned char>(c)];
            buffer_.append(u.bytes, size_t(u.size));
        }
        return Spill();
    }
    // Windows-1251 bytes as a JSON string.
    Output& Json1251(QByteArrayView bytes, Backslashes backslashes = Backslashes::Kept) {
        static const Utf8Table kTable = MakeUtf8Table(Controls::Kept);
        buffer_ += '"';
        for (char c : bytes) {
            const auto b = static_cast<unsigned char>(c);
            if (b == '\\' && backslashes == Backslashes::AsSlashes) {
                buffer_ += '/';
            } else if (b == '"' || b == '\\') {
                buffer_ += '\\';
                buffer_ += c;
            } else if (b < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", b);
                buffer_.append(escape);
            } else {
                buffer_.append(kTable[b].bytes, size_t(kTable[b].size));
            }
        }
        buffer_ += '"';
        return Spill();
    }
    // False when anything written so far did not reach the stream.
    bool Flush() {
        Write();
        failed_ = std::fflush(out_) != 0 || std::ferror(out_) || failed_;
        return !failed_;
    }

private:
    static constexpr size_t kChunk = 1 << 20;
    Output& Spill() {
        if (buffer_.size() >= kChunk)
            Write();
        return *this;
    }
    void Write() {
        if (!failed_ && std::fwrite(buffer_.data(), 1, buffer_.size(), out_) != buffer_.size())
            failed_ = true; // a full disk: the rest is not written either
        buffer_.clear();
    }
    std::FILE* out_;
    std::string buffer_;
    bool failed_ = false;
};

// Text for a terminal: control characters of a hostile catalogue are not passed on.
QString Printable(QString text) {
    for (QChar& c : text)
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F))
            c = QChar::ReplacementCharacter;
    return text;
}

QByteArray JsonString(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() + 2);
    out += '"';
    const char* data = utf8.constData();
    qsizetype plain = 0; // where the run of characters that need no escape starts
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const auto u = static_cast<unsigned char>(data[i]);
        if (u >= 0x20 && u != '"' && u != '\\')
            continue;
        out.append(data + plain, i - plain);
        plain = i + 1;
        switch (u) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default: {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", u);
            out += escape;
        }
        }
    }
    out.append(data + plain, utf8.size() - plain);
    out += '"';
    return out;
}

QByteArrayView BaseName(const Catalogue& catalogue, int line) {
    const QByteArrayView text = catalogue.Line(line);
    const qsizetype eq = text.indexOf('=');
    return eq < 0 ? QByteArrayView() : text.sliced(eq + 1);
}

DocumentStatus StatusOf(const CourseReport& report, const DocumentRef& ref) {
    if (ref.brokenLink)
        return DocumentStatus::BrokenLink;
    return ref.file < 0 ? DocumentStatus::Missing : report.files[size_t(ref.file)].status;
}

// Each finding as compilers and editors write theirs: "Descript.map:2: warning: … [rule]",
// "lab1.thr:3:14: …", "lab1.thr: …", with its hint on a line of its own.
void WriteFindings(const CourseReport& report, Output& out) {
    // Most findings of a large catalogue name the catalogue: its printable form once.
    QString path;
    QByteArray printablePath;
    for (const Finding& f : report.findings) {
        if (f.path != path) {
            path = f.path;
            printablePath = Printable(path).toUtf8();
        }
        out << printablePath;
        if (f.line > 0) {
            out << ":" << qint64(f.line);
            if (f.column > 0)
                out << ":" << qint64(f.column);
        }
        out << ": " << SeverityKey(f.severity) << ": " << Printable(f.message)
            << " [" << FindingKey(f.kind) << "]\n";
        if (!f.hint.isEmpty())
            out << "  hint: " << Printable(f.hint) << "\n";
    }
}

QString Counted(int n, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

// The documents that take the longest to open, so that the author sees how near they
// come to the viewer's bound.
constexpr size_t kSlowestShown = 3;
std::vector<const DocumentFile*> Slowest(const CourseReport& report) {
    std::vector<const DocumentFile*> built;
    for (const DocumentFile& file : report.files)
        if (file.loadMs >= 0)
            built.push_back(&file);
    const size_t n = std::min(built.size(), kSlowestShown);
    std::partial_sort(built.begin(), built.begin() + qsizetype(n), built.end(),
                      [](const DocumentFile* a, const DocumentFile* b) {
                          return a->loadMs != b->loadMs ? a->loadMs > b->loadMs
                                                        : a->bytes > b->bytes;
                      });
    built.resize(n);
    return built;
}

void WriteText(const CourseReport& report, Output& out) {
    const Catalogue& catalogue = report.catalogue;
    const int count = catalogue.LineCount();
    out << "Course folder: " << Printable(report.folder.Text()) << "\n";
    out << Printable(report.cataloguePath) << ": " << qint64(count)
        << (count == 1 ? " line, " : " lines, ") << report.catalogueBytes << " bytes\n\n";

    const int indexWidth = std::max<int>(1, int(QByteArray::number(count).size()));
    // The states that occur, with and without the case mark, set the cells' width.
    bool seen[kDocumentStatuses][2] = {};
    for (const CatalogueLine& line : report.lines)
        for (const DocumentRef& ref : line.documents)
            seen[int(StatusOf(report, ref))][ref.caseMatch ? 1 : 0] = true;
    int cellWidth = 5;
    for (int status = 0; status < kDocumentStatuses; ++status)
        for (int mark = 0; mark < 2; ++mark)
            if (seen[status][mark])
                cellWidth = std::max<int>(
                    cellWidth, int(std::strlen(StatusText(DocumentStatus(status)))) + mark);
    const bool anyCaseMatch =
        std::any_of(std::begin(seen), std::end(seen), [](const bool(&row)[2]) { return row[1]; });
    // The cells, padded, for each state with and without the case mark.
    std::array<std::array<QByteArray, 2>, kDocumentStatuses> cells;
    for (int status = 0; status < kDocumentStatuses; ++status)
        for (int mark = 0; mark < 2; ++mark) {
            QByteArray text = StatusText(DocumentStatus(status));
            if (mark)
                text += '*';
            cells[size_t(status)][size_t(mark)] = text.leftJustified(cellWidth + 2, ' ');
        }
    out << QByteArray("#").rightJustified(indexWidth, ' ') << "  ";
    for (const char* extension : kExtensions)
        out << QByteArray(extension).leftJustified(cellWidth + 2, ' ');
    out << "title=base name\n";
    for (int i = 0; i < count; ++i) {
        const CatalogueLine& line = report.lines[size_t(i)];
        out << QByteArray::number(i + 1).rightJustified(indexWidth, ' ') << "  ";
        for (const DocumentRef& ref : line.documents) {
            out << cells[size_t(StatusOf(report, ref))][ref.caseMatch ? 1 : 0];
        }
        out.Printable1251(catalogue.Line(i)) << "\n";
    }
    if (anyCaseMatch)
        out << "* found only by the case-insensitive match\n";

    const PictureResult& picture = report.picture;
    out << "\n" << Printable(picture.path) << ": ";
    if (picture.shown)
        out << "a picture of " << qint64(picture.width) << " x " << qint64(picture.height)
            << " pixels, " << picture.bytes << " bytes\n";
    else if (!picture.message.isEmpty())
        out << "the About box shows \"" << Printable(picture.message) << "\"\n";
    else
        out << "no picture\n";

    const std::vector<const DocumentFile*> slowest = Slowest(report);
    if (!slowest.empty()) {
        out << "Slowest to open:";
        for (const DocumentFile* file : slowest)
            out << (file == slowest.front() ? " " : ", ") << Printable(file->path) << " ("
                << file->bytes << " bytes, " << file->loadMs << " ms)";
        out << "\n";
    }

    if (report.findings.empty()) {
        out << "\nNo findings.\n";
        return;
    }
    out << "\n";
    WriteFindings(report, out);
    out << "\n"
        << Counted(report.Count(Severity::Error), "error", "errors") << ", "
        << Counted(report.Count(Severity::Warning), "warning", "warnings") << ", "
        << Counted(report.Count(Severity::Note), "note", "notes") << "\n";
}

QByteArray JsonNumberOrNull(qint64 n, bool present) {
    return present ? QByteArray::number(n) : QByteArray("null");
}

void WriteJson(const CourseReport& report, ReportScope scope, Output& out) {
    const Catalogue& catalogue = report.catalogue;
    const int count = catalogue.LineCount();
    out << "{\n  \"schema\": " << qint64(kReportSchema) << ",\n";
    out << "  \"folder\": " << JsonString(report.folder.Text()) << ",\n";
    out << "  \"catalogue\": {\"path\": " << JsonString(report.cataloguePath)
        << ", \"bytes\": " << report.catalogueBytes << ", \"lines\": " << qint64(count) << "},\n";
    if (scope == ReportScope::Everything) {
        out << "  \"lines\": [";
        for (int i = 0; i < count; ++i) {
            const CatalogueLine& line = report.lines[size_t(i)];
            out << (i == 0 ? "\n    " : ",\n    ") << "{\"line\": " << qint64(i + 1)
                << ", \"title\": ";
            out.Json1251(catalogue.TitleAt(i)) << ", \"baseName\": ";
            out.Json1251(BaseName(catalogue, i))
                << ", \"hasEquals\": " << (catalogue.Line(i).contains('=') ? "true" : "false")
                << ", \"leadsTo\": " << JsonNumberOrNull(line.owner + 1, line.owner >= 0)
                << ", \"documents\": {";
            for (int k = 0; k < 3; ++k) {
                const DocumentRef& ref = line.documents[size_t(k)];
                out << (k == 0 ? "" : ", ") << "\"" << kExtensions[k] << "\": {\"status\": \""
                    << StatusKey(StatusOf(report, ref)) << "\", \"path\": ";
                if (ref.file >= 0) {
                    out << JsonString(report.files[size_t(ref.file)].path);
                } else {
                    // The name it was looked for under.
                    const QByteArrayView base =
                        line.owner < 0 ? QByteArrayView() : BaseName(catalogue, line.owner);
                    QByteArray name = base.toByteArray();
                    name += DocumentExtension(kKinds[k]);
                    out.Json1251(name, Backslashes::AsSlashes);
                }
                out << ", \"caseMatch\": " << (ref.caseMatch ? "true" : "false") << "}";
            }
            out << "}}";
        }
        out << (count == 0 ? "],\n" : "\n  ],\n");

        out << "  \"documents\": [";
        bool firstFile = true;
        for (const DocumentFile& file : report.files) {
            out << (firstFile ? "\n    " : ",\n    ") << "{\"path\": " << JsonString(file.path)
                << ", \"status\": \"" << StatusKey(file.status) << "\", \"bytes\": " << file.bytes;
            if (file.status == DocumentStatus::PlainText)
                out << ", \"encoding\": \"" << EncodingKey(file.encoding) << "\"";
            out << ", \"loadMs\": " << JsonNumberOrNull(file.loadMs, file.loadMs >= 0) << "}";
            firstFile = false;
        }
        out << (firstFile ? "],\n" : "\n  ],\n");
    }

    const PictureResult& picture = report.picture;
    out << "  \"picture\": {\"path\": " << JsonString(picture.path)
        << ", \"bytes\": " << picture.bytes
        << ", \"shown\": " << (picture.shown ? "true" : "false");
    if (picture.shown)
        out << ", \"width\": " << qint64(picture.width)
            << ", \"height\": " << qint64(picture.height);
    out << ", \"message\": "
        << (picture.message.isEmpty() ? QByteArray("null") : JsonString(picture.message)) << "},\n";

    out << "  \"findings\": [";
    bool first = true;
    for (const Finding& f : report.findings) {
        out << (first ? "\n    " : ",\n    ") << "{\"rule\": \"" << FindingKey(f.kind)
            << "\", \"severity\": \"" << SeverityKey(f.severity)
            << "\", \"path\": " << JsonString(f.path);
        if (f.line > 0)
            out << ", \"line\": " << qint64(f.line);
        if (f.column > 0)
            out << ", \"column\": " << qint64(f.column);
        out << ", \"message\": " << JsonString(f.message);
        if (!f.hint.isEmpty())
            out << ", \"hint\": " << JsonString(f.hint);
        out << "}";
        first = false;
    }
    out << (first ? "],\n" : "\n  ],\n");
    out << "  \"summary\": {\"errors\": " << qint64(report.Count(Severity::Error))
        << ", \"warnings\": " << qint64(report.Count(Severity::Warning))
        << ", \"notes\": " << qint64(report.Count(Severity::Note)) << "}\n}\n";
}

} // namespace

bool WriteReport(const CourseReport& report, ReportFormat format, ReportScope scope,
                 std::FILE* out) {
    Output output(out);
    if (format == ReportFormat::Json)
        WriteJson(report, scope, output);
    else if (scope == ReportScope::FindingsOnly)
        WriteFindings(report, output);
    else
        WriteText(report, output);
    return output.Flush();
}
