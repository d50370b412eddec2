#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <csignal>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

// A folder whose filesystem fills up on request, for tests of what a full disk
// does to a write. As root a tiny tmpfs is mounted on a temporary folder and
// Fill() takes its last free block (writes then fail with ENOSPC, as on a real
// full disk). Where mounting is not allowed the process's file-size limit
// stands in: Fill() lowers it to 0, so that every write that grows a file fails
// with EFBIG, until the destructor (or Release()) restores it.
class TFullDisk
{
public:
    TFullDisk()
    {
        if (!m_dir.isValid())
            return;
        m_path = m_dir.path();
        if (geteuid() == 0
            && ::mount("tmpfs", QFile::encodeName(m_path).constData(), "tmpfs", 0, "size=256k,mode=0777") == 0)
            m_mounted = true;
    }
    ~TFullDisk()
    {
        Release();
        if (m_mounted)
            ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
    }
    TFullDisk(const TFullDisk &) = delete;
    TFullDisk &operator=(const TFullDisk &) = delete;

    bool IsValid() const { return !m_path.isEmpty(); }
    /// True when the folder is a real filesystem that fills (ENOSPC).
    bool IsTmpfs() const { return m_mounted; }
    QString Path() const { return m_path; }
    QString FilePath(const QString &name) const { return QDir(m_path).filePath(name); }

    /// Leaves no room for one more byte. False when that cannot be arranged.
    bool Fill()
    {
        using namespace Qt::StringLiterals;
        if (!m_mounted) {
            if (::getrlimit(RLIMIT_FSIZE, &m_savedLimit) != 0)
                return false;
            m_savedSignal = std::signal(SIGXFSZ, SIG_IGN);
            rlimit none = m_savedLimit;
            none.rlim_cur = 0;
            m_limited = ::setrlimit(RLIMIT_FSIZE, &none) == 0;
            return m_limited;
        }
        QFile filler(FilePath(u".filler"_s));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {
        }
        // tmpfs hands out whole pages; the last partial one may still take bytes.
        while (filler.write("x", 1) == 1) {
        }
        return true;
    }

    /// Frees the space again (or restores the file-size limit).
    void Release()
    {
        using namespace Qt::StringLiterals;
        if (m_limited) {
            ::setrlimit(RLIMIT_FSIZE, &m_savedLimit);
            std::signal(SIGXFSZ, m_savedSignal);
            m_limited = false;
        }
        if (m_mounted)
            QFile::remove(FilePath(u".filler"_s));
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
    bool m_mounted = false;
    bool m_limited = false;
    rlimit m_savedLimit{};
    void (*m_savedSignal)(int) = SIG_DFL;
};
