#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace WidgetTest {

// Writes a file below a test's folder, making the folders on its way; returns its path.
QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes);

// Russian text as the course's files hold it: UTF-8 in, Windows-1251 bytes out (Cyrillic
// letters and Ё/ё; everything else is taken to be ASCII).
QByteArray Cp1251(const char* utf8);

} // namespace WidgetTest
