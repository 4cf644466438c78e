#pragma once
// The program's logs on log4cpp: "mainlog" -> log/main.log, "mail_storage_log" -> log/mail_log.log.
#include <string>

namespace log4cpp { class Category; }

extern log4cpp::Category& mainlog;
extern log4cpp::Category& mail_storage_log;

namespace LogInit {
// Opens the log files under the data root; returns 0, or non-zero with the reason in error.
int InitLog(std::string& error);
}

// printf-style lines. The first argument picks the log: 0 main, 1 storage.
void LOG_INFO(int log, const char* format, ...) __attribute__((format(printf, 2, 3)));
void LOG_ERROR(int log, const char* format, ...) __attribute__((format(printf, 2, 3)));
void LOG_DEBUG(int log, const char* format, ...) __attribute__((format(printf, 2, 3)));
