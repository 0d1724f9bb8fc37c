#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <string>
#include <string_view>

// A path, or a part of one, as the file system's bytes are shown: decoded as Qt decodes file
// names, so a name that is not valid UTF-8 still shows.
inline QString DecodedPath(std::string_view bytes) {
    return QFile::decodeName(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

// The part of the whole `path` after its last '.', even when that dot is in a folder's name;
// `noType` when the path holds no '.'.
inline QString PathTypeText(std::string_view path, const QString& noType) {
    const std::size_t dot = path.rfind('.');
    return dot == std::string_view::npos ? noType : DecodedPath(path.substr(dot + 1));
}
