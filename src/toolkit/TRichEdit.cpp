#include "toolkit/TRichEdit.h"

#include "toolkit/CodePage.h"
#include "toolkit/FileIO.h"

TRichEdit::TRichEdit(QWidget* parent) : QTextEdit(parent) {
    setReadOnly(true);
}

void TRichEdit::LoadFromFile(const QString& path) {
    setPlainText(DecodeCp1251(ReadWholeFile(path)));
}
