// The record reader of the migration's line protocol (answers and dump files from the helper program).
#include "DumpFormat.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<DumpFormat::Record> records;
    if (DumpFormat::parseRecords(text, &records)) {
        // What reads must write back the same: escape each field again and compare.
        DumpFormat::RecordWriter w;
        for (const auto& r : records) {
            for (const auto& f : r)
                w.text(f);
            w.endRecord();
        }
        std::vector<DumpFormat::Record> again;
        if (!DumpFormat::parseRecords(w.result(), &again) || again != records)
            __builtin_trap();
    }
    return 0;
}
