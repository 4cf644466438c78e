/*
 * Escapes mail text so that field ends, record ends, line ends and zero bytes never appear raw in
 * a field. RecordWriter joins escaped fields into records, and parseRecords splits one answer line
 * back into unescaped records. RecordWriter holds back the latest field so that endRecord can
 * close it with the record end instead of a field end.
 */
#include "DumpFormat.h"

namespace DumpFormat {

std::string escapeField(const std::string& raw)
{
    std::string out;
    // The 8 spare bytes leave room for a few two-character escapes before the string has to grow.
    out.reserve(raw.size() + 8);
    for (const char c : raw) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\f': out += "\\f"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\0': out += "\\0"; break;
        default: out += c; break;
        }
    }
    return out;
}

bool unescapeField(const std::string& escaped, std::string* raw)
{
    std::string out;
    out.reserve(escaped.size());
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        const char c = escaped[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash as the last character has nothing to escape, so an escaped "ab\" is
        // rejected.
        if (++i >= escaped.size())
            return false;
        switch (escaped[i]) {
        case '\\': out += '\\'; break;
        case 'f': out += '\f'; break;
        case 't': out += '\t'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case '0': out += '\0'; break;
        default: return false;
        }
    }
    *raw = std::move(out);
    return true;
}

void RecordWriter::append(const std::string& escaped)
{
    // The held field gets its form feed only once another field follows it. For example,
    // text("a"), number(5) and endRecord() produce "a\f5\t".
    if (m_hasPending) {
        m_text += m_pending;
        m_text += FieldEnd;
    }
    m_pending = escaped;
    m_hasPending = true;
}

void RecordWriter::text(const std::string& raw) { append(escapeField(raw)); }
void RecordWriter::number(std::uint64_t value) { append(std::to_string(value)); }
void RecordWriter::signedNumber(std::int64_t value) { append(std::to_string(value)); }
void RecordWriter::empty() { append(std::string()); }

void RecordWriter::endRecord()
{
    // With no field since the last record, nothing is written and the record count stays
    // unchanged.
    if (!m_hasPending)
        return;
    m_text += m_pending;
    m_text += RecordEnd;
    m_pending.clear();
    m_hasPending = false;
    ++m_records;
}

bool parseRecords(const std::string& text, std::vector<Record>* records)
{
    std::size_t end = text.find('\n');
    if (end == std::string::npos)
        end = text.size();
    // A carriage return just before the end is dropped even when no line feed follows it.
    if (end > 0 && text[end - 1] == '\r')
        --end;
    Record current;
    std::string field;
    for (std::size_t i = 0; i < end; ++i) {
        const char c = text[i];
        if (c == FieldEnd || c == RecordEnd) {
            std::string raw;
            if (!unescapeField(field, &raw))
                return false;
            current.push_back(std::move(raw));
            field.clear();
            if (c == RecordEnd) {
                records->push_back(std::move(current));
                current.clear();
            }
        } else {
            field += c;
        }
    }
    // Empty text gives no records and true. Text after the last tab, such as "a\tb", is an
    // unfinished record and makes the parse fail.
    return field.empty() && current.empty();
}

} // namespace DumpFormat
