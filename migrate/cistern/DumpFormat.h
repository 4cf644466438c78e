#pragma once
// The record layout shared by Cistern's answers and dump files and the migration that reads them:
// fields end with a form feed, the last field of a record with a tab, records follow each other
// without a separator. Fields are escaped, so that a tab, form feed, line break or zero byte inside
// mail data can never split a record or an answer line.
#include <cstdint>
#include <string>
#include <vector>

namespace DumpFormat {

constexpr char FieldEnd = '\f';
constexpr char RecordEnd = '\t';

// "\" -> "\\", form feed -> "\f", tab -> "\t", line feed -> "\n", carriage return -> "\r", zero -> "\0".
std::string escapeField(const std::string& raw);
// The inverse of escapeField; false for a dangling "\" or an unknown escape.
bool unescapeField(const std::string& escaped, std::string* raw);

using Record = std::vector<std::string>;

// Builds records field by field.
class RecordWriter {
public:
    void text(const std::string& raw);
    void number(std::uint64_t value);
    void signedNumber(std::int64_t value);
    void empty();
    // Ends the current record (its last field gets the tab instead of a form feed).
    void endRecord();
    const std::string& result() const { return m_text; }
    int recordCount() const { return m_records; }

private:
    void append(const std::string& escaped);
    std::string m_text;
    std::string m_pending;
    bool m_hasPending = false;
    int m_records = 0;
};

// Splits answer or dump text into records of unescaped fields. The text ends at its first line end
// (a line feed, or a carriage return before one). False when a field holds a bad escape or text is
// left after the last complete record; the records read before the fault stay in `records`.
bool parseRecords(const std::string& text, std::vector<Record>* records);

} // namespace DumpFormat
