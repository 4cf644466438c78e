#pragma once
// Registers the composer's resources (":/rs/mailWriter.qss", ":/rs/mailWriterToolbar.qss"); called
// by every class that loads one. Calling it again is harmless.
void InitWriterResources();
