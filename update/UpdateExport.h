#pragma once
// Marks what the update library exports to the main program and the updater.
#define UPDATE_EXPORT __attribute__((visibility("default")))
