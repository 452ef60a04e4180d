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
    static constexpr qsizetype kNoteLookAhead = 256; // bytes read ahead of a note's mark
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
    void HandleShapeWord(const RtfWordUse& use, RtfTokenizer& tokenizer);
    void HandleNumberingWord(const RtfWordUse& use, RtfTokenizer& tokenizer);
    void HandleDocumentWord(const RtfWordUse& use);
    void HandleBreak(const RtfWordUse& use);
    void HandleCharacterWord(const RtfWordInfo& info, const RtfWordUse& use,
                             const RtfTokenizer& tokenizer);
    void HandleSymbol(const RtfToken& token);
    void HandleText(QByteArrayView bytes);
    void HandleByte(unsigned char byte);
    void HandleBinary(QByteArrayView bytes);
    bool JoinsText() const; // whether the text at hand may be read as one run
    void HandleTextRun(QByteArrayView first, RtfTokenizer& tokenizer);
    void NoteEightBitText(int codePage);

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

    // The scan of groups and tokens: whether a group just opened, a pending \* (which marks a
    // destination only as the group's first token), the \u fallback characters still to drop,
    // the groups opened past kMaxDepth, and whether the document has ended.
    struct Scan {
        bool groupStart = false; // nothing yet since the group opened: a \* may mark it
        bool star = false;
        bool wordOpensGroup = false; // the word at hand is its group's first, or follows \*
        int ucSkip = 0;
        int overflow = 0;
        bool done = false;
        void Restart() { *this = Scan{}; }
        // A group opens or closes: a \u fallback never reaches across it.
        void GroupEdge() { ucSkip = 0; }
        bool ConsumeSkip() { // true when this character is a \u fallback to drop
            if (ucSkip <= 0)
                return false;
            --ucSkip;
            return true;
        }
    };

    // The paragraph's list marker: the writer's own (\pntext, \listtext), or one the reader
    // made at the paragraph's first text; and whether that text came.
    struct ParagraphMarker {
        bool writerGives = false;
        bool made = false;
        bool contentStarted = false;
        // The first text of the paragraph: true when the reader is to make the marker now.
        bool StartContent(int numbering) {
            contentStarted = true;
            if (numbering < 0 || made || writerGives)
                return false;
            made = true;
            return true;
        }
        // A row end, a note's start or end: the next text starts content again.
        void ContentBreaks() { contentStarted = false; }
        void ParagraphEnded() { *this = ParagraphMarker{}; }
    };

    // The table context a sink was last told: none yet, or in a table or not.
    struct SinkContext {
        bool known = false;
        bool inTable = false;
        bool Matches(bool table) const { return known && table == inTable; }
        void Set(bool table) {
            known = true;
            inTable = table;
        }
    };

    // Where content goes: the document's sink, or the notes while in one, with the context
    // each was told; and whether the document's text has content since its last paragraph.
    struct Output {
        RtfSink* sink = nullptr;
        SinkContext context;
        SinkContext mainContext; // the document sink's, while in a note
        bool paragraphOpen = false;
        bool pageBreakBefore = false; // \page before the next paragraph
    };

    // Footnotes and endnotes: recorded until the document's end, numbered as met.
    // Footnotes and endnotes (\ftnalt) are counted apart, each in its numbering's digits.
    struct Notes {
        using Kind = RtfOldNumbering::Kind;
        RtfNotes recorded;
        int footnotes = 0, endnotes = 0; // the notes of each kind met so far
        int current = 0;                 // the number of the note being read
        bool currentEndnote = false;
        Kind footnoteDigits = Kind::Decimal, endnoteDigits = Kind::Decimal;
        void Begin() {
            currentEndnote = false;
            current = ++footnotes;
        }
        // \ftnalt in the note being read: it was counted as a footnote.
        void BecomeEndnote() {
            if (currentEndnote)
                return;
            --footnotes;
            currentEndnote = true;
            current = ++endnotes;
        }
        QString Text(int number, bool endnote) const {
            return RtfOldNumbering::NumberText(endnote ? endnoteDigits : footnoteDigits, number);
        }
        QString CurrentText() const { return Text(current, currentEndnote); }
        // The number the next note takes.
        QString NextText(bool endnote) const {
            return Text((endnote ? endnotes : footnotes) + 1, endnote);
        }
    };

    // A shape's alternatives: a \shppict picture shown leaves out its \nonshppict, a shape
    // whose picture or text was shown leaves out its \shprslt stand-in, and a shape whose own
    // picture was shown leaves out the pictures of an object's \result in its text (Word
    // writes the object's picture there again).
    struct Shapes {
        bool shpPictShown = false;
        bool shapeShown = false;
        bool pibShown = false;                        // the shape's own picture (\sn pib)
        int left = 0, top = 0, right = 0, bottom = 0; // its place, twips
        void BeginShape() {
            shapeShown = false;
            pibShown = false;
            left = top = right = bottom = 0;
        }
        // Text or a paragraph's end: a later \nonshppict belongs to another picture.
        void TextMet() { shpPictShown = false; }
    };

    // The run format last resolved from group properties.
    struct ResolvedFormat {
        bool valid = false;
        RtfCharProps props;
        RtfCharFormat format;
    };

    RtfSink& sink_;
    TextRuns textRuns_;
    QByteArray run_; // the bytes of a joined text run
    std::vector<RtfGroupState> stack_;
    Scan scan_;
    Output out_;

    int docCodePage_ = 1252;
    int defaultFont_ = 0;
    RtfFontTable fonts_;
    RtfColorTable colors_;
    RtfPictureDestination picture_;
    RtfTableDefinition table_;
    RtfTableDefinition nestedTable_; // the row of a table nested in a cell, at any depth
    RtfOldNumbering numbering_;
    ParagraphMarker marker_;

    RtfTextBuffer text_; // text not yet handed to the sink
    RtfCharProps textProps_;
    Notes notes_;
    Shapes shapes_;
    ResolvedFormat resolved_;

    std::vector<RtfDiagnostic> diagnostics_;
    std::vector<int> eightBitCodePages_;
    qsizetype tokenOffset_ = 0;   // where the token being handled starts
    qsizetype pictureOffset_ = 0; // where the picture being read starts
};
