#pragma once

#include <QString>
#include <exception>

// The program's failures. Every handler simply stops where one arises; the dispatcher
// catches it and shows its message (see Dispatch.h).
class Exception : public std::exception {
public:
    explicit Exception(QString message);
    const QString& Message() const { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

// A file could not be opened for reading.
class EFOpenError : public Exception {
public:
    using Exception::Exception;
};

// A control ran out of room or could not take its content.
class EOutOfResources : public Exception {
public:
    using Exception::Exception;
};

// Reading an opened file failed part-way.
class EReadError : public Exception {
public:
    using Exception::Exception;
};

// A file is larger than its reader takes.
class EFileTooLarge : public Exception {
public:
    using Exception::Exception;
};
