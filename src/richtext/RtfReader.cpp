#include "richtext/RtfReader.h"

#include "richtext/RtfCodePage.h"
#include "richtext/RtfControlWords.h"
#include "richtext/RtfNumbers.h"
#include "richtext/RtfTokenizer.h"

#include <algorithm>

qsizetype RtfStart(QByteArrayView bytes) {
    qsizetype start = 0;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        start = 3;
    return bytes.sliced(start).startsWith("{\\rtf") ? start : -1;
}

RtfReader::RtfReader(RtfSink& sink, TextRuns textRuns) : sink_(sink), textRuns_(textRuns) {
    out_.sink = &sink_;
}

RtfReader::~RtfReader() = default;

void RtfReader::Diagnose(qsizetype offset, const char* message) {
    Diagnose(offset, QString::fromLatin1(message));
}

void RtfReader::Diagnose(qsizetype offset, const QString& message) {
    if (int(diagnostics_.size()) < kMaxDiagnostics)
        diagnostics_.push_back({offset, message});
}

void RtfReader::Read(QByteArrayView input) {
    const qsizetype start = std::max<qsizetype>(RtfStart(input), 0);
    RtfTokenizer tokenizer(input.sliced(start));
    scan_.Restart();
    stack_.assign(1, RtfGroupState{});
    stack_.reserve(kMaxDepth);
    eightBitCodePages_.clear();
    UpdateCodePage();
    sink_.SetDefaultFont(Resolve(RtfCharProps{}));
    sink_.SetDefaultTab(720);

    bool inputEnded = false; // rather than the document's own closing brace
    while (!scan_.done) {
        const RtfToken token = tokenizer.Next();
        tokenOffset_ = start + token.offset;
        const qsizetype badHex = tokenizer.TakeBadHexOffset();
        if (badHex >= 0)
            Diagnose(start + badHex, "incomplete hexadecimal escape");
        switch (token.kind) {
        case RtfToken::Kind::End:
            scan_.done = true;
            inputEnded = true;
            break;
        case RtfToken::Kind::GroupOpen:
            OpenGroup(start + token.offset);
            break;
        case RtfToken::Kind::GroupClose:
            if (!CloseGroup(start + token.offset))
                scan_.done = true;
            break;
        case RtfToken::Kind::Word:
            HandleWord(token, tokenizer);
            break;
        case RtfToken::Kind::Symbol:
            HandleSymbol(token);
            break;
        case RtfToken::Kind::Hex: {
            const char byte = char(token.param);
            if (JoinsText())
                HandleTextRun(QByteArrayView(&byte, 1), tokenizer);
            else
                HandleByte(static_cast<unsigned char>(byte));
            break;
        }
        case RtfToken::Kind::Text:
            if (JoinsText())
                HandleTextRun(token.name, tokenizer);
            else
                HandleText(token.name);
            break;
        }
        if (token.kind != RtfToken::Kind::Word && token.kind != RtfToken::Kind::Symbol)
            scan_.star = false;
        scan_.groupStart = token.kind == RtfToken::Kind::GroupOpen;
    }
    // The document's group keeps its state after its closing brace, for the last paragraph.
    if (inputEnded && (stack_.size() > 1 || scan_.overflow > 0)) {
        Diagnose(input.size(), "end of file inside a group");
        // Close what is open so that pictures and tables read so far are kept.
        scan_.overflow = 0;
        while (stack_.size() > 2)
            CloseGroup(input.size());
    }
    FlushText();
    if (!notes_.recorded.IsEmpty()) {
        AppendNotes();
        sink_.Finish(RtfParaFormat{}, Resolve(RtfCharProps{}));
        return;
    }
    if (!out_.context.known)
        EnsureContext(State().para.InTable());
    sink_.Finish(TakeParaFormat(), Resolve(State().chr));
}

void RtfReader::AppendNotes() {
    if (out_.paragraphOpen)
        EndParagraph();
    EnsureContext(false);
    // A short rule, as word processors put above the notes.
    RtfParaFormat rule;
    rule.spaceBefore = 240;
    rule.box.width = 2880;
    rule.box.top.present = true;
    rule.box.top.width = 10;
    RtfCharProps small;
    small.halfPoints = 8;
    sink_.Paragraph(rule, Resolve(small));
    notes_.recorded.Replay(sink_);
}

void RtfReader::BeginNote() {
    FlushText();
    out_.mainContext = out_.context;
    out_.context = SinkContext{};
    out_.sink = &notes_.recorded;
    marker_.ContentBreaks();
    State().inNote = true;
    notes_.Begin();
}

void RtfReader::EndNote(const RtfGroupState& closed) {
    FlushText();
    notes_.recorded.EndNote(closed.para.format, Resolve(closed.chr));
    out_.sink = &sink_;
    marker_.ContentBreaks();
    out_.context = out_.mainContext;
}

void RtfReader::OpenGroup(qsizetype offset) {
    scan_.GroupEdge();
    if (int(stack_.size()) >= kMaxDepth) {
        if (scan_.overflow == 0)
            Diagnose(offset, "groups nested too deeply; the deepest state is kept");
        ++scan_.overflow;
        return;
    }
    stack_.push_back(stack_.back());
}

bool RtfReader::CloseGroup(qsizetype offset) {
    scan_.GroupEdge();
    scan_.star = false;
    if (scan_.overflow > 0) {
        --scan_.overflow;
        return true;
    }
    if (stack_.size() <= 1) {
        Diagnose(offset, "closing brace without a group");
        return false;
    }
    // The outermost group is the document; anything after it is not. Its state stays, for
    // the last paragraph, which need not end with \par.
    if (stack_.size() == 2)
        return false;
    RtfGroupState closed = std::move(stack_.back());
    stack_.pop_back();
    EndDestination(closed, stack_.back());
    return true;
}

void RtfReader::EndDestination(const RtfGroupState& closed, const RtfGroupState& parent) {
    if (closed.inNote && !parent.inNote)
        EndNote(closed);
    if (closed.dest == parent.dest)
        return;
    switch (closed.dest) {
    case Dest::FontTable:
        FinishFontTable();
        break;
    case Dest::ColorTable:
        colors_.Finish();
        resolved_.valid = false;
        break;
    case Dest::Picture: {
        std::optional<RtfPicture> picture = picture_.Finish();
        const bool noData = !picture;
        // Where an alternative follows (\nonshppict after \shppict, \shprslt after a shape's
        // picture) it stands in for a picture that cannot be shown; elsewhere a frame does.
        const bool alternativeFollows = closed.inShpPict || parent.dest == Dest::Shape;
        if (picture && picture->format == RtfPicture::Format::Frame && alternativeFollows)
            picture.reset();
        const bool placed =
            !closed.chr.hidden && (parent.dest == Dest::Text || parent.dest == Dest::Shape);
        if (placed && noData)
            Diagnose(pictureOffset_, "picture without data; not shown");
        if (picture && placed) {
            FlushText();
            EnsureContext(parent.para.InTable());
            const bool frame = picture->format == RtfPicture::Format::Frame;
            bool shown = out_.sink->Picture(*picture, Resolve(parent.chr));
            if (frame)
                Diagnose(pictureOffset_, "picture that cannot be shown; an empty frame of its "
                                         "size stands in its place");
            else if (!shown && !alternativeFollows)
                Diagnose(pictureOffset_, "picture that does not decode; an empty frame of its "
                                         "size stands in its place");
            if (!shown && !alternativeFollows)
                shown = out_.sink->Picture(RtfPictureDestination::FrameOf(*picture),
                                           Resolve(parent.chr));
            if (out_.sink == &sink_)
                out_.paragraphOpen = true;
            if (shown && closed.inShpPict)
                shapes_.shpPictShown = true;
            if (shown && parent.dest == Dest::Shape) {
                shapes_.shapeShown = true;
                shapes_.pibShown = true;
            }
        }
        break;
    }
    case Dest::Numbering:
        State().para.numbering = numbering_.Finish();
        break;
    case Dest::Text:
    case Dest::Upr:
    case Dest::Shape:
    case Dest::NumberBefore:
    case Dest::NumberAfter:
        break;
    }
}

void RtfReader::SkipGroup(RtfTokenizer& tokenizer) {
    int level = 1;
    while (level > 0) {
        const RtfToken token = tokenizer.Next();
        switch (token.kind) {
        case RtfToken::Kind::End:
            return; // Read() notes the unclosed group
        case RtfToken::Kind::GroupOpen:
            ++level;
            break;
        case RtfToken::Kind::GroupClose:
            --level;
            break;
        case RtfToken::Kind::Word:
            if (token.name == "bin" && token.hasParam)
                tokenizer.TakeBinary(token.param);
            break;
        default:
            break;
        }
    }
    tokenizer.TakeBadHexOffset();
    // The group's own close: nothing inside it changed the destination's outcome.
    if (scan_.overflow > 0) {
        --scan_.overflow;
    } else if (stack_.size() > 2) {
        stack_.pop_back();
    } else {
        scan_.done = true; // the document itself was a group to skip
    }
    scan_.GroupEdge();
}

void RtfReader::HandleWord(const RtfToken& token, RtfTokenizer& tokenizer) {
    const RtfWordInfo* info = FindRtfWord(token.name);
    bool starred = false;
    if (scan_.star) {
        scan_.star = false;
        // \* marks a destination a reader may not know: an unknown one is skipped whole, a
        // known word that is no destination is skipped alone.
        if (!info) {
            SkipGroup(tokenizer);
            return;
        }
        if (info->kind != RtfWordKind::Destination) {
            if (info->word == RtfWord::Bin)
                tokenizer.TakeBinary(token.hasParam ? token.param : 0);
            return;
        }
        starred = true;
    }
    if (!info)
        return;
    const RtfWordUse use{info->word, token.hasParam ? token.param : info->value,
                         !token.hasParam || token.param != 0};
    if (info->word == RtfWord::Bin) {
        const QByteArrayView bytes = tokenizer.TakeBinary(token.hasParam ? token.param : 0);
        if (token.hasParam && token.param > 0 && bytes.size() < token.param)
            Diagnose(tokenizer.Position(), "binary data cut short");
        HandleBinary(bytes);
        return;
    }
    RtfGroupState& state = State();
    switch (info->concern) {
    case RtfConcern::Destination:
        scan_.wordOpensGroup = starred || scan_.groupStart;
        HandleDestinationWord(use, tokenizer);
        return;
    case RtfConcern::FontTable:
        if (state.dest == Dest::FontTable)
            fonts_.Word(use);
        return;
    case RtfConcern::ColorTable:
        if (state.dest == Dest::ColorTable)
            colors_.Word(use);
        return;
    case RtfConcern::Picture:
        if (state.dest == Dest::Picture)
            picture_.Word(use);
        return;
    case RtfConcern::Document:
        if (state.ShowsDocumentWords())
            HandleDocumentWord(use);
        return;
    case RtfConcern::Break:
        // The 8-bit half of \upr and a shape's properties are not shown, nor their breaks.
        if (state.dest == Dest::Text)
            HandleBreak(use);
        return;
    case RtfConcern::Character:
        if (state.ShowsDocumentWords())
            HandleCharacterWord(*info, use, tokenizer);
        return;
    case RtfConcern::CharFormat:
        if (state.dest == Dest::FontTable) {
            if (use.word == RtfWord::Font)
                fonts_.BeginEntry(use.param);
        } else if (state.ShowsDocumentWords() && state.ApplyCharFormat(use)) {
            UpdateCodePage();
        }
        return;
    case RtfConcern::Paragraph:
        if (state.ShowsDocumentWords()) {
            state.ApplyParagraph(use);
            if (use.word == RtfWord::Pard) {
                table_.EndBorder();
                nestedTable_.EndBorder();
            }
            if (state.anchorItap >= 0) {
                state.para.itap = state.anchorItap;
                state.para.inTable = state.anchorInTable;
            }
        }
        return;
    case RtfConcern::Numbering:
        if (state.dest == Dest::Numbering)
            numbering_.Word(use);
        return;
    case RtfConcern::Table:
        if (state.ShowsDocumentWords())
            (state.nestedProps ? nestedTable_ : table_).Word(use, colors_, state.para.format.box);
        return;
    }
}

void RtfReader::HandleDestinationWord(const RtfWordUse& use, RtfTokenizer& tokenizer) {
    RtfGroupState& state = State();
    switch (use.word) {
    case RtfWord::FontTable:
        state.dest = Dest::FontTable;
        fonts_.Begin();
        break;
    case RtfWord::ColorTable:
        state.dest = Dest::ColorTable;
        colors_.Begin();
        break;
    case RtfWord::Skip:
        SkipGroup(tokenizer);
        break;
    case RtfWord::Picture:
        if ((state.dest != Dest::Text && state.dest != Dest::Shape) || state.chr.hidden ||
            (state.inShapeText && state.inObjectResult && shapes_.pibShown)) {
            SkipGroup(tokenizer);
            break;
        }
        {
            const bool ofShape = state.dest == Dest::Shape;
            state.dest = Dest::Picture;
            pictureOffset_ = tokenOffset_;
            picture_.Begin();
            // A shape's picture takes the shape's size unless it gives its own.
            if (ofShape) {
                auto extent = [](int from, int to) {
                    return int(std::clamp<qint64>(qint64(to) - from, 0, 1 << 20));
                };
                picture_.DefaultGoal(extent(shapes_.left, shapes_.right),
                                     extent(shapes_.top, shapes_.bottom));
            }
        }
        break;
    case RtfWord::ObjectResult:
        state.inObjectResult = true;
        break;
    case RtfWord::NestedTableProps:
        state.nestedProps = true;
        break;
    case RtfWord::Note:
        // Notes within notes, and notes of text that is not shown, are left out.
        if (state.dest != Dest::Text || state.inNote || state.chr.hidden)
            SkipGroup(tokenizer);
        else
            BeginNote();
        break;
    case RtfWord::Upr:
        if (state.dest == Dest::Text)
            state.dest = Dest::Upr;
        break;
    case RtfWord::Ud:
        if (state.dest == Dest::Upr)
            state.dest = Dest::Text;
        break;
    case RtfWord::ShpPict:
    case RtfWord::NonShpPict:
    case RtfWord::Shape:
    case RtfWord::ShapeInstructions:
    case RtfWord::ShapeText:
    case RtfWord::ShapeResult:
    case RtfWord::ShapeLeft:
    case RtfWord::ShapeTop:
    case RtfWord::ShapeRight:
    case RtfWord::ShapeBottom:
        HandleShapeWord(use, tokenizer);
        break;
    case RtfWord::ListText:
    case RtfWord::ListDefinition:
    case RtfWord::NumberingDest:
    case RtfWord::NumberBefore:
    case RtfWord::NumberAfter:
        HandleNumberingWord(use, tokenizer);
        break;
    default:
        break; // shown as it stands
    }
}

// A shape and its alternatives: the picture among its properties, its text, and the
// stand-ins (\nonshppict, \shprslt) shown only where the shape shows nothing.
void RtfReader::HandleShapeWord(const RtfWordUse& use, RtfTokenizer& tokenizer) {
    RtfGroupState& state = State();
    switch (use.word) {
    case RtfWord::ShpPict:
        state.inShpPict = true;
        break;
    case RtfWord::NonShpPict:
        if (shapes_.shpPictShown)
            SkipGroup(tokenizer);
        break;
    case RtfWord::Shape:
        shapes_.BeginShape();
        break;
    case RtfWord::ShapeInstructions:
        // Word keeps a floating picture among the shape's properties, and a stand-in
        // (often a metafile) in \shprslt.
        if (state.dest == Dest::Text)
            state.dest = Dest::Shape;
        else
            SkipGroup(tokenizer);
        break;
    case RtfWord::ShapeText:
        if (state.dest == Dest::Shape && !state.chr.hidden) {
            state.dest = Dest::Text;
            state.anchorItap = state.para.itap;
            state.anchorInTable = state.para.inTable;
            state.inShapeText = true;
            shapes_.shapeShown = true;
        } else {
            SkipGroup(tokenizer);
        }
        break;
    case RtfWord::ShapeResult:
        if (shapes_.shapeShown)
            SkipGroup(tokenizer);
        break;
    case RtfWord::ShapeLeft:
        shapes_.left = use.param;
        break;
    case RtfWord::ShapeTop:
        shapes_.top = use.param;
        break;
    case RtfWord::ShapeRight:
        shapes_.right = use.param;
        break;
    case RtfWord::ShapeBottom:
        shapes_.bottom = use.param;
        break;
    default:
        break;
    }
}

void RtfReader::HandleNumberingWord(const RtfWordUse& use, RtfTokenizer& tokenizer) {
    RtfGroupState& state = State();
    switch (use.word) {
    case RtfWord::ListText:
        marker_.writerGives = true;
        break;
    case RtfWord::ListDefinition:
        // Writers put \list groups outside the list table too; their names and level texts
        // are no text of the document. Elsewhere than opening a group the word is unknown.
        if (scan_.wordOpensGroup)
            SkipGroup(tokenizer);
        break;
    case RtfWord::NumberingDest:
        if (state.dest == Dest::Text) {
            state.dest = Dest::Numbering;
            numbering_.Begin();
        } else {
            SkipGroup(tokenizer);
        }
        break;
    case RtfWord::NumberBefore:
    case RtfWord::NumberAfter:
        if (state.dest == Dest::Numbering)
            state.dest = use.word == RtfWord::NumberBefore ? Dest::NumberBefore : Dest::NumberAfter;
        else
            SkipGroup(tokenizer);
        break;
    default:
        break;
    }
}

void RtfReader::HandleDocumentWord(const RtfWordUse& use) {
    switch (use.word) {
    case RtfWord::Ansi:
        docCodePage_ = 1252;
        break;
    case RtfWord::Mac:
        docCodePage_ = 10000;
        break;
    case RtfWord::Pc:
        docCodePage_ = 437;
        break;
    case RtfWord::Pca:
        docCodePage_ = 850;
        break;
    case RtfWord::AnsiCpg:
        docCodePage_ = use.param > 0 ? use.param : 1252;
        break;
    case RtfWord::DefaultTab:
        sink_.SetDefaultTab(RtfClamp(use.param, 15, 31680));
        return;
    case RtfWord::FootnoteNumbering:
        notes_.footnoteDigits = RtfOldNumbering::Kind(use.param);
        return;
    case RtfWord::EndnoteNumbering:
        notes_.endnoteDigits = RtfOldNumbering::Kind(use.param);
        return;
    case RtfWord::DefFont:
        defaultFont_ = use.param;
        resolved_.valid = false;
        break;
    default:
        return;
    }
    UpdateCodePage();
}

void RtfReader::HandleBreak(const RtfWordUse& use) {
    switch (use.word) {
    case RtfWord::Par:
    case RtfWord::Sect:
        EndParagraph();
        break;
    case RtfWord::NestCell:
        FlushText();
        EnsureContext(true);
        out_.sink->NestedCell(TakeParaFormat(), Resolve(State().chr));
        ParagraphEnded();
        break;
    case RtfWord::NestRow:
        FlushText();
        EnsureContext(true);
        out_.sink->NestedRow(nestedTable_.Row());
        break;
    case RtfWord::Page:
        if (!State().para.InTable()) {
            EndParagraph();
            out_.pageBreakBefore = true;
        }
        break;
    case RtfWord::Cell:
        FlushText();
        EnsureContext(true);
        out_.sink->Cell(TakeParaFormat(), Resolve(State().chr));
        out_.paragraphOpen = out_.paragraphOpen && out_.sink != &sink_;
        ParagraphEnded();
        shapes_.TextMet();
        break;
    case RtfWord::Row:
        FlushText();
        EnsureContext(true);
        out_.sink->Row(table_.Row());
        out_.paragraphOpen = out_.paragraphOpen && out_.sink != &sink_;
        marker_.ContentBreaks();
        break;
    default:
        break;
    }
}

void RtfReader::HandleCharacterWord(const RtfWordInfo& info, const RtfWordUse& use,
                                    const RtfTokenizer& tokenizer) {
    RtfGroupState& state = State();
    switch (use.word) {
    case RtfWord::CharSymbol:
        if (!scan_.ConsumeSkip())
            AppendChar(char16_t(info.value));
        break;
    case RtfWord::Line:
        if (!scan_.ConsumeSkip())
            AppendChar(QChar::LineSeparator);
        break;
    case RtfWord::Tab:
        if (!scan_.ConsumeSkip())
            AppendChar(u'\t');
        break;
    case RtfWord::Unicode: {
        // \u takes a signed 16-bit value; negative ones stand for the upper half.
        const int code = use.param < 0 ? use.param + 65536 : use.param;
        scan_.ucSkip = 0;
        if (code >= 0 && code <= 0xFFFF)
            AppendChar(char16_t(code));
        scan_.ucSkip = state.uc;
        break;
    }
    case RtfWord::UnicodeSkip:
        state.uc = RtfClamp(use.param, 0, 16);
        break;
    case RtfWord::NoteNumber: {
        // In the text, the number of the note that follows; in a note, its own.
        // The mark comes before its note: whether that is an endnote is read ahead.
        const QString number =
            state.inNote ? notes_.CurrentText()
                         : notes_.NextText(RtfNotes::EndnoteAhead(tokenizer.Ahead(kNoteLookAhead)));
        for (QChar c : number)
            AppendChar(c.unicode());
        break;
    }
    case RtfWord::NoteIsEndnote:
        if (state.inNote)
            notes_.BecomeEndnote();
        break;
    default:
        break;
    }
}

void RtfReader::HandleSymbol(const RtfToken& token) {
    const char c = token.name.isEmpty() ? 0 : token.name[0];
    if (c == '*') {
        // Elsewhere than first in its group a \* marks nothing: writers put it before
        // character styles (\*\cs7), and the group's text stays.
        scan_.star = scan_.groupStart;
        return;
    }
    scan_.star = false;
    const Dest dest = State().dest;
    if (c == '\r' || c == '\n') { // a backslash before a raw line break is \par
        if (dest == Dest::Text)
            EndParagraph();
        return;
    }
    char16_t ch = 0;
    switch (c) {
    case '\\':
        ch = u'\\';
        break;
    case '{':
        ch = u'{';
        break;
    case '}':
        ch = u'}';
        break;
    case '~':
        ch = 0x00A0;
        break;
    case '_':
        ch = 0x2011;
        break;
    case '-':
        ch = 0x00AD;
        break;
    case '\t':
        ch = u'\t';
        break;
    default:
        return; // \| \: and the like have no text
    }
    if (dest == Dest::FontTable) {
        if (ch < 0x80)
            fonts_.NameSymbol(char(ch));
        return;
    }
    if (!scan_.ConsumeSkip())
        AppendChar(ch);
}

void RtfReader::HandleText(QByteArrayView bytes) {
    switch (State().dest) {
    case Dest::FontTable:
        fonts_.NameText(bytes);
        return;
    case Dest::ColorTable:
        colors_.Text(bytes);
        return;
    case Dest::Picture:
        picture_.HexText(bytes);
        return;
    case Dest::Numbering:
        return;
    case Dest::NumberBefore:
    case Dest::NumberAfter: {
        const int font = numbering_.Font();
        const int cp =
            font >= 0 ? fonts_.CodePageOf(font, defaultFont_, docCodePage_) : State().codePage;
        QString text;
        if (IsDoubleByteCodePage(cp))
            AppendDoubleByte(text, bytes, cp);
        else
            AppendSingleByte(text, bytes, cp);
        numbering_.AppendText(text, State().dest == Dest::NumberBefore);
        return;
    }
    case Dest::Upr:
    case Dest::Shape:
    case Dest::Text:
        break;
    }
    if (scan_.ucSkip > 0) {
        const qsizetype n = std::min<qsizetype>(scan_.ucSkip, bytes.size());
        scan_.ucSkip -= int(n);
        bytes = bytes.sliced(n);
    }
    if (bytes.isEmpty() || !PrepareText())
        return;
    const int codePage = State().codePage;
    if (!IsSymbolFontCodePage(codePage) && std::any_of(bytes.begin(), bytes.end(), [](char c) {
            return static_cast<unsigned char>(c) >= 0x80;
        }))
        NoteEightBitText(codePage);
    text_.AppendBytes(bytes, codePage);
}

void RtfReader::NoteEightBitText(int codePage) {
    if (!eightBitCodePages_.empty() && eightBitCodePages_.back() == codePage)
        return;
    if (std::find(eightBitCodePages_.begin(), eightBitCodePages_.end(), codePage) !=
        eightBitCodePages_.end())
        return;
    eightBitCodePages_.push_back(codePage);
    if (!IsDoubleByteCodePage(codePage) && !SingleByteTable(codePage))
        Diagnose(tokenOffset_,
                 QStringLiteral("text in code page %1, which is not known here; read as "
                                "Windows-1252")
                     .arg(codePage));
}

void RtfReader::HandleByte(unsigned char byte) {
    if (State().dest != Dest::Text) {
        const char c = char(byte);
        HandleText(QByteArrayView(&c, 1));
        return;
    }
    if (scan_.ConsumeSkip() || !PrepareText())
        return;
    const int codePage = State().codePage;
    if (byte >= 0x80 && !IsSymbolFontCodePage(codePage))
        NoteEightBitText(codePage);
    text_.AppendByte(byte, codePage);
}

// Text of the document in a single-byte code page that is known here: read as one run, it
// goes to the buffer and the sink just as its tokens would one by one (double-byte text and
// unknown code pages, whose notes give the token's place, keep to the tokens).
bool RtfReader::JoinsText() const {
    if (textRuns_ != TextRuns::Joined)
        return false;
    const RtfGroupState& state = stack_.back();
    if (state.dest != Dest::Text)
        return false;
    const int codePage = state.codePage;
    return IsSymbolFontCodePage(codePage) ||
           (!IsDoubleByteCodePage(codePage) && SingleByteTable(codePage));
}

// The token's bytes and the text that follows it, as one run.
void RtfReader::HandleTextRun(QByteArrayView first, RtfTokenizer& tokenizer) {
    run_.resize(0);
    run_.append(first);
    tokenizer.TakeText(run_);
    HandleText(run_);
}

void RtfReader::HandleBinary(QByteArrayView bytes) {
    if (State().dest == Dest::Picture) {
        picture_.Binary(bytes);
        return;
    }
    scan_.ConsumeSkip(); // binary data counts as one fallback character; it is never text
}

bool RtfReader::PrepareText() {
    const RtfGroupState& state = State();
    if (state.dest != Dest::Text || state.chr.hidden)
        return false;
    const bool inTable = state.para.InTable();
    if (!out_.context.Matches(inTable)) {
        FlushText();
        EnsureContext(inTable);
    }
    if (state.chr != textProps_) {
        FlushText();
        textProps_ = state.chr;
    }
    shapes_.TextMet();
    if (!marker_.contentStarted)
        StartContent();
    return true;
}

void RtfReader::StartContent() {
    if (out_.sink == &sink_)
        out_.paragraphOpen = true;
    const RtfGroupState& state = State();
    if (marker_.StartContent(state.para.numbering)) {
        // Numbering without the writer's own marker: the reader makes it.
        for (QChar c : numbering_.Marker(state.para.numbering))
            text_.AppendChar(c.unicode(), state.codePage);
    }
}

void RtfReader::AppendChar(char16_t c) {
    if (PrepareText())
        text_.AppendChar(c, State().codePage);
}

void RtfReader::FlushText() {
    if (text_.IsEmpty())
        return;
    const QString& text = text_.Flush();
    if (!text.isEmpty())
        out_.sink->Text(text, Resolve(textProps_));
    text_.Clear();
}

void RtfReader::EnsureContext(bool inTable) {
    if (out_.context.Matches(inTable))
        return;
    FlushText();
    out_.context.Set(inTable);
    out_.sink->TableContext(inTable);
}

void RtfReader::EndParagraph() {
    FlushText();
    EnsureContext(State().para.InTable());
    out_.sink->Paragraph(TakeParaFormat(), Resolve(State().chr));
    shapes_.TextMet();
    if (out_.sink == &sink_)
        out_.paragraphOpen = false;
    ParagraphEnded();
}

void RtfReader::ParagraphEnded() {
    numbering_.EndParagraph(State().para.numbering);
    marker_.ParagraphEnded();
}

RtfParaFormat RtfReader::TakeParaFormat() {
    const RtfParaProps& para = State().para;
    RtfParaFormat format = para.format;
    format.tableDepth = para.InTable() ? std::max(1, para.itap) : 0;
    format.pageBreakBefore = out_.pageBreakBefore;
    out_.pageBreakBefore = false;
    if (para.shading > 0 || para.shadingBackground >= 0) {
        // The pattern colour (black by default) over the background (white) at `shading`.
        const QRgb back = colors_.At(para.shadingBackground).value_or(qRgb(255, 255, 255));
        const QRgb fore = colors_.At(para.shadingPattern).value_or(qRgb(0, 0, 0));
        const int t = para.shading;
        auto mix = [t](int b, int f) { return (b * (10000 - t) + f * t + 5000) / 10000; };
        if (t > 0 || colors_.At(para.shadingBackground)) {
            format.box.hasShading = true;
            format.box.shading = qRgb(mix(qRed(back), qRed(fore)), mix(qGreen(back), qGreen(fore)),
                                      mix(qBlue(back), qBlue(fore)));
        }
    }
    return format;
}

void RtfReader::UpdateCodePage() {
    if (!stack_.empty())
        State().codePage = fonts_.CodePageOf(State().chr.font, defaultFont_, docCodePage_);
}

void RtfReader::FinishFontTable() {
    fonts_.Finish(docCodePage_);
    resolved_.valid = false;
    UpdateCodePage();
    sink_.SetDefaultFont(Resolve(RtfCharProps{}));
}

const RtfCharFormat& RtfReader::Resolve(const RtfCharProps& props) {
    if (resolved_.valid && props == resolved_.props)
        return resolved_.format;
    RtfCharFormat f;
    const RtfFontTable::Entry* font = fonts_.Find(props.font, defaultFont_);
    // A symbol font's bytes have become the characters they stand for; the font itself is
    // left out (Linux's stand-in for Symbol is symbol-encoded and would draw none of them),
    // and they take the default font's family.
    if (font && IsSymbolFontCodePage(font->codePage))
        font = fonts_.Find(-1, defaultFont_);
    if (font && !IsSymbolFontCodePage(font->codePage)) {
        f.family = font->family;
        f.hint = font->hint;
    }
    f.halfPoints = props.halfPoints;
    f.bold = props.bold;
    f.italic = props.italic;
    f.underline = props.underline;
    f.strike = props.strike;
    f.vertical = props.vertical;
    f.raise = props.raise;
    if (const auto rgb = colors_.At(props.foreground)) {
        f.hasForeground = true;
        f.foreground = *rgb;
    }
    if (const auto rgb = colors_.At(props.background)) {
        f.hasBackground = true;
        f.background = *rgb;
    }
    resolved_.format = f;
    resolved_.props = props;
    resolved_.valid = true;
    return resolved_.format;
}
