#include "check/ReportWriter.h"

#include "check/CourseCheck.h"
#include "toolkit/CodePage.h"

#include <QByteArray>
#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kExtensions[3] = {".thr", ".tsk", ".qst"};
constexpr DocumentKind kKinds[3] = {DocumentKind::Theory, DocumentKind::Tasks,
                                    DocumentKind::Questions};

// Collects output and hands it to the stream in large pieces.
class Output {
public:
    explicit Output(std::FILE* out) : out_(out) { buffer_.reserve(kChunk + 4096); }
    ~Output() { Flush(); }
    Output& operator<<(const char* text) {
        buffer_.append(text);
        return Spill();
    }
    Output& operator<<(const QByteArray& bytes) {
        buffer_.append(bytes);
        return Spill();
    }
    Output& operator<<(const QString& text) { return *this << text.toUtf8(); }
    Output& operator<<(qint64 number) { return *this << QByteArray::number(number); }
    void Flush() {
        std::fwrite(buffer_.constData(), 1, size_t(buffer_.size()), out_);
        buffer_.clear();
        std::fflush(out_);
    }

private:
    static constexpr qsizetype kChunk = 1 << 20;
    Output& Spill() {
        if (buffer_.size() >= kChunk) {
            std::fwrite(buffer_.constData(), 1, size_t(buffer_.size()), out_);
            buffer_.clear();
        }
        return *this;
    }
    std::FILE* out_;
    QByteArray buffer_;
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

QString BaseName(const Catalogue& catalogue, int line) {
    const QByteArrayView text = catalogue.Line(line);
    const qsizetype eq = text.indexOf('=');
    return eq < 0 ? QString() : DecodeCp1251(text.sliced(eq + 1));
}

// The name a missing document was looked for under.
QString LookedFor(const CourseReport& report, int owner, DocumentKind kind) {
    QByteArray name;
    if (owner >= 0) {
        const QByteArrayView line = report.catalogue.Line(owner);
        name = line.sliced(line.indexOf('=') + 1).toByteArray();
    }
    name += DocumentExtension(kind);
    name.replace('\\', '/');
    return DecodeCp1251(name);
}

QByteArray CellText(const CourseReport& report, const DocumentRef& ref) {
    QByteArray text = ref.file < 0 ? QByteArray(StatusText(DocumentStatus::Missing))
                                   : QByteArray(StatusText(report.files[size_t(ref.file)].status));
    if (ref.caseMatch)
        text += '*';
    return text;
}

QString FindingPlace(const Finding& f) {
    if (f.line >= 0)
        return QStringLiteral("line %1").arg(f.line);
    return Printable(f.path);
}

void WriteText(const CourseReport& report, Output& out) {
    const Catalogue& catalogue = report.catalogue;
    const int count = catalogue.LineCount();
    out << "Course folder: " << Printable(report.folder) << "\n";
    out << "Descript.map: " << qint64(count) << (count == 1 ? " line, " : " lines, ")
        << report.catalogueBytes << " bytes\n\n";

    const int indexWidth = std::max<int>(1, int(QByteArray::number(std::max(count - 1, 0)).size()));
    int cellWidth = 5;
    bool anyCaseMatch = false;
    for (const CatalogueLine& line : report.lines)
        for (const DocumentRef& ref : line.documents) {
            cellWidth = std::max<int>(cellWidth, int(CellText(report, ref).size()));
            anyCaseMatch = anyCaseMatch || ref.caseMatch;
        }
    const auto pad = [](QByteArray text, int width) { return text.leftJustified(width + 2, ' '); };
    out << QByteArray("#").rightJustified(indexWidth, ' ') << "  ";
    for (const char* extension : kExtensions)
        out << pad(extension, cellWidth);
    out << "title=base name\n";
    for (int i = 0; i < count; ++i) {
        const CatalogueLine& line = report.lines[size_t(i)];
        out << QByteArray::number(i).rightJustified(indexWidth, ' ') << "  ";
        for (const DocumentRef& ref : line.documents)
            out << pad(CellText(report, ref), cellWidth);
        out << Printable(LineText(catalogue, i)) << "\n";
    }
    if (anyCaseMatch)
        out << "* found only by the case-insensitive match\n";

    const PictureResult& picture = report.picture;
    out << "\nResource.dat: ";
    if (picture.shown)
        out << "a picture of " << qint64(picture.width) << " x " << qint64(picture.height)
            << " pixels, " << picture.bytes << " bytes\n";
    else if (!picture.message.isEmpty())
        out << "the About box shows \"" << Printable(picture.message) << "\"\n";
    else
        out << "no picture\n";

    if (report.findings.empty()) {
        out << "\nNo findings.\n";
        return;
    }
    const qint64 n = qint64(report.findings.size());
    out << "\n" << n << (n == 1 ? " finding:\n" : " findings:\n");
    for (const Finding& f : report.findings)
        out << "  " << FindingPlace(f) << ": " << Printable(f.message) << "\n";
}

void WriteJson(const CourseReport& report, Output& out) {
    const Catalogue& catalogue = report.catalogue;
    const int count = catalogue.LineCount();
    out << "{\n  \"folder\": " << JsonString(report.folder) << ",\n";
    out << "  \"catalogue\": {\"path\": \"Descript.map\", \"bytes\": " << report.catalogueBytes
        << ", \"lines\": " << qint64(count) << "},\n";
    out << "  \"lines\": [";
    for (int i = 0; i < count; ++i) {
        const CatalogueLine& line = report.lines[size_t(i)];
        out << (i == 0 ? "\n    " : ",\n    ") << "{\"index\": " << qint64(i)
            << ", \"title\": " << JsonString(DecodeCp1251(catalogue.TitleAt(i)))
            << ", \"baseName\": " << JsonString(BaseName(catalogue, i))
            << ", \"hasEquals\": " << (catalogue.Line(i).contains('=') ? "true" : "false")
            << ", \"leadsTo\": " << qint64(line.owner) << ", \"documents\": {";
        for (int k = 0; k < 3; ++k) {
            const DocumentRef& ref = line.documents[size_t(k)];
            const QString path = ref.file < 0 ? LookedFor(report, line.owner, kKinds[k])
                                              : report.files[size_t(ref.file)].path;
            const DocumentStatus status =
                ref.file < 0 ? DocumentStatus::Missing : report.files[size_t(ref.file)].status;
            out << (k == 0 ? "" : ", ") << "\"" << kExtensions[k] << "\": {\"status\": \""
                << StatusKey(status) << "\", \"path\": " << JsonString(path)
                << ", \"caseMatch\": " << (ref.caseMatch ? "true" : "false") << "}";
        }
        out << "}}";
    }
    out << (count == 0 ? "],\n" : "\n  ],\n");

    const PictureResult& picture = report.picture;
    out << "  \"picture\": {\"path\": \"Resource.dat\", \"bytes\": " << picture.bytes
        << ", \"shown\": " << (picture.shown ? "true" : "false");
    if (picture.shown)
        out << ", \"width\": " << qint64(picture.width)
            << ", \"height\": " << qint64(picture.height);
    out << ", \"message\": "
        << (picture.message.isEmpty() ? QByteArray("null") : JsonString(picture.message)) << "},\n";

    out << "  \"findings\": [";
    bool first = true;
    for (const Finding& f : report.findings) {
        out << (first ? "\n    " : ",\n    ") << "{\"kind\": \"" << FindingKey(f.kind) << "\"";
        if (f.line >= 0)
            out << ", \"line\": " << qint64(f.line);
        if (!f.path.isEmpty())
            out << ", \"path\": " << JsonString(f.path);
        if (f.offset >= 0)
            out << ", \"offset\": " << qint64(f.offset);
        out << ", \"message\": " << JsonString(f.message) << "}";
        first = false;
    }
    out << (first ? "]\n}\n" : "\n  ]\n}\n");
}

} // namespace

void WriteReport(const CourseReport& report, ReportFormat format, std::FILE* out) {
    Output output(out);
    if (format == ReportFormat::Json)
        WriteJson(report, output);
    else
        WriteText(report, output);
}
