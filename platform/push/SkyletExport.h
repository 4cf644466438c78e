#pragma once
// Marks the classes the Skylet library exports.
#if defined(SKYLET_BUILD)
#define SKYLET_EXPORT __attribute__((visibility("default")))
#else
#define SKYLET_EXPORT
#endif
