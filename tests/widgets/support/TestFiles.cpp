#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace WidgetTest {

QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
    return path;
}

QByteArray Cp1251(const char* utf8) {
    QByteArray bytes;
    for (QChar c : QString::fromUtf8(utf8)) {
        const ushort u = c.unicode();
        if (u == 0x401)
            bytes += char(0xA8);
        else if (u == 0x451)
            bytes += char(0xB8);
        else if (u >= 0x410 && u <= 0x44F)
            bytes += char(u - 0x410 + 0xC0);
        else
            bytes += char(u);
    }
    return bytes;
}

} // namespace WidgetTest
