/*
 * Keeps a small stock of empty item lists whose memory has already been written to, refilled by a
 * background thread. Take pops a list from the stock, or makes one itself when there is none, and
 * wakes Run once the stock is down to half. The mutex guards the stock, the capacity and the stop
 * flag, which both threads use.
 */
#include "platform/reports/QRPageBuffers.h"

#include <algorithm>

TQRPageBuffers::TQRPageBuffers() = default;

TQRPageBuffers::~TQRPageBuffers()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable())
        m_thread.join();
}

QList<TQRPageItem> TQRPageBuffers::Take(qsizetype capacity)
{
    if (capacity <= 0)
        return {};
    {
        std::unique_lock lock(m_mutex);
        if (capacity > m_capacity) {
            // The ready lists are too small now. The capacity only grows, so a smaller request is
            // served from the larger lists.
            m_capacity = capacity;
            m_ready.clear();
        }
        // A report of one page starts no thread.
        if (!m_thread.joinable())
            m_thread = std::thread(&TQRPageBuffers::Run, this);
        if (!m_ready.empty()) {
            QList<TQRPageItem> list = std::move(m_ready.front());
            m_ready.pop_front();
            const bool low = m_ready.size() == ReadyLists() / 2;
            lock.unlock();
            if (low)
                m_wake.notify_one();
            return list;
        }
    }
    m_wake.notify_one();
    QList<TQRPageItem> list;
    list.reserve(capacity);
    return list;
}

size_t TQRPageBuffers::ReadyLists() const
{
    // Lists of 128 KiB give 2 MiB / 128 KiB = 16.
    const size_t bytes = size_t(m_capacity) * sizeof(TQRPageItem);
    return std::clamp(bytes ? ReadyBytes / bytes : MaxReady, MinReady, MaxReady);
}

void TQRPageBuffers::Run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || m_ready.size() <= ReadyLists() / 2; });
        if (m_stop)
            return;
        while (!m_stop && m_ready.size() < ReadyLists()) {
            const qsizetype capacity = m_capacity;
            lock.unlock();
            // Writing the items touches every page of the list's memory;
            // emptied, the list keeps its room.
            QList<TQRPageItem> list(capacity);
            list.clear();
            lock.lock();
            // A list made for a capacity that Take has raised meanwhile is dropped.
            if (capacity == m_capacity)
                m_ready.push_back(std::move(list));
        }
    }
}
