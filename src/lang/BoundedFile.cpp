/*
 * Reads small regular files whole with POSIX calls and writes them whole through QSaveFile. read
 * checks the path with stat before opening, opens it non-blocking, checks the open descriptor
 * again and reads to end of file, refusing more than MaxSize bytes; its Stamp comes from that
 * descriptor's fstat. stampOf gives the same kind of Stamp from the path alone, so a caller can
 * compare it later to see whether the file changed.
 */
#include "lang/BoundedFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

BoundedFile::Stamp stampFrom(const struct stat &info)
{
    // Times become nanoseconds since the epoch: 2 s and 500 ns give 2000000500.
    return {true,
            std::uint64_t(info.st_dev),
            std::uint64_t(info.st_ino),
            qint64(info.st_size),
            qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
            qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec};
}

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

const QString TooLarge = u"it is larger than 4 MiB"_s;
const QString NotRegular = u"it is not a regular file"_s;

// Closes the descriptor however the read ends.
class Descriptor {
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    {
    }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // Not copyable, so the descriptor is closed exactly once.
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

BoundedFile::Stamp BoundedFile::stampOf(const QString &path)
{
    struct stat info {};
    // Any failed stat, missing file or other, gives the default Stamp with exists false, so two
    // such Stamps compare equal.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return stampFrom(info);
}

BoundedFile::Content BoundedFile::read(const QString &path)
{
    Content content;
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (::stat(native.constData(), &info) != 0) {
        // Only ENOENT marks the file missing, with no problem text; other errors, such as EACCES,
        // give the system's reason.
        content.missing = errno == ENOENT;
        if (!content.missing)
            content.problem = systemReason(errno);
        return content;
    }
    // Checked before opening: opening a FIFO for reading waits for a writer.
    if (!S_ISREG(info.st_mode)) {
        content.problem = NotRegular;
        return content;
    }
    if (info.st_size > MaxSize) {
        content.problem = TooLarge;
        return content;
    }
    // Non-blocking, and checked again on the open file, in case the path
    // was replaced in between.
    const Descriptor fd(::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0) {
        content.problem = systemReason(errno);
        return content;
    }
    if (!S_ISREG(info.st_mode)) {
        content.problem = NotRegular;
        return content;
    }
    content.stamp = stampFrom(info);
    // One byte beyond the stated size, so a file that grew since fstat fills the buffer and gets
    // it grown instead of being cut: a 10-byte file gets 11 bytes of room, reads 10, then reads 0
    // and ends.
    QByteArray bytes(qsizetype(info.st_size) + 1, Qt::Uninitialized);
    qsizetype total = 0;
    for (;;) {
        if (total == bytes.size()) {
            // The buffer doubles but never past MaxSize + 1, so filling that much means more than
            // MaxSize bytes were there.
            if (bytes.size() > MaxSize) {
                content.problem = TooLarge;
                return content;
            }
            bytes.resize(std::min<qsizetype>(bytes.size() * 2, MaxSize + 1));
        }
        const ssize_t got = ::read(fd.get(), bytes.data() + total, size_t(bytes.size() - total));
        // A read cut short by a signal is tried again.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            content.problem = systemReason(errno);
            return content;
        }
        if (got == 0)
            break;
        total += got;
    }
    // The spare room is dropped, leaving exactly the bytes read.
    bytes.truncate(total);
    content.bytes = std::move(bytes);
    return content;
}

bool BoundedFile::writeWhole(const QString &path, const QByteArray &content)
{
    // QSaveFile would replace the link's target: a file someone else chose.
    if (QFileInfo(path).isSymLink())
        return false;
    QSaveFile file(path);
    // Without a commit QSaveFile discards what it wrote, so a failed open or short write leaves
    // the old file as it was.
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() &&
           file.commit();
}
