#include "course/Catalogue.h"

#include "base/CodePage.h"
#include "base/FileIO.h"
#include "course/ProgramFolder.h"

#include <cstring>

const char* DocumentExtension(DocumentKind kind) {
    switch (kind) {
    case DocumentKind::Theory:
        return ".thr";
    case DocumentKind::Tasks:
        return ".tsk";
    case DocumentKind::Questions:
        return ".qst";
    }
    return "";
}

void Catalogue::Load(const FilePath& path) {
    text_.clear();
    lines_.clear();
    LoadBytes(ReadWholeFile(path, kCatalogueMaxBytes));
}

void Catalogue::LoadBytes(QByteArray bytes) {
    text_ = std::move(bytes);
    lines_.clear();
    const char* data = text_.constData();
    if (const void* nul = std::memchr(data, 0, size_t(text_.size())))
        text_.truncate(static_cast<const char*>(nul) - data);
    data = text_.constData();
    const qsizetype size = text_.size();
    qsizetype begin = 0;
    qsizetype i = 0;
    while (i < size) {
        const char c = data[i];
        if (c != '\r' && c != '\n') {
            ++i;
            continue;
        }
        lines_.push_back({begin, i - begin});
        i += (c == '\r' && i + 1 < size && data[i + 1] == '\n') ? 2 : 1;
        begin = i;
    }
    if (begin < size)
        lines_.push_back({begin, size - begin});
}

QByteArrayView Catalogue::Line(int index) const {
    const Span& s = lines_[size_t(index)];
    return QByteArrayView(text_.constData() + s.begin, s.length);
}

QByteArrayView Catalogue::TitleAt(int index) const {
    const QByteArrayView line = Line(index);
    const qsizetype eq = line.indexOf('=');
    return eq < 0 ? QByteArrayView() : line.first(eq);
}

QByteArrayView Catalogue::BaseNameFor(QByteArrayView title) const {
    for (int i = 0; i < LineCount(); ++i) {
        const QByteArrayView line = Line(i);
        const qsizetype eq = line.indexOf('=');
        if (eq >= 0 && Cp1251EqualsIgnoreCase(line.first(eq), title))
            return line.sliced(eq + 1);
    }
    return {};
}

QString DocumentStem(QByteArrayView baseName) {
    QByteArray name = baseName.toByteArray();
    name.replace('\\', '/');
    return DecodeCp1251(name);
}

FilePath DocumentPath(const Catalogue& catalogue, int index, DocumentKind kind) {
    return FindContentPath(DocumentStem(catalogue.BaseNameFor(catalogue.TitleAt(index))) +
                           QLatin1String(DocumentExtension(kind)));
}
