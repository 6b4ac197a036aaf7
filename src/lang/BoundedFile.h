#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

// A small text file read whole, or refused with the reason: one that is
// missing, is no regular file (a FIFO would hang the reader, a device never
// ends) or is larger than any real language file.
class BoundedFile final {
public:
    static constexpr qint64 MaxSize = 4 * 1024 * 1024;

    // What identifies one version of a file on disk: a change of any part
    // means it was written or replaced.
    struct Stamp {
        bool exists = false;
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        qint64 size = 0;
        qint64 modifiedNs = 0;
        qint64 changedNs = 0;
        friend bool operator==(const Stamp &, const Stamp &) = default;
    };

    struct Content {
        std::optional<QByteArray> bytes;
        // Why there are no bytes, for the operator; empty for a missing file.
        QString problem;
        bool missing = false;
        Stamp stamp;
    };

    static Stamp stampOf(const QString &path);
    static Content read(const QString &path);
    // A whole new file in place of the old (written beside it, then renamed
    // over it), or the old one untouched. False when it could not be written
    // or `path` is a symbolic link, which is never written through.
    static bool writeWhole(const QString &path, const QByteArray &content);
};
