// Reading what the program wrote, for comparisons in tests.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include "platform/bytes.h"

namespace testing_support {

// A whole file, or empty when it cannot be read.
inline QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QByteArray bytesOf(const platform::Bytes& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
}

}  // namespace testing_support
