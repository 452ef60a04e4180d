#pragma once

#include <QString>

// Formats one of the JPEG library's message templates with its parameters, the way the
// program shows them: "%d" and "%u" as decimals, "%x" in upper-case hexadecimal with a
// literal "0x" before it turned into "$", "%c" and "%s" as they are, and any width padded
// with blanks, never with zeros ("0x%02x" of 10 gives "$ A").
// numbers holds the integer parameters in order; text is used for "%s".
QString FormatJpegMessage(const char* format, const int (&numbers)[8], const char* text);
