#pragma once
// Formatting for signal handlers: no allocation, no locale, no stdio. Each writes into buf (size bytes,
// always NUL-terminated when size > 0) and returns the number of characters written.
#include <cstddef>

namespace SignalSafe {
std::size_t formatDecimal(char* buf, std::size_t size, long long value);
std::size_t formatHex(char* buf, std::size_t size, unsigned long long value);
// Appends src to the NUL-terminated text in buf without overflowing it; returns the new length.
std::size_t append(char* buf, std::size_t size, const char* src);
std::size_t length(const char* text);
// "SIGSEGV" for 11 and so on; "signal" for others.
const char* signalName(int sig);
// write() until everything is written or an error other than EINTR occurs.
bool writeAll(int fd, const char* data, std::size_t size);
}
