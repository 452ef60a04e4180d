#include "course/Lab.h"

#include "base/CodePage.h"
#include "course/ProgramFolder.h"

Lab Lab::Find(const Catalogue& catalogue, int index) {
    Lab lab;
    lab.index_ = index;
    const QByteArrayView title = catalogue.TitleAt(index);
    lab.title_ = DecodeCp1251(title);
    const std::vector<FilePath> paths =
        FindContentPaths(DocumentStem(catalogue.BaseNameFor(title)),
                         {QLatin1String(DocumentExtension(DocumentKind::Theory)),
                          QLatin1String(DocumentExtension(DocumentKind::Tasks)),
                          QLatin1String(DocumentExtension(DocumentKind::Questions))});
    for (size_t k = 0; k < lab.paths_.size(); ++k)
        lab.paths_[k] = paths[k];
    return lab;
}
