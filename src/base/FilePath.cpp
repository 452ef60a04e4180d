#include "base/FilePath.h"

#include "base/CodePage.h"

#include <QStringDecoder>

FilePath FilePath::FromNative(QByteArray bytes) {
    FilePath path;
    path.native_ = std::move(bytes);
    return path;
}

FilePath FilePath::Appended(QByteArrayView nativeName) const {
    FilePath path = *this;
    path.native_.append(nativeName.data(), nativeName.size());
    return path;
}

QString FileNameText(QByteArrayView nativeName) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8(nativeName);
    if (utf8.hasError())
        return DecodeCp1251(nativeName);
    return text;
}

QString FilePath::Text() const {
    QString text;
    text.reserve(native_.size());
    qsizetype begin = 0;
    for (;;) {
        const qsizetype slash = native_.indexOf('/', begin);
        const qsizetype end = slash < 0 ? native_.size() : slash;
        text += FileNameText(QByteArrayView(native_).sliced(begin, end - begin));
        if (slash < 0)
            break;
        text += QLatin1Char('/');
        begin = slash + 1;
    }
    return text;
}
