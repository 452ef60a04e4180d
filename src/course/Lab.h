#pragma once

#include "base/FilePath.h"
#include "course/Catalogue.h"

#include <QString>
#include <array>

// One lab of the catalogue as a student meets it: its title, and the paths of its three
// documents, each found once through the title's base name (DocumentPath's rule). A
// record is taken afresh whenever the lab is selected, so it sees the files as they are
// at that moment.
class Lab {
public:
    // The lab of catalogue line index (0 <= index < LineCount()).
    static Lab Find(const Catalogue& catalogue, int index);

    int Index() const { return index_; }
    // The line's title as text, for display.
    const QString& Title() const { return title_; }
    // The path of the document of that kind, as bytes for every open.
    const FilePath& Path(DocumentKind kind) const { return paths_[size_t(kind)]; }

private:
    int index_ = -1;
    QString title_;
    std::array<FilePath, 3> paths_;
};
