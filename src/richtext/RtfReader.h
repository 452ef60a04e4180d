#pragma once

#include "richtext/RtfSink.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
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
class RtfReader {
public:
    static constexpr int kMaxDepth = 256;
    static constexpr int kMaxCellsPerRow = 256;
    static constexpr int kMaxTableEntries = 16384; // fonts or colours
    static constexpr int kMaxDiagnostics = 64;

    explicit RtfReader(RtfSink& sink);
    ~RtfReader();

    // Reads a document that starts at `RtfStart(input)`. Text after the closing brace of
    // the outermost group is ignored; a document cut short ends where it stops.
    void Read(QByteArrayView input);

    const std::vector<RtfDiagnostic>& Diagnostics() const { return diagnostics_; }
    // The single-byte code pages in which 8-bit text (bytes 0x80 and up) was read, in the
    // order first met; symbol fonts are not among them.
    const std::vector<int>& EightBitCodePages() const { return eightBitCodePages_; }

private:
    // Upr: the 8-bit half of \upr; Shape: a shape's properties, whose picture is shown.
    enum class Dest { Text, FontTable, ColorTable, Picture, Upr, Shape };

    struct CharProps {
        int font = -1; // -1: \deff
        int halfPoints = 24;
        bool bold = false, italic = false, underline = false, strike = false, hidden = false;
        RtfCharFormat::VerticalAlign vertical = RtfCharFormat::VerticalAlign::Normal;
        int foreground = -1, background = -1; // colour table indexes, -1 none
        bool operator==(const CharProps& o) const {
            return font == o.font && halfPoints == o.halfPoints && bold == o.bold &&
                   italic == o.italic && underline == o.underline && strike == o.strike &&
                   hidden == o.hidden && vertical == o.vertical && foreground == o.foreground &&
                   background == o.background;
        }
        bool operator!=(const CharProps& o) const { return !(*this == o); }
    };

    struct ParaProps {
        RtfParaFormat format;
        bool inTable = false;
        int itap = 1;
        int pendingTabKind = 0; // RtfTabStop::Kind for the next \tx
        bool InTable() const { return inTable && itap > 0; }
    };

    struct GroupState {
        CharProps chr;
        ParaProps para;
        Dest dest = Dest::Text;
        int uc = 1;
        int codePage = 1252;
        bool inShpPict = false;
    };

    struct FontEntry {
        QByteArray nameBytes;
        bool nameDone = false;
        QString family;
        QFont::StyleHint hint = QFont::AnyStyle;
        int charset = -1;
        int codePage = 0;
    };

    struct ColorEntry {
        bool automatic = true;
        int red = 0, green = 0, blue = 0;
    };

    enum class BorderTarget {
        None,
        CellTop,
        CellLeft,
        CellBottom,
        CellRight,
        RowTop,
        RowLeft,
        RowBottom,
        RowRight,
        RowInner,
    };

    void Diagnose(qsizetype offset, const char* message);
    void Diagnose(qsizetype offset, const QString& message);
    void OpenGroup(qsizetype offset);
    bool CloseGroup(qsizetype offset); // false once the outermost group closed
    void EndDestination(const GroupState& closed, const GroupState& parent);
    void SkipGroup(RtfTokenizer& tokenizer); // the rest of the current group
    void HandleWord(const RtfToken& token, RtfTokenizer& tokenizer);
    void HandleDocumentWord(const RtfWordInfo& info, const RtfToken& token, int param);
    void HandleFontTableWord(const RtfWordInfo& info, int param);
    void HandleColorWord(const RtfWordInfo& info, int param);
    void HandlePictureWord(const RtfWordInfo& info, int param);
    void HandleTableWord(const RtfWordInfo& info, int param);
    void HandleSymbol(const RtfToken& token);
    void HandleText(QByteArrayView bytes);
    void HandleByte(unsigned char byte);
    void HandleBinary(QByteArrayView bytes);
    void NoteEightBitText(int codePage);

    bool ConsumeSkip(); // true when this character is a \u fallback to drop
    bool PrepareText(); // false when text is not shown here
    void AppendChar(char16_t c);
    void FlushText();
    void FlushDoubleByte();
    void EnsureContext(bool inTable);
    void EndParagraph();
    RtfParaFormat TakeParaFormat();
    const RtfCharFormat& Resolve(const CharProps& props);
    int CodePageOf(int font) const;
    void UpdateCodePage();
    void FinishFontTable();
    void CommitColor();
    RtfBorder* CurrentBorder();

    GroupState& State() { return stack_.back(); }

    RtfSink& sink_;
    std::vector<GroupState> stack_;
    int overflow_ = 0; // groups opened past kMaxDepth and not yet closed
    bool star_ = false;
    int ucSkip_ = 0;
    bool done_ = false;

    int docCodePage_ = 1252;
    int defaultFont_ = 0;
    QHash<int, FontEntry> fonts_;
    int currentFont_ = -1; // the font table entry being read
    std::vector<ColorEntry> colors_;
    ColorEntry colorEntry_;

    QString pending_; // text not yet handed to the sink
    QByteArray pendingDoubleByte_;
    int pendingCodePage_ = 0;
    CharProps pendingProps_;
    bool sinkInTable_ = false;
    bool contextKnown_ = false;
    bool pageBreakBefore_ = false;
    bool shpPictShown_ = false;
    bool shapePictureShown_ = false;

    bool resolvedValid_ = false;
    CharProps resolvedProps_;
    RtfCharFormat resolved_;

    RtfRowFormat row_;
    RtfCellDef cellDef_;
    RtfBorder rowBorders_[5];
    BorderTarget borderTarget_ = BorderTarget::None;

    enum class Blip { None, Png, Jpeg, Other };
    Blip blip_ = Blip::None;
    RtfPicture picture_;
    int pictureNibble_ = -1;

    std::vector<RtfDiagnostic> diagnostics_;
    std::vector<int> eightBitCodePages_;
    qsizetype tokenOffset_ = 0;   // where the token being handled starts
    qsizetype pictureOffset_ = 0; // where the picture being read starts
};
