#pragma once
// The proof type lives with the base library, so that the transport and the migration's reader share it.
#include "tessel/ReadResult.h"
