// Any bytes as "Descript.map": split into lines, each line's title, the lookup of its base
// name, and the document paths formed from it in a small course folder, whose case-insensitive
// matching then runs too.
#include "course/Catalogue.h"
#include "course/Lab.h"
#include "course/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace {

// Lookups scan the catalogue from the top: a bounded number of lines keeps each input fast.
constexpr int kLinesLookedUp = 16;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static QTemporaryDir folder;
    if (!folder.isValid())
        std::abort();
    QDir(folder.path()).mkpath(QStringLiteral("Labs/Sub"));
    for (const char* name : {"Lab1.THR", "labs/x.tsk", "Labs/Sub/Doc.qst", "Labs/Doc.thr"}) {
        QFile f(folder.path() + QLatin1Char('/') + QLatin1String(name));
        if (f.open(QIODevice::WriteOnly))
            f.write("x");
    }
    SetExecutablePathForTesting(folder.path() + QStringLiteral("/labdesk"));
    InitProgramFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Catalogue catalogue;
    catalogue.LoadBytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const int lines = catalogue.LineCount();
    for (int i = 0; i < lines && i < kLinesLookedUp; ++i) {
        const QByteArrayView title = catalogue.TitleAt(i);
        const QByteArrayView line = catalogue.Line(i);
        // A title is the start of its line; the base name found is the end of some line.
        if (title.size() > line.size() || !line.startsWith(title))
            std::abort();
        const QByteArrayView base = catalogue.BaseNameFor(title);
        if (base.contains('\r') || base.contains('\n') || base.contains('\0'))
            std::abort();
        // The selected lab's record finds, folders matched once, what each path alone finds.
        const Lab lab = Lab::Find(catalogue, i);
        for (DocumentKind kind :
             {DocumentKind::Theory, DocumentKind::Tasks, DocumentKind::Questions}) {
            const FilePath path = DocumentPath(catalogue, i, kind);
            if (!path.Native().startsWith(ProgramFolder().Native()) || lab.Path(kind) != path)
                std::abort();
        }
    }
    return 0;
}
