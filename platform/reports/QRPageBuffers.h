#pragma once

#include "platform/reports/QRDocument.h"

#include <QList>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

/// Item lists for the pages a preparation is about to start, made ready by a
/// thread of their own. The memory of a new page is faulted in, and zeroed by
/// the system, one small page at a time: a large report spends a tenth of its
/// preparation on it. The lists come ready with their memory touched, so that
/// the thread that prepares only fills them.
///
/// Not thread-safe itself: one preparation takes the lists.
class TQRPageBuffers
{
public:
    TQRPageBuffers();
    ~TQRPageBuffers();
    TQRPageBuffers(const TQRPageBuffers &) = delete;
    TQRPageBuffers &operator=(const TQRPageBuffers &) = delete;

    /// An empty list with room for at least `capacity` items: a ready one
    /// when there is one, else one made here. The lists that follow are made
    /// ready with room for `capacity` items.
    QList<TQRPageItem> Take(qsizetype capacity);

private:
    void Run();

    // The lists made ready: as many as fit in ReadyBytes, within bounds.
    // Fewer than half of them left wakes the thread: it is woken for a
    // batch, not for every page.
    size_t ReadyLists() const;
    static constexpr size_t ReadyBytes = 2 << 20;
    static constexpr size_t MinReady = 2;
    static constexpr size_t MaxReady = 64;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<QList<TQRPageItem>> m_ready;
    qsizetype m_capacity = 0;
    bool m_stop = false;
    std::thread m_thread;
};
