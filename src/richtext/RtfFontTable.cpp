#include "richtext/RtfFontTable.h"

#include "richtext/RtfCodePage.h"

namespace {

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

// Fonts whose bytes name glyphs whatever charset a writer declares for them.
bool IsSymbolFamily(const QString& family) {
    static const char* const kFamilies[] = {
        "Symbol",       "OpenSymbol",        "StarSymbol", "Wingdings",
        "Wingdings 2",  "Wingdings 3",       "Webdings",   "Zapf Dingbats",
        "ZapfDingbats", "ITC Zapf Dingbats", "Marlett"};
    for (const char* name : kFamilies)
        if (family.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

void RtfFontTable::BeginEntry(int index) {
    if (entries_.size() < kMaxEntries || entries_.contains(index)) {
        current_ = index;
        entries_[index] = Entry{};
    } else {
        current_ = -1;
    }
}

RtfFontTable::Entry* RtfFontTable::Current() {
    if (current_ < 0)
        return nullptr;
    auto it = entries_.find(current_);
    return it == entries_.end() ? nullptr : &*it;
}

void RtfFontTable::Word(const RtfWordUse& use) {
    Entry* font = Current();
    if (!font)
        return;
    switch (use.word) {
    case RtfWord::FontFamilyNil:
    case RtfWord::FontFamilyTech:
        font->hint = QFont::AnyStyle;
        break;
    case RtfWord::FontFamilyRoman:
        font->hint = QFont::Serif;
        break;
    case RtfWord::FontFamilySwiss:
        font->hint = QFont::SansSerif;
        break;
    case RtfWord::FontFamilyModern:
        font->hint = QFont::TypeWriter;
        break;
    case RtfWord::FontFamilyScript:
        font->hint = QFont::Cursive;
        break;
    case RtfWord::FontFamilyDecor:
        font->hint = QFont::Decorative;
        break;
    case RtfWord::FontCharset:
        font->charset = use.param;
        break;
    case RtfWord::FontCodePage:
        font->codePage = use.param;
        break;
    default:
        break;
    }
}

void RtfFontTable::NameText(QByteArrayView bytes) {
    Entry* font = Current();
    if (!font)
        return;
    for (char c : bytes) {
        if (font->nameDone)
            return;
        if (c == ';')
            font->nameDone = true;
        else if (font->nameBytes.size() < 256)
            font->nameBytes.append(c);
    }
}

void RtfFontTable::NameSymbol(char c) {
    Entry* font = Current();
    if (font && !font->nameDone && static_cast<unsigned char>(c) < 0x80)
        font->nameBytes.append(c);
}

void RtfFontTable::Finish(int docCodePage) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        Entry& font = *it;
        int cp = font.codePage > 0 ? font.codePage : CodePageForCharset(font.charset);
        if (cp == 0 || IsSymbolFontCodePage(cp))
            cp = docCodePage; // a symbol font's name is still text
        QString name;
        if (IsDoubleByteCodePage(cp))
            AppendDoubleByte(name, font.nameBytes, cp);
        else
            AppendSingleByte(name, font.nameBytes, cp);
        font.family = PlainFamily(name.trimmed());
        // A symbol font is read byte by byte, also where it claims a double-byte charset
        // (some writers give their bullet font the document's East Asian one) or the ANSI
        // or default one: its glyphs are found by the bytes whatever the charset says.
        const int declared = font.codePage > 0 ? font.codePage : CodePageForCharset(font.charset);
        const bool ansiOrDefault =
            font.codePage <= 0 && (font.charset == -1 || font.charset == 0 || font.charset == 1);
        if ((font.codePage <= 0 && font.charset == 2) ||
            ((IsDoubleByteCodePage(declared) || ansiOrDefault) && IsSymbolFamily(font.family)))
            font.codePage = font.family.compare(u"Symbol", Qt::CaseInsensitive) == 0
                                ? kSymbolFontCodePage
                                : kOtherSymbolFontCodePage;
    }
    current_ = -1;
}

const RtfFontTable::Entry* RtfFontTable::Find(int font, int defaultFont) const {
    auto it = entries_.constFind(font < 0 ? defaultFont : font);
    if (it == entries_.constEnd() && font >= 0)
        it = entries_.constFind(defaultFont);
    return it == entries_.constEnd() ? nullptr : &*it;
}

int RtfFontTable::CodePageOf(int font, int defaultFont, int docCodePage) const {
    const Entry* entry = Find(font, defaultFont);
    if (!entry)
        return docCodePage;
    if (entry->codePage > 0)
        return entry->codePage;
    const int cp = CodePageForCharset(entry->charset);
    return cp != 0 ? cp : docCodePage;
}
