/*
 * Helpers for writing a crash message from a signal handler: bounded appends, decimal and hex
 * formatting into caller buffers, a fixed name per signal and a write loop. A caller builds a line
 * with append and the formatters, then sends it with writeAll.
 */
#include "SignalSafe.h"

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace SignalSafe {

std::size_t length(const char* text)
{
    std::size_t n = 0;
    if (text)
        while (text[n])
            ++n;
    return n;
}

std::size_t append(char* buf, std::size_t size, const char* src)
{
    if (!buf || size == 0)
        return 0;
    // Appends after the existing text, so buf must already hold a NUL within size bytes.
    std::size_t n = length(buf);
    if (!src)
        return n;
    while (*src && n + 1 < size)
        buf[n++] = *src++;
    buf[n] = '\0';
    return n;
}

std::size_t formatDecimal(char* buf, std::size_t size, long long value)
{
    if (!buf || size == 0)
        return 0;
    char tmp[24];
    std::size_t n = 0;
    // Work on the negative side so that the smallest value needs no special case.
    const bool negative = value < 0;
    long long v = negative ? value : -value;
    do {
        // v is zero or negative, so v % 10 lies in -9..0 and '0' minus it is the digit; -123 puts
        // '3','2','1','-' in tmp, reversed on copy.
        tmp[n++] = static_cast<char>('0' - (v % 10));
        v /= 10;
    } while (v != 0);
    if (negative)
        tmp[n++] = '-';
    std::size_t out = 0;
    // Copies from the most significant end, so a short buffer keeps the leading characters.
    while (n > 0 && out + 1 < size)
        buf[out++] = tmp[--n];
    buf[out] = '\0';
    return out;
}

std::size_t formatHex(char* buf, std::size_t size, unsigned long long value)
{
    if (!buf || size == 0)
        return 0;
    static const char digits[] = "0123456789abcdef";
    char tmp[20];
    std::size_t n = 0;
    do {
        tmp[n++] = digits[value & 0xf];
        value >>= 4;
    } while (value != 0);
    tmp[n++] = 'x';
    tmp[n++] = '0';
    std::size_t out = 0;
    while (n > 0 && out + 1 < size)
        buf[out++] = tmp[--n];
    buf[out] = '\0';
    return out;
}

const char* signalName(int sig)
{
    switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGABRT: return "SIGABRT";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    default: return "signal";
    }
}

bool writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A partial write advances the data and loops for the rest.
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace SignalSafe
