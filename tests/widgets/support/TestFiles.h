#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace WidgetTest {

// Writes a file below a test's folder, making the folders on its way; returns its path.
QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes);

} // namespace WidgetTest
