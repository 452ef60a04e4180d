#pragma once

#include "richtext/DocumentLimits.h"
#include "richtext/RtfColorTable.h"
#include "richtext/RtfFontTable.h"
#include "richtext/RtfGroupState.h"
#include "richtext/RtfNotes.h"
#include "richtext/RtfOldNumbering.h"
#include "richtext/RtfPictureDestination.h"
#include "richtext/RtfSink.h"
#include "richtext/RtfTableDefinition.h"
#include "richtext/RtfTextBuffer.h"

#include <QByteArrayView>
#include <QString>
#include <vector>

class RtfTokenizer;
struct RtfToken;
struct RtfWordInfo;

// Where RTF starts in `bytes`, or -1 when they are not RTF: they must begin with "{\rtf",
// after at most a UTF-8 byte order mark.
qsizetype RtfStart(QByteArrayView bytes);

// A structural fault met while reading, handled leniently.
struct RtfDiagnostic {
    qsizetype offset;
    QString message;
};

// Reads RTF into a sink. Groups are held on an explicit stack: past kMaxDepth nested groups
// the reader keeps counting braces but keeps the deepest state, so no input reaches the C++
// stack. Unknown words are skipped, \* groups the reader does not know are skipped whole.
// Each destination's own work is done by a class of its own (font table, colour table,
// picture, row definition); the reader dispatches words to them by their concern.
class RtfReader {
public:
    static constexpr int kMaxDepth = kDocumentMaxGroupDepth;
    static constexpr int kMaxDiagnostics = 64;
    // How text is taken from the tokens: Joined reads a run of plain text and \'hh escapes
    // in a single-byte code page as one piece; PerToken takes every token alone. Both hand
    // the sink the same calls; PerToken is there to show that they do.
    enum class TextRuns { Joined, PerToken };

    explicit RtfReader(RtfSink& sink, TextRuns textRuns = TextRuns::Joined);
    ~RtfReader();

    // Reads a document that starts at `RtfStart(input)`. Text after the closing brace of
    // the outermost group is ignored; a document cut short ends where it stops.
    void Read(QByteArrayView input);

    const std::vector<RtfDiagnostic>& Diagnostics() const { return diagnostics_; }
    // The code pages in which 8-bit text (bytes 0x80 and up) was read, in the order first
    // met; symbol fonts are not among them.
    const std::vector<int>& EightBitCodePages() const { return eightBitCodePages_; }

private:
    using Dest = RtfDestination;

    void Diagnose(qsizetype offset, const char* message);
    void Diagnose(qsizetype offset, const QString& message);
    void OpenGroup(qsizetype offset);
    bool CloseGroup(qsizetype offset); // false once the outermost group closed
    void EndDestination(const RtfGroupState& closed, const RtfGroupState& parent);
    void SkipGroup(RtfTokenizer& tokenizer); // the rest of the current group
    void HandleWord(const RtfToken& token, RtfTokenizer& tokenizer);
    void HandleDestinationWord(const RtfWordUse& use, RtfTokenizer& tokenizer);
    void HandleDocumentWord(const RtfWordUse& use);
    void HandleBreak(const RtfWordUse& use);
    void HandleCharacterWord(const RtfWordInfo& info, const RtfWordUse& use);
    void HandleSymbol(const RtfToken& token);
    void HandleText(QByteArrayView bytes);
    void HandleByte(unsigned char byte);
    void HandleBinary(QByteArrayView bytes);
    bool JoinsText() const; // whether the text at hand may be read as one run
    void HandleTextRun(QByteArrayView first, RtfTokenizer& tokenizer);
    void NoteEightBitText(int codePage);

    bool ConsumeSkip();  // true when this character is a \u fallback to drop
    bool PrepareText();  // false when text is not shown here
    void StartContent(); // the paragraph's first text: its marker, when the reader makes it
    void AppendChar(char16_t c);
    void FlushText();
    void EnsureContext(bool inTable);
    void EndParagraph();
    void ParagraphEnded(); // after any paragraph's end, a cell's included
    RtfParaFormat TakeParaFormat();
    const RtfCharFormat& Resolve(const RtfCharProps& props);
    void UpdateCodePage();
    void FinishFontTable();
    void BeginNote();
    void EndNote(const RtfGroupState& closed);
    void AppendNotes(); // after the document's text

    RtfGroupState& State() { return stack_.back(); }

    RtfSink& sink_;
    TextRuns textRuns_;
    QByteArray run_;        // the bytes of a joined text run
    RtfSink* out_ = &sink_; // where content goes: the sink, or the notes while in one
    std::vector<RtfGroupState> stack_;
    int overflow_ = 0; // groups opened past kMaxDepth and not yet closed
    bool star_ = false;
    int ucSkip_ = 0;
    bool done_ = false;

    int docCodePage_ = 1252;
    int defaultFont_ = 0;
    RtfFontTable fonts_;
    RtfColorTable colors_;
    RtfPictureDestination picture_;
    RtfTableDefinition table_;
    RtfTableDefinition nestedTable_; // the row of a table nested in a cell, at any depth
    RtfOldNumbering numbering_;
    bool listTextSeen_ = false;   // the paragraph gives its marker (\pntext, \listtext)
    bool markerDone_ = false;     // or has had one generated
    bool contentStarted_ = false; // the paragraph has had text since it began

    RtfTextBuffer text_; // text not yet handed to the sink
    RtfCharProps textProps_;
    bool sinkInTable_ = false;
    bool contextKnown_ = false;
    bool paragraphOpen_ = false; // the document's text has content since its last paragraph
    RtfNotes notes_;
    int noteCount_ = 0;
    int currentNote_ = 0;
    bool mainContextKnown_ = false, mainInTable_ = false; // the sink's, while in a note
    bool pageBreakBefore_ = false;
    bool shpPictShown_ = false;
    bool shapeShown_ = false; // the shape's picture or text: its \shprslt stand-in is not

    bool resolvedValid_ = false;
    RtfCharProps resolvedProps_;
    RtfCharFormat resolved_;

    std::vector<RtfDiagnostic> diagnostics_;
    std::vector<int> eightBitCodePages_;
    qsizetype tokenOffset_ = 0;   // where the token being handled starts
    qsizetype pictureOffset_ = 0; // where the picture being read starts
};
