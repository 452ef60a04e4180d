#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// A file's path as the file system holds it: bytes, handed to every open unchanged. A
// folder unpacked from an archive made on Windows may carry Windows-1251 names that are
// not valid UTF-8; decoding such a path to text and encoding it again would name another
// file, so a path becomes text only for display.
class FilePath {
public:
    FilePath() = default;
    // A path the program or a test spells itself, as text: stored as its UTF-8.
    FilePath(const QString& text) : native_(text.toUtf8()) {}
    FilePath(const char* text) : native_(text) {}
    static FilePath FromNative(QByteArray bytes);

    const QByteArray& Native() const { return native_; }
    bool IsEmpty() const { return native_.isEmpty(); }
    // The path followed directly by a name in the file system's bytes.
    FilePath Appended(QByteArrayView nativeName) const;

    // For display: each "/"-separated part as UTF-8 where it is valid UTF-8, otherwise as
    // Windows-1251, which is where such names come from.
    QString Text() const;

    friend bool operator==(const FilePath& a, const FilePath& b) { return a.native_ == b.native_; }
    friend bool operator!=(const FilePath& a, const FilePath& b) { return !(a == b); }

private:
    QByteArray native_;
};

// A file or folder name in the file system's bytes, as text for display (the rule above).
QString FileNameText(QByteArrayView nativeName);
