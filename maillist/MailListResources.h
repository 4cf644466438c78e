#pragma once
// Registers the list side's resources (the sort bar's order and drop-down arrows); called by every
// class that loads one. Calling it again is harmless.
void InitMailListResources();
