#pragma once
// What a read brought back, and whether it was whole: every item it should hold is there, counted against
// what the same answer or store says it holds (a message count, a table's row count, a listing's EXISTS),
// never "nothing went wrong that was noticed". A remover takes a WholeRead, which only a whole ReadResult
// hands out: code that would remove on a short read does not compile without asking for the proof. The one
// form of a read that may be short, for the store, the servers' answers and the older client's file alike
// (platform/marrow/RemoverProofs.cpp checks the removers at build time).
#include <QString>

#include <optional>
#include <type_traits>
#include <utility>

namespace marrow {

// The proof that a read was whole. Only ReadResult makes one; a remover takes it by reference.
class WholeRead {
public:
    WholeRead(const WholeRead&) = default;
    WholeRead& operator=(const WholeRead&) = default;

private:
    WholeRead() = default;
    template <typename T>
    friend struct ReadResult;
    friend WholeRead wholeReadOfBoth(const WholeRead&, const WholeRead&);
};

// Two whole reads together (a table and its index, a listing and its count) are one proof.
inline WholeRead wholeReadOfBoth(const WholeRead&, const WholeRead&) { return WholeRead(); }

template <typename T>
struct ReadResult;

// Whether a read was whole, as its ReadResult says: anyone reads it as a bool, only the ReadResult
// factories set it (a short read cannot be declared whole afterwards, nor take another read's flag).
class WholeFlag {
public:
    operator bool() const { return m_whole; }

private:
    WholeFlag() = default;
    WholeFlag(const WholeFlag&) = default;
    WholeFlag& operator=(const WholeFlag&) = default;
    bool m_whole = false;
    template <typename T>
    friend struct ReadResult;
};

static_assert(!std::is_constructible<WholeFlag, bool>::value && !std::is_assignable<WholeFlag&, bool>::value
                  && !std::is_assignable<WholeFlag&, const WholeFlag&>::value,
              "only a ReadResult factory says a read was whole");

template <typename T>
struct ReadResult {
    T rows{};
    WholeFlag whole;
    QString whyNot;   // empty when whole: what stopped the read short, for the log and the person

    static ReadResult complete(T rows)
    {
        ReadResult r;
        r.rows = std::move(rows);
        r.whole.m_whole = true;
        return r;
    }
    static ReadResult partial(T rows, QString why)
    {
        ReadResult r;
        r.rows = std::move(rows);
        r.whole.m_whole = false;
        r.whyNot = why.isEmpty() ? QStringLiteral("read stopped short") : std::move(why);
        return r;
    }
    static ReadResult failed(QString why) { return partial(T{}, std::move(why)); }

    // The proof a remover asks for; none when the read was short.
    std::optional<WholeRead> proof() const
    {
        if (!whole)
            return std::nullopt;
        return WholeRead();
    }
};

}
