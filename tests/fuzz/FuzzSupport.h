#pragma once

#include <QApplication>
#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>

// What the fuzz targets share: the input as Qt sees it, and one offscreen
// application for targets that build widgets.
namespace FuzzSupport {

inline QByteArrayView Bytes(const uint8_t *data, size_t size)
{
    return QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size));
}

/// Splits the input at its first NUL: the part before it and the rest.
inline std::pair<QByteArrayView, QByteArrayView> SplitAtNul(QByteArrayView input)
{
    const qsizetype nul = input.indexOf('\0');
    if (nul < 0)
        return {input, {}};
    return {input.first(nul), input.sliced(nul + 1)};
}

/// The process's QApplication on the offscreen platform, made on first use.
/// It lives until the process ends: libFuzzer leaves through exit(), and a
/// QApplication destroyed among the static destructors would outlive what it
/// needs.
inline void EnsureApplication()
{
    static QApplication *app = nullptr;
    if (app)
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    app = new QApplication(argc, argv);
}

/// Stops a finding as a crash, which libFuzzer records with its input.
[[noreturn]] inline void Violated(const char *what)
{
    std::fprintf(stderr, "invariant violated: %s\n", what);
    std::abort();
}

} // namespace FuzzSupport
