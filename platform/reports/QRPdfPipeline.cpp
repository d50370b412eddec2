#include "platform/reports/QRPdfPipeline.h"

#include "platform/reports/QRDocument.h"

#include <libdeflate.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace QRPdf {

void TCompressorDeleter::operator()(libdeflate_compressor *compressor) const
{
    libdeflate_free_compressor(compressor);
}

TCompressor MakeCompressor(int level)
{
    return TCompressor(libdeflate_alloc_compressor(level));
}

QByteArray Deflate(libdeflate_compressor *compressor, const QByteArray &data)
{
    QByteArray out;
    out.resize(qsizetype(libdeflate_zlib_compress_bound(compressor, size_t(data.size()))));
    const size_t size =
        libdeflate_zlib_compress(compressor, data.constData(), size_t(data.size()), out.data(), size_t(out.size()));
    out.resize(qsizetype(size));
    // Pages wait in the window compressed: they keep what they need, not
    // the bound they were written into.
    out.squeeze();
    return out;
}

namespace {

// The shared state of one run: pages are claimed in order, built outside
// the lock, and left in a ring of slots; the thread that leaves the next
// page to write becomes the writer until the next one is not there yet.
class TPipeline
{
public:
    TPipeline(const TQRDocument &document, const TQRPdfResources &resources, int first, int last, int threads,
              int level, const std::function<bool(TBuiltPage &)> &write)
        : m_document(document),
          m_resources(resources),
          m_next(first),
          m_taken(first),
          m_last(last),
          m_window(size_t(threads) * PagesPerThread),
          m_slots(m_window),
          m_level(level),
          m_write(write)
    {}

    bool Run(int threads)
    {
        std::vector<std::thread> helpers;
        for (int t = 1; t < threads; ++t)
            helpers.emplace_back([this] { Work(); });
        Work();
        for (std::thread &helper : helpers)
            helper.join();
        return !m_failed;
    }

private:
    static constexpr size_t PagesPerThread = 64;

    struct TSlot
    {
        int Number = -1; // the page it holds, -1 when free
        TBuiltPage Page;
    };

    void Work()
    {
        TQRPdfContentBuilder builder(m_document, m_resources);
        const TCompressor compressor = MakeCompressor(m_level);
        QByteArray content;
        for (;;) {
            int number = 0;
            {
                std::unique_lock lock(m_mutex);
                while (!m_stop && m_next <= m_last && m_next >= m_taken + int(m_window)) {
                    ++m_waiting;
                    m_space.wait(lock);
                    --m_waiting;
                }
                if (m_stop || m_next > m_last)
                    return;
                number = m_next++;
            }
            TBuiltPage page;
            page.Number = number;
            builder.Build(m_document.Page(number - 1), m_document.PageSizeOf(number - 1).height(), content, page.Use);
            page.Content = Deflate(compressor.get(), content);

            std::unique_lock lock(m_mutex);
            TSlot &slot = m_slots[size_t(number) % m_window];
            slot.Page = std::move(page);
            slot.Number = number;
            if (m_writing || number != m_taken)
                continue;
            WriteReady(lock);
        }
    }

    // Writes the pages that are ready, in order; the lock is held on entry
    // and on return, and let go while a page is written.
    void WriteReady(std::unique_lock<std::mutex> &lock)
    {
        m_writing = true;
        while (!m_stop) {
            TSlot &slot = m_slots[size_t(m_taken) % m_window];
            if (slot.Number != m_taken)
                break;
            TBuiltPage page = std::move(slot.Page);
            slot.Number = -1;
            ++m_taken;
            // Threads waiting for room wake once a quarter of the window is
            // free, all at once: on a busy machine every wake-up is a trip
            // through the scheduler.
            const size_t free = m_window - size_t(m_next - m_taken);
            const bool wake = m_waiting > 0 && free >= std::max<size_t>(1, m_window / 4);
            lock.unlock();
            if (wake)
                m_space.notify_all();
            const bool written = m_write(page);
            lock.lock();
            if (!written) {
                m_failed = true;
                m_stop = true;
            }
        }
        m_writing = false;
        if (m_stop || m_taken > m_last) {
            lock.unlock();
            m_space.notify_all();
            lock.lock();
        }
    }

    const TQRDocument &m_document;
    const TQRPdfResources &m_resources;
    std::mutex m_mutex;
    std::condition_variable m_space;
    int m_next;
    int m_taken;
    int m_last;
    size_t m_window;
    std::vector<TSlot> m_slots;
    int m_level;
    const std::function<bool(TBuiltPage &)> &m_write;
    bool m_writing = false;
    bool m_stop = false;
    bool m_failed = false;
    int m_waiting = 0;
};

} // namespace

bool BuildPages(const TQRDocument &document, const TQRPdfResources &resources, int first, int last, int threads,
                int level, const std::function<bool(TBuiltPage &page)> &write)
{
    if (last < first)
        return true;
    TPipeline pipeline(document, resources, first, last, std::max(1, threads), level, write);
    return pipeline.Run(std::max(1, threads));
}

} // namespace QRPdf
