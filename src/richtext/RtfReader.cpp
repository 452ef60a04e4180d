#include "richtext/RtfReader.h"

#include "base/CodePage.h"
#include "richtext/RtfCodePage.h"
#include "richtext/RtfControlWords.h"
#include "richtext/RtfTokenizer.h"

#include <algorithm>

namespace {

constexpr int kMaxTabs = 64;

int Clamp(int value, int low, int high) {
    return std::min(std::max(value, low), high);
}

// Twips and the like beyond what any page holds are cut to it (22 inches).
int ClampTwips(int value) {
    return Clamp(value, -31680, 31680);
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int HexDigit(char c) {
    if (c <= '9')
        return c - '0';
    return (c | 0x20) - 'a' + 10;
}

// Windows' own substitutes for the code-page-specific names of its core fonts.
QString PlainFamily(QString name) {
    static const char* const kSuffixes[] = {" CYR",    " CE",  " Greek", " TUR",
                                            " Baltic", " Cyr", " Tur"};
    for (const char* suffix : kSuffixes) {
        if (name.endsWith(QLatin1String(suffix)) && name.size() > int(qstrlen(suffix))) {
            name.chop(int(qstrlen(suffix)));
            break;
        }
    }
    return name;
}

} // namespace

qsizetype RtfStart(QByteArrayView bytes) {
    qsizetype start = 0;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        start = 3;
    return bytes.sliced(start).startsWith("{\\rtf") ? start : -1;
}

RtfReader::RtfReader(RtfSink& sink) : sink_(sink) {}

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
    done_ = false;
    overflow_ = 0;
    star_ = false;
    ucSkip_ = 0;
    stack_.assign(1, GroupState{});
    stack_.reserve(kMaxDepth);
    eightBitCodePages_.clear();
    UpdateCodePage();
    sink_.SetDefaultFont(Resolve(CharProps{}));
    sink_.SetDefaultTab(720);

    bool inputEnded = false; // rather than the document's own closing brace
    while (!done_) {
        const RtfToken token = tokenizer.Next();
        tokenOffset_ = start + token.offset;
        const qsizetype badHex = tokenizer.TakeBadHexOffset();
        if (badHex >= 0)
            Diagnose(start + badHex, "incomplete hexadecimal escape");
        switch (token.kind) {
        case RtfToken::Kind::End:
            done_ = true;
            inputEnded = true;
            break;
        case RtfToken::Kind::GroupOpen:
            OpenGroup(start + token.offset);
            break;
        case RtfToken::Kind::GroupClose:
            if (!CloseGroup(start + token.offset))
                done_ = true;
            break;
        case RtfToken::Kind::Word:
            HandleWord(token, tokenizer);
            break;
        case RtfToken::Kind::Symbol:
            HandleSymbol(token);
            break;
        case RtfToken::Kind::Hex:
            HandleByte(static_cast<unsigned char>(token.param));
            break;
        case RtfToken::Kind::Text:
            HandleText(token.name);
            break;
        }
        if (token.kind != RtfToken::Kind::Word && token.kind != RtfToken::Kind::Symbol)
            star_ = false;
    }
    // The document's group keeps its state after its closing brace, for the last paragraph.
    if (inputEnded && (stack_.size() > 1 || overflow_ > 0)) {
        Diagnose(input.size(), "end of file inside a group");
        // Close what is open so that pictures and tables read so far are kept.
        overflow_ = 0;
        while (stack_.size() > 2)
            CloseGroup(input.size());
    }
    FlushText();
    if (!contextKnown_)
        EnsureContext(State().para.InTable());
    sink_.Finish(TakeParaFormat(), Resolve(State().chr));
}

void RtfReader::OpenGroup(qsizetype offset) {
    ucSkip_ = 0;
    if (int(stack_.size()) >= kMaxDepth) {
        if (overflow_ == 0)
            Diagnose(offset, "groups nested too deeply; the deepest state is kept");
        ++overflow_;
        return;
    }
    stack_.push_back(stack_.back());
}

bool RtfReader::CloseGroup(qsizetype offset) {
    ucSkip_ = 0;
    star_ = false;
    if (overflow_ > 0) {
        --overflow_;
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
    GroupState closed = std::move(stack_.back());
    stack_.pop_back();
    EndDestination(closed, stack_.back());
    return true;
}

void RtfReader::EndDestination(const GroupState& closed, const GroupState& parent) {
    if (closed.dest == parent.dest)
        return;
    switch (closed.dest) {
    case Dest::FontTable:
        FinishFontTable();
        break;
    case Dest::ColorTable:
        if (!colorEntry_.automatic)
            CommitColor();
        resolvedValid_ = false;
        break;
    case Dest::Picture: {
        const bool usable = (blip_ == Blip::Png || blip_ == Blip::Jpeg) &&
                            !picture_.data.isEmpty() && !closed.chr.hidden;
        if (usable && (parent.dest == Dest::Text || parent.dest == Dest::Shape)) {
            picture_.format =
                blip_ == Blip::Png ? RtfPicture::Format::Png : RtfPicture::Format::Jpeg;
            FlushText();
            EnsureContext(parent.para.InTable());
            const bool shown = sink_.Picture(picture_, Resolve(parent.chr));
            if (shown && closed.inShpPict)
                shpPictShown_ = true;
            if (shown && parent.dest == Dest::Shape)
                shapePictureShown_ = true;
            if (!shown)
                Diagnose(pictureOffset_, "picture that does not decode; not shown");
        } else if (!closed.chr.hidden) {
            Diagnose(pictureOffset_, blip_ == Blip::Png || blip_ == Blip::Jpeg
                                         ? "picture without data; not shown"
                                         : "picture in a format that is not shown");
        }
        picture_ = RtfPicture{};
        blip_ = Blip::None;
        break;
    }
    case Dest::Text:
    case Dest::Upr:
    case Dest::Shape:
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
    if (overflow_ > 0) {
        --overflow_;
    } else if (stack_.size() > 2) {
        stack_.pop_back();
    } else {
        done_ = true; // the document itself was a group to skip
    }
    ucSkip_ = 0;
}

bool RtfReader::ConsumeSkip() {
    if (ucSkip_ <= 0)
        return false;
    --ucSkip_;
    return true;
}

void RtfReader::HandleWord(const RtfToken& token, RtfTokenizer& tokenizer) {
    const RtfWordInfo* info = FindRtfWord(token.name);
    if (star_) {
        star_ = false;
        if (!info || info->kind != RtfWordKind::Destination) {
            SkipGroup(tokenizer);
            return;
        }
    }
    if (!info)
        return;
    const int param = token.hasParam ? token.param : info->value;
    GroupState& state = State();

    if (info->word == RtfWord::Bin) {
        const QByteArrayView bytes = tokenizer.TakeBinary(token.hasParam ? token.param : 0);
        if (token.hasParam && token.param > 0 && bytes.size() < token.param)
            Diagnose(tokenizer.Position(), "binary data cut short");
        HandleBinary(bytes);
        return;
    }
    if (info->kind == RtfWordKind::Destination) {
        switch (info->word) {
        case RtfWord::FontTable:
            state.dest = Dest::FontTable;
            currentFont_ = -1;
            break;
        case RtfWord::ColorTable:
            state.dest = Dest::ColorTable;
            colorEntry_ = ColorEntry{};
            break;
        case RtfWord::Skip:
            SkipGroup(tokenizer);
            break;
        case RtfWord::Picture:
            if ((state.dest != Dest::Text && state.dest != Dest::Shape) || state.chr.hidden) {
                SkipGroup(tokenizer);
                break;
            }
            state.dest = Dest::Picture;
            pictureOffset_ = tokenOffset_;
            picture_ = RtfPicture{};
            blip_ = Blip::None;
            pictureNibble_ = -1;
            break;
        case RtfWord::ShpPict:
            state.inShpPict = true;
            break;
        case RtfWord::NonShpPict:
            if (shpPictShown_)
                SkipGroup(tokenizer);
            break;
        case RtfWord::Upr:
            if (state.dest == Dest::Text)
                state.dest = Dest::Upr;
            break;
        case RtfWord::Ud:
            if (state.dest == Dest::Upr)
                state.dest = Dest::Text;
            break;
        case RtfWord::Shape:
            shapePictureShown_ = false;
            break;
        case RtfWord::ShapeInstructions:
            // Word keeps a floating picture among the shape's properties, and a stand-in
            // (often a metafile) in \shprslt.
            if (state.dest == Dest::Text)
                state.dest = Dest::Shape;
            else
                SkipGroup(tokenizer);
            break;
        case RtfWord::ShapeResult:
            if (shapePictureShown_)
                SkipGroup(tokenizer);
            break;
        default:
            break; // shown as it stands
        }
        return;
    }
    switch (state.dest) {
    case Dest::FontTable:
        HandleFontTableWord(*info, param);
        return;
    case Dest::ColorTable:
        HandleColorWord(*info, param);
        return;
    case Dest::Picture:
        HandlePictureWord(*info, param);
        return;
    case Dest::Upr:
    case Dest::Shape:
        // The 8-bit half of \upr and a shape's properties are not shown, nor their breaks.
        switch (info->word) {
        case RtfWord::Par:
        case RtfWord::Sect:
        case RtfWord::Page:
        case RtfWord::Cell:
        case RtfWord::NestCell:
        case RtfWord::Row:
            return;
        default:
            break;
        }
        [[fallthrough]];
    case Dest::Text:
        HandleDocumentWord(*info, token, param);
        return;
    }
}

void RtfReader::HandleDocumentWord(const RtfWordInfo& info, const RtfToken& token, int param) {
    GroupState& state = State();
    CharProps& chr = state.chr;
    ParaProps& para = state.para;
    const bool on = !token.hasParam || token.param != 0;
    if (info.kind == RtfWordKind::Symbol) {
        if (!ConsumeSkip())
            AppendChar(char16_t(info.value));
        return;
    }
    switch (info.word) {
    case RtfWord::Ansi:
        docCodePage_ = 1252;
        UpdateCodePage();
        break;
    case RtfWord::Mac:
        docCodePage_ = 10000;
        UpdateCodePage();
        break;
    case RtfWord::Pc:
        docCodePage_ = 437;
        UpdateCodePage();
        break;
    case RtfWord::Pca:
        docCodePage_ = 850;
        UpdateCodePage();
        break;
    case RtfWord::AnsiCpg:
        docCodePage_ = param > 0 ? param : 1252;
        UpdateCodePage();
        break;
    case RtfWord::DefaultTab:
        sink_.SetDefaultTab(Clamp(param, 15, 31680));
        break;
    case RtfWord::DefFont:
        defaultFont_ = param;
        resolvedValid_ = false;
        UpdateCodePage();
        break;
    case RtfWord::Par:
    case RtfWord::Sect:
        EndParagraph();
        break;
    case RtfWord::Page:
        if (!para.InTable()) {
            EndParagraph();
            pageBreakBefore_ = true;
        }
        break;
    case RtfWord::Line:
        if (!ConsumeSkip())
            AppendChar(QChar::LineSeparator);
        break;
    case RtfWord::Tab:
        if (!ConsumeSkip())
            AppendChar(u'\t');
        break;
    case RtfWord::Unicode: {
        // \u takes a signed 16-bit value; negative ones stand for the upper half.
        const int code = param < 0 ? param + 65536 : param;
        ucSkip_ = 0;
        if (code >= 0 && code <= 0xFFFF)
            AppendChar(char16_t(code));
        ucSkip_ = state.uc;
        break;
    }
    case RtfWord::UnicodeSkip:
        state.uc = Clamp(param, 0, 16);
        break;
    case RtfWord::Plain:
        chr = CharProps{};
        UpdateCodePage();
        break;
    case RtfWord::Font:
        chr.font = param;
        UpdateCodePage();
        break;
    case RtfWord::FontSize:
        chr.halfPoints = param > 0 ? Clamp(param, 2, 3276) : 24;
        break;
    case RtfWord::Bold:
        chr.bold = on;
        break;
    case RtfWord::Italic:
        chr.italic = on;
        break;
    case RtfWord::Underline:
        chr.underline = on;
        break;
    case RtfWord::UnderlineNone:
        chr.underline = false;
        break;
    case RtfWord::Strike:
        chr.strike = on;
        break;
    case RtfWord::Hidden:
        chr.hidden = on;
        break;
    case RtfWord::Foreground:
        chr.foreground = param;
        break;
    case RtfWord::Background:
        chr.background = param;
        break;
    case RtfWord::Super:
        chr.vertical = RtfCharFormat::VerticalAlign::Super;
        break;
    case RtfWord::Sub:
        chr.vertical = RtfCharFormat::VerticalAlign::Sub;
        break;
    case RtfWord::NoSuperSub:
        chr.vertical = RtfCharFormat::VerticalAlign::Normal;
        break;
    case RtfWord::Pard:
        para = ParaProps{};
        borderTarget_ = BorderTarget::None;
        break;
    case RtfWord::AlignLeft:
        para.format.align = RtfParaFormat::Align::Left;
        break;
    case RtfWord::AlignCenter:
        para.format.align = RtfParaFormat::Align::Center;
        break;
    case RtfWord::AlignRight:
        para.format.align = RtfParaFormat::Align::Right;
        break;
    case RtfWord::AlignJustify:
        para.format.align = RtfParaFormat::Align::Justify;
        break;
    case RtfWord::LeftIndent:
        para.format.leftIndent = ClampTwips(param);
        break;
    case RtfWord::RightIndent:
        para.format.rightIndent = ClampTwips(param);
        break;
    case RtfWord::FirstIndent:
        para.format.firstIndent = ClampTwips(param);
        break;
    case RtfWord::SpaceBefore:
        para.format.spaceBefore = Clamp(param, 0, 31680);
        break;
    case RtfWord::SpaceAfter:
        para.format.spaceAfter = Clamp(param, 0, 31680);
        break;
    case RtfWord::LineSpacing:
        para.format.lineSpacing = ClampTwips(param);
        break;
    case RtfWord::LineMultiple:
        para.format.lineMultiple = param != 0;
        break;
    case RtfWord::TabRight:
        para.pendingTabKind = int(RtfTabStop::Kind::Right);
        break;
    case RtfWord::TabCenter:
        para.pendingTabKind = int(RtfTabStop::Kind::Center);
        break;
    case RtfWord::TabDecimal:
        para.pendingTabKind = int(RtfTabStop::Kind::Decimal);
        break;
    case RtfWord::TabBar:
        para.pendingTabKind = 0;
        break;
    case RtfWord::TabPosition:
        if (int(para.format.tabs.size()) < kMaxTabs)
            para.format.tabs.push_back(
                {Clamp(param, 0, 31680), RtfTabStop::Kind(para.pendingTabKind)});
        para.pendingTabKind = 0;
        break;
    default:
        HandleTableWord(info, param);
        break;
    }
}

void RtfReader::HandleTableWord(const RtfWordInfo& info, int param) {
    ParaProps& para = State().para;
    switch (info.word) {
    case RtfWord::RowDefaults:
        row_ = RtfRowFormat{};
        cellDef_ = RtfCellDef{};
        for (RtfBorder& b : rowBorders_)
            b = RtfBorder{};
        borderTarget_ = BorderTarget::None;
        break;
    case RtfWord::InTable:
        para.inTable = true;
        break;
    case RtfWord::RowAlignLeft:
        row_.align = RtfRowFormat::Align::Left;
        break;
    case RtfWord::RowAlignCenter:
        row_.align = RtfRowFormat::Align::Center;
        break;
    case RtfWord::RowAlignRight:
        row_.align = RtfRowFormat::Align::Right;
        break;
    case RtfWord::CellMergeFirst:
        cellDef_.merge = RtfCellDef::VerticalMerge::First;
        break;
    case RtfWord::CellMergeNext:
        cellDef_.merge = RtfCellDef::VerticalMerge::Continued;
        break;
    case RtfWord::CellTop:
        cellDef_.align = RtfCellDef::VerticalAlign::Top;
        break;
    case RtfWord::CellCenter:
        cellDef_.align = RtfCellDef::VerticalAlign::Center;
        break;
    case RtfWord::CellBottom:
        cellDef_.align = RtfCellDef::VerticalAlign::Bottom;
        break;
    case RtfWord::CellShading:
        if (param > 0 && param < int(colors_.size()) && !colors_[param].automatic) {
            const ColorEntry& c = colors_[param];
            cellDef_.hasShading = true;
            cellDef_.shading = qRgb(c.red, c.green, c.blue);
        }
        break;
    case RtfWord::Itap:
        para.itap = Clamp(param, 0, kMaxDepth);
        if (para.itap > 0)
            para.inTable = true;
        break;
    case RtfWord::RowLeft:
        row_.left = ClampTwips(param);
        break;
    case RtfWord::RowGap:
        row_.gap = Clamp(param, 0, 31680);
        break;
    case RtfWord::CellX:
        if (int(row_.cells.size()) < kMaxCellsPerRow) {
            cellDef_.edge = ClampTwips(param);
            RtfBorder* cell[4] = {&cellDef_.top, &cellDef_.left, &cellDef_.bottom, &cellDef_.right};
            const bool first = row_.cells.empty();
            // The row's borders stand in for the cell's own; inner ones between cells.
            const RtfBorder* row[4] = {&rowBorders_[0], first ? &rowBorders_[1] : &rowBorders_[4],
                                       &rowBorders_[2], &rowBorders_[3]};
            for (int i = 0; i < 4; ++i)
                if (!cell[i]->present && row[i]->present)
                    *cell[i] = *row[i];
            row_.cells.push_back(cellDef_);
        }
        cellDef_ = RtfCellDef{};
        borderTarget_ = BorderTarget::None;
        break;
    case RtfWord::CellBorderTop:
        borderTarget_ = BorderTarget::CellTop;
        break;
    case RtfWord::CellBorderLeft:
        borderTarget_ = BorderTarget::CellLeft;
        break;
    case RtfWord::CellBorderBottom:
        borderTarget_ = BorderTarget::CellBottom;
        break;
    case RtfWord::CellBorderRight:
        borderTarget_ = BorderTarget::CellRight;
        break;
    case RtfWord::RowBorderTop:
        borderTarget_ = BorderTarget::RowTop;
        break;
    case RtfWord::RowBorderLeft:
        borderTarget_ = BorderTarget::RowLeft;
        break;
    case RtfWord::RowBorderBottom:
        borderTarget_ = BorderTarget::RowBottom;
        break;
    case RtfWord::RowBorderRight:
        borderTarget_ = BorderTarget::RowRight;
        break;
    case RtfWord::RowBorderInner:
        borderTarget_ = BorderTarget::RowInner;
        break;
    case RtfWord::OtherBorderTarget:
        borderTarget_ = BorderTarget::None;
        break;
    case RtfWord::BorderStyle:
    case RtfWord::BorderNone:
    case RtfWord::BorderWidth:
    case RtfWord::BorderColor:
        if (RtfBorder* border = CurrentBorder()) {
            if (info.word == RtfWord::BorderStyle) {
                border->present = true;
                if (border->width == 0)
                    border->width = 15;
            } else if (info.word == RtfWord::BorderNone) {
                border->present = false;
            } else if (info.word == RtfWord::BorderWidth) {
                border->width = Clamp(param, 0, 1440);
            } else if (param >= 0 && param < int(colors_.size()) && !colors_[param].automatic) {
                const ColorEntry& c = colors_[param];
                border->hasColor = true;
                border->color = qRgb(c.red, c.green, c.blue);
            }
        }
        break;
    case RtfWord::Cell:
        FlushText();
        EnsureContext(true);
        sink_.Cell(TakeParaFormat(), Resolve(State().chr));
        shpPictShown_ = false;
        break;
    case RtfWord::NestCell:
        EndParagraph();
        break;
    case RtfWord::Row:
        FlushText();
        EnsureContext(true);
        sink_.Row(row_);
        break;
    default:
        break;
    }
}

RtfBorder* RtfReader::CurrentBorder() {
    switch (borderTarget_) {
    case BorderTarget::None:
        return nullptr;
    case BorderTarget::CellTop:
        return &cellDef_.top;
    case BorderTarget::CellLeft:
        return &cellDef_.left;
    case BorderTarget::CellBottom:
        return &cellDef_.bottom;
    case BorderTarget::CellRight:
        return &cellDef_.right;
    case BorderTarget::RowTop:
        return &rowBorders_[0];
    case BorderTarget::RowLeft:
        return &rowBorders_[1];
    case BorderTarget::RowBottom:
        return &rowBorders_[2];
    case BorderTarget::RowRight:
        return &rowBorders_[3];
    case BorderTarget::RowInner:
        return &rowBorders_[4];
    }
    return nullptr;
}

void RtfReader::HandleFontTableWord(const RtfWordInfo& info, int param) {
    if (info.word == RtfWord::Font) {
        if (fonts_.size() < kMaxTableEntries || fonts_.contains(param)) {
            currentFont_ = param;
            fonts_[param] = FontEntry{};
        } else {
            currentFont_ = -1;
        }
        return;
    }
    auto it = fonts_.find(currentFont_);
    if (currentFont_ < 0 || it == fonts_.end())
        return;
    FontEntry& font = *it;
    switch (info.word) {
    case RtfWord::FontFamilyNil:
        font.hint = QFont::AnyStyle;
        break;
    case RtfWord::FontFamilyRoman:
        font.hint = QFont::Serif;
        break;
    case RtfWord::FontFamilySwiss:
        font.hint = QFont::SansSerif;
        break;
    case RtfWord::FontFamilyModern:
        font.hint = QFont::TypeWriter;
        break;
    case RtfWord::FontFamilyScript:
        font.hint = QFont::Cursive;
        break;
    case RtfWord::FontFamilyDecor:
        font.hint = QFont::Decorative;
        break;
    case RtfWord::FontFamilyTech:
        font.hint = QFont::AnyStyle;
        break;
    case RtfWord::FontCharset:
        font.charset = param;
        break;
    case RtfWord::FontCodePage:
        font.codePage = param;
        break;
    default:
        break;
    }
}

void RtfReader::FinishFontTable() {
    for (auto it = fonts_.begin(); it != fonts_.end(); ++it) {
        FontEntry& font = *it;
        int cp = font.codePage > 0 ? font.codePage : CodePageForCharset(font.charset);
        if (cp == 0 || IsSymbolFontCodePage(cp))
            cp = docCodePage_; // a symbol font's name is still text
        QString name;
        if (IsDoubleByteCodePage(cp))
            AppendDoubleByte(name, font.nameBytes, cp);
        else
            AppendSingleByte(name, font.nameBytes, cp);
        font.family = PlainFamily(name.trimmed());
        if (font.codePage <= 0 && font.charset == 2)
            font.codePage = font.family.compare(u"Symbol", Qt::CaseInsensitive) == 0
                                ? kSymbolFontCodePage
                                : kOtherSymbolFontCodePage;
    }
    currentFont_ = -1;
    resolvedValid_ = false;
    UpdateCodePage();
    sink_.SetDefaultFont(Resolve(CharProps{}));
}

void RtfReader::HandleColorWord(const RtfWordInfo& info, int param) {
    switch (info.word) {
    case RtfWord::Red:
        colorEntry_.red = Clamp(param, 0, 255);
        break;
    case RtfWord::Green:
        colorEntry_.green = Clamp(param, 0, 255);
        break;
    case RtfWord::Blue:
        colorEntry_.blue = Clamp(param, 0, 255);
        break;
    default:
        return;
    }
    colorEntry_.automatic = false;
}

void RtfReader::CommitColor() {
    if (int(colors_.size()) < kMaxTableEntries)
        colors_.push_back(colorEntry_);
    colorEntry_ = ColorEntry{};
}

void RtfReader::HandlePictureWord(const RtfWordInfo& info, int param) {
    switch (info.word) {
    case RtfWord::PngBlip:
        blip_ = Blip::Png;
        break;
    case RtfWord::JpegBlip:
        blip_ = Blip::Jpeg;
        break;
    case RtfWord::OtherBlip:
        blip_ = Blip::Other;
        break;
    case RtfWord::PicWidth:
        picture_.width = Clamp(param, 0, 1 << 20);
        break;
    case RtfWord::PicHeight:
        picture_.height = Clamp(param, 0, 1 << 20);
        break;
    case RtfWord::PicGoalWidth:
        picture_.goalWidth = Clamp(param, 0, 1 << 20);
        break;
    case RtfWord::PicGoalHeight:
        picture_.goalHeight = Clamp(param, 0, 1 << 20);
        break;
    case RtfWord::PicScaleX:
        picture_.scaleX = Clamp(param, 1, 10000);
        break;
    case RtfWord::PicScaleY:
        picture_.scaleY = Clamp(param, 1, 10000);
        break;
    default:
        break;
    }
}

void RtfReader::HandleSymbol(const RtfToken& token) {
    const char c = token.name.isEmpty() ? 0 : token.name[0];
    if (c == '*') {
        star_ = true;
        return;
    }
    star_ = false;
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
        if (currentFont_ >= 0 && fonts_.contains(currentFont_) && ch < 0x80) {
            FontEntry& font = fonts_[currentFont_];
            if (!font.nameDone)
                font.nameBytes.append(char(ch));
        }
        return;
    }
    if (!ConsumeSkip())
        AppendChar(ch);
}

void RtfReader::HandleText(QByteArrayView bytes) {
    GroupState& state = State();
    switch (state.dest) {
    case Dest::FontTable: {
        auto it = fonts_.find(currentFont_);
        if (currentFont_ < 0 || it == fonts_.end())
            return;
        FontEntry& font = *it;
        for (char c : bytes) {
            if (font.nameDone)
                return;
            if (c == ';')
                font.nameDone = true;
            else if (font.nameBytes.size() < 256)
                font.nameBytes.append(c);
        }
        return;
    }
    case Dest::ColorTable:
        for (char c : bytes)
            if (c == ';')
                CommitColor();
        return;
    case Dest::Picture: {
        QByteArray& data = picture_.data;
        for (char c : bytes) {
            if (!IsHexDigit(c))
                continue;
            const int v = HexDigit(c);
            if (pictureNibble_ < 0) {
                pictureNibble_ = v;
            } else {
                data.append(char(pictureNibble_ * 16 + v));
                pictureNibble_ = -1;
            }
        }
        return;
    }
    case Dest::Upr:
    case Dest::Shape:
    case Dest::Text:
        break;
    }
    if (ucSkip_ > 0) {
        const qsizetype n = std::min<qsizetype>(ucSkip_, bytes.size());
        ucSkip_ -= int(n);
        bytes = bytes.sliced(n);
    }
    if (bytes.isEmpty() || !PrepareText())
        return;
    // Control characters are no text in RTF (a raw tab is taken as \tab).
    bool clean = true;
    for (char c : bytes)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
            clean = false;
            break;
        }
    QByteArray filtered;
    if (!clean) {
        filtered.reserve(bytes.size());
        for (char c : bytes)
            if (static_cast<unsigned char>(c) >= 0x20 || c == '\t')
                filtered.append(c);
        bytes = filtered;
    }
    const int cp = State().codePage;
    if (IsDoubleByteCodePage(cp)) {
        if (!pendingDoubleByte_.isEmpty() && pendingCodePage_ != cp)
            FlushDoubleByte();
        pendingCodePage_ = cp;
        pendingDoubleByte_.append(bytes);
    } else {
        FlushDoubleByte();
        if (!IsSymbolFontCodePage(cp))
            for (char c : bytes)
                if (static_cast<unsigned char>(c) >= 0x80) {
                    NoteEightBitText(cp);
                    break;
                }
        AppendSingleByte(pending_, bytes, cp);
    }
}

void RtfReader::NoteEightBitText(int codePage) {
    if (!eightBitCodePages_.empty() && eightBitCodePages_.back() == codePage)
        return;
    if (std::find(eightBitCodePages_.begin(), eightBitCodePages_.end(), codePage) !=
        eightBitCodePages_.end())
        return;
    eightBitCodePages_.push_back(codePage);
    if (codePage != 1251 && !SingleByteTable(codePage))
        Diagnose(tokenOffset_,
                 QStringLiteral("text in code page %1, which is not known here; read as "
                                "Windows-1252")
                     .arg(codePage));
}

void RtfReader::HandleByte(unsigned char byte) {
    const int cp = State().codePage;
    if (State().dest != Dest::Text || IsDoubleByteCodePage(cp)) {
        const char c = char(byte);
        HandleText(QByteArrayView(&c, 1));
        return;
    }
    // The common case, one \'hh in a single-byte code page, without a run of its own.
    if (ConsumeSkip() || !PrepareText() || (byte < 0x20 && byte != '\t'))
        return;
    FlushDoubleByte();
    if (byte >= 0x80 && !IsSymbolFontCodePage(cp))
        NoteEightBitText(cp);
    const char16_t* table = byte < 0x80 || cp == 1251 ? nullptr : SingleByteTable(cp);
    if (IsSymbolFontCodePage(cp))
        pending_.append(QChar(SymbolFontChar(cp, byte)));
    else if (byte < 0x80)
        pending_.append(QChar(byte));
    else if (cp == 1251)
        pending_.append(QChar(Cp1251ToUnicode(byte)));
    else
        pending_.append(QChar(table ? table[byte - 0x80] : SingleByteTable(1252)[byte - 0x80]));
}

void RtfReader::HandleBinary(QByteArrayView bytes) {
    if (State().dest == Dest::Picture) {
        pictureNibble_ = -1;
        picture_.data.append(bytes);
        return;
    }
    ConsumeSkip(); // binary data counts as one fallback character; it is never text
}

bool RtfReader::PrepareText() {
    const GroupState& state = State();
    if (state.dest != Dest::Text || state.chr.hidden)
        return false;
    const bool inTable = state.para.InTable();
    if (!contextKnown_ || inTable != sinkInTable_) {
        FlushText();
        EnsureContext(inTable);
    }
    if (state.chr != pendingProps_) {
        FlushText();
        pendingProps_ = state.chr;
    }
    shpPictShown_ = false;
    return true;
}

void RtfReader::AppendChar(char16_t c) {
    if (!PrepareText())
        return;
    // Characters that would break the document's structure, or are no text.
    if (c < 0x20 && c != u'\t')
        return;
    // Word writes a symbol font's bytes as U+F020..U+F0FF.
    if (c >= 0xF020 && c <= 0xF0FF && IsSymbolFontCodePage(State().codePage))
        c = SymbolFontChar(State().codePage, static_cast<unsigned char>(c - 0xF000));
    if (c == QChar::ParagraphSeparator || c == 0xFDD0 || c == 0xFDD1 || c == 0xFFFC ||
        c == 0xFFFE || c == 0xFFFF)
        c = 0xFFFD;
    FlushDoubleByte();
    pending_.append(QChar(c));
}

void RtfReader::FlushDoubleByte() {
    if (pendingDoubleByte_.isEmpty())
        return;
    AppendDoubleByte(pending_, pendingDoubleByte_, pendingCodePage_);
    pendingDoubleByte_.clear();
}

void RtfReader::FlushText() {
    FlushDoubleByte();
    if (pending_.isEmpty())
        return;
    // Surrogates that do not pair up are no characters.
    QChar* data = pending_.data();
    const qsizetype n = pending_.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (data[i].isHighSurrogate() && i + 1 < n && data[i + 1].isLowSurrogate())
            ++i;
        else if (data[i].isSurrogate())
            data[i] = QChar(0xFFFD);
    }
    sink_.Text(pending_, Resolve(pendingProps_));
    pending_.resize(0);
}

void RtfReader::EnsureContext(bool inTable) {
    if (contextKnown_ && inTable == sinkInTable_)
        return;
    FlushText();
    contextKnown_ = true;
    sinkInTable_ = inTable;
    sink_.TableContext(inTable);
}

void RtfReader::EndParagraph() {
    FlushText();
    EnsureContext(State().para.InTable());
    sink_.Paragraph(TakeParaFormat(), Resolve(State().chr));
    shpPictShown_ = false;
}

RtfParaFormat RtfReader::TakeParaFormat() {
    RtfParaFormat format = State().para.format;
    format.pageBreakBefore = pageBreakBefore_;
    pageBreakBefore_ = false;
    return format;
}

int RtfReader::CodePageOf(int font) const {
    auto it = fonts_.constFind(font < 0 ? defaultFont_ : font);
    if (it == fonts_.constEnd()) {
        if (font >= 0)
            it = fonts_.constFind(defaultFont_);
        if (it == fonts_.constEnd())
            return docCodePage_;
    }
    if (it->codePage > 0)
        return it->codePage;
    const int cp = CodePageForCharset(it->charset);
    return cp != 0 ? cp : docCodePage_;
}

void RtfReader::UpdateCodePage() {
    if (!stack_.empty())
        State().codePage = CodePageOf(State().chr.font);
}

const RtfCharFormat& RtfReader::Resolve(const CharProps& props) {
    if (resolvedValid_ && props == resolvedProps_)
        return resolved_;
    RtfCharFormat f;
    auto it = fonts_.constFind(props.font < 0 ? defaultFont_ : props.font);
    if (it == fonts_.constEnd())
        it = fonts_.constFind(defaultFont_);
    // A symbol font's bytes have become the characters they stand for; the font itself is
    // left out (Linux's stand-in for Symbol is symbol-encoded and would draw none of them),
    // and they take the default font's family.
    if (it != fonts_.constEnd() && IsSymbolFontCodePage(it->codePage))
        it = fonts_.constFind(defaultFont_);
    if (it != fonts_.constEnd() && !IsSymbolFontCodePage(it->codePage)) {
        f.family = it->family;
        f.hint = it->hint;
    }
    f.halfPoints = props.halfPoints;
    f.bold = props.bold;
    f.italic = props.italic;
    f.underline = props.underline;
    f.strike = props.strike;
    f.vertical = props.vertical;
    auto color = [this](int index, bool& has, QRgb& rgb) {
        if (index >= 0 && index < int(colors_.size()) && !colors_[index].automatic) {
            const ColorEntry& c = colors_[index];
            has = true;
            rgb = qRgb(c.red, c.green, c.blue);
        }
    };
    color(props.foreground, f.hasForeground, f.foreground);
    color(props.background, f.hasBackground, f.background);
    resolved_ = f;
    resolvedProps_ = props;
    resolvedValid_ = true;
    return resolved_;
}
