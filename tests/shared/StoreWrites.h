#pragma once
// Store changes a test makes itself (rows a case starts from), run as commands of the running engine's
// writer like every other change of the store.
#include "marrow/MarrowCore.h"

#include <utility>

namespace EngineTest {

// Runs fn(store, w) as one command of the engine's writer and gives its result (the type's empty value when
// the writer refused it).
template <class F>
auto written(F&& fn) -> decltype(fn(std::declval<MailStore&>(), std::declval<const StoreWrite&>()))
{
    MarrowCore* core = MarrowCore::get();
    return core->written([&](const StoreWrite& w) { return fn(core->store(), w); });
}

}
